// What the window's folder views ask of the real file system, on a real
// folder: the same tests on Linux and, under wine, on Windows.
#include "file_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace qarn {
namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary directory, with a random number in its name to
// keep test runs apart. It is removed with its contents at the end of the scope; a copy would
// remove it a second time, perhaps while still in use, so copying is deleted.
class Scratch {
 public:
  Scratch() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("quarrin-fs-test-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~Scratch() {
    // With an error code, a failed removal is not thrown as a filesystem error, which would end
    // the program when leaving a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // The native form has the platform's own character type, narrow on Linux and wide on Windows, as
  // Text must have here.
  Text path() const { return path_.native(); }
  Text operator/(const fs::path& relative) const { return (path_ / relative).native(); }
  void Write(const fs::path& relative, const std::string& content) const {
    // Binary mode keeps Windows from changing line ends, so sizes match the content given. The
    // temporary stream closes at the end of the statement, before the test looks at the file.
    std::ofstream(path_ / relative, std::ios::binary) << content;
  }
  void MakeFolder(const fs::path& relative) const { fs::create_directory(path_ / relative); }
  bool Exists(const fs::path& relative) const { return fs::exists(path_ / relative); }
  std::string Read(const fs::path& relative) const {
    // A file that cannot be opened reads as an empty string, so comparing with expected content
    // also shows that the file is there.
    std::ifstream in(path_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  fs::path path_;
};

struct Seen {
  bool isDirectory;
  std::uint64_t size;
  std::int64_t modified;
};

// Does not check the outcome itself: a test that expects a failure passes `result` to receive it.
// Entries visited before a failure would still be returned.
std::map<Text, Seen> Listed(const Text& path, ListScope scope, OpResult* result = nullptr) {
  std::map<Text, Seen> seen;
  const OpResult listed = SystemFileSystem().ListFolder(path, scope, [&](const FolderEntry& e) {
    seen[Text(e.name)] = {e.isDirectory, e.size, e.modified.seconds};
    return true;
  });
  if (result != nullptr) *result = listed;
  return seen;
}

TEST(SystemFileSystem, ListsEveryEntryWithItsStatusOrOnlyTheFolders) {
  Scratch dir;
  dir.Write("a.txt", "12345");
  dir.Write("empty", "");
  dir.MakeFolder("sub");
  dir.Write(fs::path("sub") / "inside.txt", "x");
  const std::int64_t now = std::time(nullptr);

  const std::map<Text, Seen> all = Listed(dir.path(), ListScope::Everything);
  ASSERT_EQ(all.size(), 3u);  // no "." or "..", nothing from below "sub"
  EXPECT_FALSE(all.at(QARN_T("a.txt")).isDirectory);
  EXPECT_EQ(all.at(QARN_T("a.txt")).size, 5u);
  EXPECT_EQ(all.at(QARN_T("empty")).size, 0u);
  EXPECT_TRUE(all.at(QARN_T("sub")).isDirectory);
  // Written just now: a time read from the wrong field or epoch is years off.
  EXPECT_LE(std::abs(all.at(QARN_T("a.txt")).modified - now), 120) << "modified";

  const std::map<Text, Seen> folders = Listed(dir.path(), ListScope::FoldersOnly);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(folders.count(QARN_T("sub")));
}

TEST(SystemFileSystem, AListingEndsWhenTheVisitorSaysSoOrFailsForAMissingFolder) {
  Scratch dir;
  for (const char* name : {"a", "b", "c"}) dir.Write(name, name);
  int visits = 0;
  // The visitor returns true for the first entry (1 < 2) and false for the second (2 < 2), so the
  // third is never handed on. Ending a listing this way counts as success.
  const OpResult stopped = SystemFileSystem().ListFolder(
      dir.path(), ListScope::Everything, [&](const FolderEntry&) { return ++visits < 2; });
  EXPECT_TRUE(stopped.ok());
  EXPECT_EQ(visits, 2);

  OpResult missing;
  EXPECT_TRUE(Listed(dir / "gone", ListScope::Everything, &missing).empty());
  EXPECT_EQ(missing.status, Status::NotFound);
  EXPECT_FALSE(missing.message.empty());
}

// Each case makes one move and then checks the status as well as the contents, so a refused move
// that still changed something fails the test.
TEST(SystemFileSystem, MoveEntryMovesAndRenamesButNeverReplaces) {
  struct Case {
    const char* what;
    fs::path from;
    fs::path to;
    Status status;
    fs::path present;  // where "a.txt"'s content is afterwards
  };
  const std::vector<Case> cases = {
      {"rename", "a.txt", "b.txt", Status::Ok, "b.txt"},
      {"into a folder", "a.txt", fs::path("sub") / "a.txt", Status::Ok, fs::path("sub") / "a.txt"},
      {"a folder with its contents", "sub", "moved", Status::Ok, "a.txt"},
      {"onto a file", "a.txt", "taken.txt", Status::AlreadyExists, "a.txt"},
      {"into a missing folder", "a.txt", fs::path("gone") / "a.txt", Status::NotFound, "a.txt"},
      {"a missing entry", "none", "b.txt", Status::NotFound, "a.txt"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, since a successful move would change what the next one starts
    // from.
    Scratch dir;
    dir.Write("a.txt", "mine");
    dir.Write("taken.txt", "theirs");
    dir.MakeFolder("sub");
    dir.Write(fs::path("sub") / "inner", "inner");

    const OpResult moved = SystemFileSystem().MoveEntry(dir / c.from, dir / c.to);

    EXPECT_EQ(moved.status, c.status) << c.what << ": " << moved.message.size();
    // A message comes with each failure and with no success.
    EXPECT_EQ(moved.ok(), moved.message.empty()) << c.what;
    EXPECT_EQ(dir.Read(c.present), "mine") << c.what;
    // Must hold in every case, above all for the move onto this file, where replacing it would
    // leave "mine" here.
    EXPECT_EQ(dir.Read("taken.txt"), "theirs") << c.what;
    // Only the folder case gets here: its file must have come along, and nothing may remain under
    // the old name, as it would after a copy.
    if (c.from == "sub" && moved.ok()) {
      EXPECT_EQ(dir.Read(fs::path("moved") / "inner"), "inner");
      EXPECT_FALSE(dir.Exists("sub"));
    }
  }
}

}  // namespace
}  // namespace qarn
