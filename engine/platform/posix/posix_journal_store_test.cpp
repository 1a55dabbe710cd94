// The journal file on a real disk: records written across its windows, with
// syncs between, read back exactly, while it is written and once it is
// closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "journal.h"
#include "temp_folder.h"

namespace qarn {
namespace {

// XDG_STATE_HOME set to a folder of the test's own while it lives.
class StateHome {
 public:
  explicit StateHome(const std::string& path) {
    const char* before = std::getenv("XDG_STATE_HOME");
    if (before != nullptr) before_ = before;
    had_ = before != nullptr;
    setenv("XDG_STATE_HOME", path.c_str(), 1);
  }
  ~StateHome() {
    if (had_) {
      setenv("XDG_STATE_HOME", before_.c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
  }
  StateHome(const StateHome&) = delete;
  StateHome& operator=(const StateHome&) = delete;

 private:
  std::string before_;
  bool had_ = false;
};

// Records of uneven lengths, so that they straddle the windows' edges.
std::string Record(int i) {
  return "M key" + std::to_string(i % 7) + " " +
         std::string(static_cast<std::size_t>(i % 97), 'n') + std::to_string(i) + "\n";
}

TEST(PosixJournalFile, WhatIsWrittenReadsBackWhileOpenAndOnceClosed) {
  const qarn::testing::TempFolder temp;
  const StateHome home(temp.path());
  JournalStore& store = SystemJournalStore();
  // Sizes on both sides of where the file starts to work ahead, and several
  // windows long.
  for (const int records : {3, 1500, 60000}) {
    SCOPED_TRACE(records);
    const std::string name = "run-" + std::to_string(records) + ".journal";
    OpResult error;
    std::unique_ptr<JournalFile> file = store.Create(name, error);
    ASSERT_TRUE(file) << error.message;
    std::string written;
    for (int i = 0; i < records; ++i) {
      const std::string record = Record(i);
      ASSERT_TRUE(file->Write(record).ok());
      written += record;
      if (i % 5000 == 4999) {
        ASSERT_TRUE(file->Sync().ok());
      }
    }
    // A reader while the run goes on (or after a kill): the records, then
    // zeros at most.
    std::string open;
    ASSERT_TRUE(store.Read(name, static_cast<std::size_t>(-1), open).ok());
    ASSERT_GE(open.size(), written.size());
    EXPECT_EQ(open.substr(0, written.size()), written);
    EXPECT_EQ(open.find_first_not_of('\0', written.size()), std::string::npos);

    ASSERT_TRUE(file->Settle().ok());
    file.reset();
    std::string closed;
    ASSERT_TRUE(store.Read(name, static_cast<std::size_t>(-1), closed).ok());
    EXPECT_EQ(closed, written);
  }
}

}  // namespace
}  // namespace qarn
