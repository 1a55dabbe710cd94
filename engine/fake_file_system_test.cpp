// The in-memory file system answers the folder views' calls as a real one
// does, so that tests built on it show real faults.
#include "fake_file_system.h"

#include <gtest/gtest.h>

#include <map>

namespace qarn {
namespace {

// The one folder the fake answers for. Add takes paths relative to it, while ListFolder and
// MoveEntry take whole paths, which In builds.
const Text kFolder = Text(1, kSeparator) + QARN_T("work");

Text In(const Text& relative) { return kFolder + kSeparator + relative; }

// Gathers a listing into a map, so that the comparisons below do not depend on the order of the
// visits. Each name is copied, because the view in the entry is valid only during the visit.
std::map<Text, bool> Listed(FakeFileSystem& fs, const Text& path, ListScope scope) {
  std::map<Text, bool> seen;  // name, is a folder
  const OpResult listed = fs.ListFolder(path, scope, [&](const FolderEntry& entry) {
    seen[Text(entry.name)] = entry.isDirectory;
    return true;
  });
  EXPECT_TRUE(listed.ok()) << listed.message.size();
  return seen;
}

TEST(FakeFileSystem, ListsTheFolderAndItsSubfoldersAndMovesEntriesWithoutReplacing) {
  FakeFileSystem fs(kFolder);
  const Text sep(1, kSeparator);
  fs.Add(QARN_T("a.txt"), {FakeFileSystem::Kind::File, {}, {}, QARN_T("a")});
  fs.Add(QARN_T("sub"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
  fs.Add(QARN_T("sub") + sep + QARN_T("b.txt"), {FakeFileSystem::Kind::File, {}, {}, QARN_T("b")});

  EXPECT_EQ(Listed(fs, kFolder, ListScope::Everything),
            (std::map<Text, bool>{{QARN_T("a.txt"), false}, {QARN_T("sub"), true}}));
  EXPECT_EQ(Listed(fs, kFolder, ListScope::FoldersOnly),
            (std::map<Text, bool>{{QARN_T("sub"), true}}));
  EXPECT_EQ(Listed(fs, In(QARN_T("sub")), ListScope::Everything),
            (std::map<Text, bool>{{QARN_T("b.txt"), false}}));
  // A file cannot be listed as a folder. The null visitor checks besides that nothing is handed
  // on, since calling an empty std::function throws.
  EXPECT_EQ(fs.ListFolder(In(QARN_T("a.txt")), ListScope::Everything, nullptr).status,
            Status::NotFound);

  // Both refusals must leave "a.txt" where it is, because the successful move after them starts
  // from the same path.
  EXPECT_EQ(fs.MoveEntry(In(QARN_T("a.txt")), In(QARN_T("sub") + sep + QARN_T("b.txt"))).status,
            Status::AlreadyExists);
  EXPECT_EQ(fs.MoveEntry(In(QARN_T("a.txt")), In(QARN_T("gone") + sep + QARN_T("a.txt"))).status,
            Status::NotFound);
  EXPECT_TRUE(fs.MoveEntry(In(QARN_T("a.txt")), In(QARN_T("sub") + sep + QARN_T("a.txt"))).ok());
  // Moving a folder takes along what it holds: "b.txt" from the start and "a.txt" from the move
  // just before. The old path must then be no folder any more.
  EXPECT_TRUE(fs.MoveEntry(In(QARN_T("sub")), In(QARN_T("moved"))).ok());
  EXPECT_EQ(fs.Paths(), (std::vector<Text>{QARN_T("moved"), QARN_T("moved") + sep + QARN_T("a.txt"),
                                           QARN_T("moved") + sep + QARN_T("b.txt")}));
  EXPECT_TRUE(fs.IsDirectory(In(QARN_T("moved"))));
  EXPECT_FALSE(fs.IsDirectory(In(QARN_T("sub"))));
}

}  // namespace
}  // namespace qarn
