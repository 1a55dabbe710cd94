#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "file_system.h"
#include "posix_move.h"
#include "temp_folder.h"

namespace qarn {
namespace {

using testing::TempFolder;

TEST(PosixFolder, ExamineFollowsLinksForTheDirectoryTestAndTheModificationTime) {
  TempFolder dir;
  dir.Write("file", "x", 1000000000);
  dir.MakeFolder("sub");
  dir.Link("sub", "link-to-sub");
  dir.Link("file", "link-to-file");
  dir.Link("missing", "dangling");
  dir.Link("loop", "loop");
  dir.SetModified("link-to-file", 1200000000);  // the link's own time

  struct Case {
    std::string name;
    bool isDirectory;
    bool modifiedKnown;
    long long modified;
  };
  const std::vector<Case> cases = {
      {"file", false, true, 1000000000},
      {"sub", true, true, -1},
      {"link-to-sub", true, true, -1},
      {"link-to-file", false, true, 1000000000},
      {"dangling", false, false, -1},
      {"loop", false, false, -1},
      {"gone", false, false, -1},
  };
  auto folder = SystemFileSystem().OpenFolder(dir.path());
  ASSERT_TRUE(folder);
  for (const Case& c : cases) {
    const EntryInfo info = folder->Examine(c.name);
    EXPECT_EQ(info.isDirectory, c.isDirectory) << c.name;
    EXPECT_EQ(info.modifiedKnown, c.modifiedKnown) << c.name;
    if (c.modified != -1) {
      EXPECT_EQ(info.modified.seconds, c.modified) << c.name;
    }
    if (!c.modifiedKnown) {
      EXPECT_FALSE(info.modifiedError.empty()) << c.name;
    }
    EXPECT_EQ(info.creationKnown, c.name != "gone") << c.name;
  }
}

TEST(PosixFolder, ListsEveryEntryMatchingTheMaskWithRawNames) {
  TempFolder dir;
  const std::string latin1 = "caf\xE9.txt";  // not valid UTF-8
  dir.Write("a.txt");
  dir.Write("B.TXT");
  dir.Write(latin1);
  dir.Write("c.jpg");
  dir.MakeFolder("folder.txt");

  auto folder = SystemFileSystem().OpenFolder(dir.path());
  const NameList listed = folder->List("*.txt");
  std::vector<Text> names;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    names.emplace_back(listed[i]);
    EXPECT_EQ(listed[i].data()[listed[i].size()], '\0');  // terminated for system calls
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<Text>{"B.TXT", "a.txt", latin1, "folder.txt"}));
  EXPECT_EQ(folder->List("*.*").size(), 7u);  // with "." and ".."
  EXPECT_TRUE(folder->List("").empty());
}

