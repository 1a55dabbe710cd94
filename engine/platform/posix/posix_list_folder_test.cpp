// How the folder views' listing treats links and names that are not UTF-8.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <map>

#include "file_system.h"
#include "temp_folder.h"

namespace qarn {
namespace {

using testing::TempFolder;

TEST(PosixListFolder, LinksShowWhatTheyLeadToAndADanglingOneShowsItself) {
  TempFolder dir;
  dir.Write("file", "12345", 1000000000);
  dir.MakeFolder("folder");
  dir.Link(dir / "folder", "to-folder");
  dir.Link(dir / "file", "to-file");
  dir.Link(dir / "gone", "dangling");
  const std::string latin1 = "caf\xE9";
  dir.Write(latin1, "x");
  struct Case {
    std::string name;
    bool isDirectory;
    std::uint64_t size;  // of a file, or of the file a link leads to
    bool foldersOnly;    // also listed when only folders are asked for
  };
  const std::vector<Case> cases = {
      {"file", false, 5, false},    {"folder", true, 0, true},     {"to-folder", true, 0, true},
      {"to-file", false, 5, false}, {"dangling", false, 0, false}, {latin1, false, 1, false},
  };
  for (const ListScope scope : {ListScope::Everything, ListScope::FoldersOnly}) {
    std::map<Text, FolderEntry> seen;
    const OpResult listed =
        SystemFileSystem().ListFolder(dir.path(), scope, [&](const FolderEntry& entry) {
          seen[Text(entry.name)] = entry;
          return true;
        });
    ASSERT_TRUE(listed.ok()) << listed.message;
    for (const Case& c : cases) {
      const bool expected = scope == ListScope::Everything || c.foldersOnly;
      ASSERT_EQ(seen.count(c.name), expected ? 1u : 0u) << c.name;
      if (!expected) continue;
      EXPECT_EQ(seen[c.name].isDirectory, c.isDirectory) << c.name;
      if (!c.isDirectory && c.name != "dangling") {
        EXPECT_EQ(seen[c.name].size, c.size) << c.name;
      }
    }
    if (scope == ListScope::Everything) {
      EXPECT_EQ(seen["to-file"].modified.seconds, 1000000000);
    }
  }
}

}  // namespace
}  // namespace qarn
