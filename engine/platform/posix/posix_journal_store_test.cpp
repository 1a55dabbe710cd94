// The journal file on a real disk: records written across its windows, with
// syncs between, read back exactly, while it is written and once it is
// closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "journal.h"
#include "temp_folder.h"

namespace qarn {
namespace {

// Records of uneven lengths, so that they straddle the windows' edges; or
// of `size` bytes each.
std::string Record(int i, std::size_t size) {
  std::string record = "M key" + std::to_string(i % 7) + " " +
                       std::string(static_cast<std::size_t>(i % 97), 'n') + std::to_string(i);
  if (size != 0) record.resize(size - 1, 'n');
  return record + "\n";
}

TEST(PosixJournalFile, WhatIsWrittenReadsBackWhileOpenAndOnceClosed) {
  const qarn::testing::TempFolder temp;
  const std::unique_ptr<JournalStore> journals = SystemJournalStore(temp.path());
  JournalStore& store = *journals;
  struct Case {
    int records;
    std::size_t recordSize;  // 0: uneven
    int syncEvery;
  };
  // Sizes on both sides of where the file starts to work ahead, and several
  // windows long; and syncs that fall exactly on the ends of the 1 MiB
  // windows, where a window is left with nothing of it mapped.
  for (const Case& c : {Case{3, 0, 5000}, Case{1500, 0, 5000}, Case{60000, 0, 5000},
                        Case{3 * 16384 + 10, 64, 16384}}) {
    const int records = c.records;
    SCOPED_TRACE(records);
    const std::string name = "run-" + std::to_string(records) + ".journal";
    OpResult error;
    std::unique_ptr<JournalFile> file = store.Create(name, error);
    ASSERT_TRUE(file) << error.message;
    std::string written;
    for (int i = 0; i < records; ++i) {
      const std::string record = Record(i, c.recordSize);
      ASSERT_TRUE(file->Write(record).ok());
      written += record;
      if (i % c.syncEvery == c.syncEvery - 1) {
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