TEST(PosixFolder, DirectoryTestOnPaths) {
  TempFolder dir;
  dir.Write("file");
  dir.MakeFolder("sub");
  dir.Link("sub", "link");
  struct Case {
    std::string path;
    bool isDirectory;
  };
  const std::vector<Case> cases = {
      {dir.path(), true},          {dir / "sub", true},         {dir / "link", true},
      {dir / "file", false},       {dir / "missing", false},    {dir / "file/below", false},
      {dir.path() + "/", true},    {std::string(5000, 'a'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemFileSystem().IsDirectory(c.path), c.isDirectory) << c.path.substr(0, 80);
  }
}

TEST(PosixFolder, MoveNeverReplaces) {
  TempFolder dir;
  dir.MakeFolder("txt");
  dir.Write("txt/a.txt", "old");
  dir.Write("a.txt", "new");
  auto folder = SystemFileSystem().OpenFolder(dir.path());

  const OpResult result = folder->Move("a.txt", "txt/a.txt");

  EXPECT_EQ(result.status, Status::AlreadyExists);
  EXPECT_EQ(result.message, "File exists");
  EXPECT_EQ(dir.Read("a.txt"), "new");
  EXPECT_EQ(dir.Read("txt/a.txt"), "old");
}

// Stand-ins for file systems that refuse parts of the move; each counts what
// was asked of it so the test sees which way the move took.
struct Refusing {
  static inline int renameError = 0;
  static inline int linkError = 0;
  static inline int unlinkError = 0;
  static inline std::vector<std::string> calls;

  static int RenameNoReplace(int fd, const char* from, const char* to) {
    calls.push_back("renameat2");
    if (renameError != 0) return errno = renameError, -1;
    return SystemMoveCalls().renameNoReplace(fd, from, to);
  }
  static int Link(int fd, const char* from, const char* to) {
    calls.push_back("link");
    if (linkError != 0) return errno = linkError, -1;
    return SystemMoveCalls().link(fd, from, to);
  }
  static int Unlink(int fd, const char* path) {
    calls.push_back(std::string("unlink ") + path);
    if (unlinkError != 0 && std::string(path) == "a.txt") return errno = unlinkError, -1;
    return SystemMoveCalls().unlink(fd, path);
  }
  static int Exists(int fd, const char* path) {
    calls.push_back("exists");
    return SystemMoveCalls().exists(fd, path);
  }
  static int Rename(int fd, const char* from, const char* to) {
    calls.push_back("rename");
    return SystemMoveCalls().rename(fd, from, to);
  }
};

TEST(MoveNoReplace, FallsBackWhenTheFileSystemRefusesTheFlagOrHardLinks) {
  struct Case {
    const char* what;
    int renameError, linkError, unlinkError;
    bool targetTaken;
    Status status;
    std::vector<std::string> calls;
    std::string left, right;  // contents of a.txt and sub/a.txt afterwards
  };
  const std::vector<Case> cases = {
      {"atomic rename", 0, 0, 0, false, Status::Ok, {"renameat2"}, "<missing>", "new"},
      {"no flag: link and unlink", EINVAL, 0, 0, false, Status::Ok,
       {"renameat2", "link", "unlink a.txt"}, "<missing>", "new"},
      {"no flag, name taken", EINVAL, 0, 0, true, Status::AlreadyExists,
       {"renameat2", "link"}, "new", "old"},
      {"no flag, unlink refused: link undone", EINVAL, 0, EACCES, false, Status::AccessDenied,
       {"renameat2", "link", "unlink a.txt", "unlink sub/a.txt"}, "new", "<missing>"},
      {"no hard links: check and rename", ENOSYS, EPERM, 0, false, Status::Ok,
       {"renameat2", "link", "exists", "rename"}, "<missing>", "new"},
      {"no hard links, name taken", ENOSYS, EPERM, 0, true, Status::AlreadyExists,
       {"renameat2", "link", "exists"}, "new", "old"},
      {"other errors are final", EXDEV, 0, 0, false, Status::CrossDevice, {"renameat2"}, "new",
       "<missing>"},
  };
  const MoveCalls refusing = {Refusing::RenameNoReplace, Refusing::Link, Refusing::Unlink,
                              Refusing::Exists, Refusing::Rename};
  for (const Case& c : cases) {
    TempFolder dir;
    dir.MakeFolder("sub");
    dir.Write("a.txt", "new");
    if (c.targetTaken) dir.Write("sub/a.txt", "old");
    Refusing::renameError = c.renameError;
    Refusing::linkError = c.linkError;
    Refusing::unlinkError = c.unlinkError;
    Refusing::calls.clear();
    const int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);

    const OpResult result = MoveNoReplace(refusing, fd, "a.txt", "sub/a.txt");
    close(fd);

    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.ok(), result.message.empty()) << c.what;
    EXPECT_EQ(Refusing::calls, c.calls) << c.what;
    EXPECT_EQ(dir.Read("a.txt"), c.left) << c.what;
    EXPECT_EQ(dir.Read("sub/a.txt"), c.right) << c.what;
  }
}

}  // namespace
}  // namespace qarn
