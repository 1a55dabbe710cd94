/*
 * Checks folder access and the no-replace move on Linux against real temporary folders. The first
 * tests use the system's own calls to examine and list entries, tell folders apart and refuse a
 * move onto a taken name. The MoveNoReplace tests pass in a table of calls from Refusing, which
 * fail with a chosen errno or go on to the real call, and note the order in which they were made.
 * Refusing keeps its settings in static members that outlive a test, so a case has to set the ones
 * it depends on before it moves anything.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>

#include "file_system.h"
#include "posix_move.h"
#include "temp_folder.h"

namespace qarn {
namespace {

using testing::TempFolder;

// A failure is recorded but does not end the test, since gtest's ASSERT macros need a function
// that returns void. The caller then gets a null pointer and can stop with an ASSERT of its own.
std::unique_ptr<Folder> Open(const Text& path) {
  OpResult error;
  std::unique_ptr<Folder> folder = SystemFileSystem().OpenFolder(path, error);
  EXPECT_TRUE(folder) << path << ": " << error.message;
  return folder;
}

// The listing must succeed even when nothing matches: an empty mask is expected to give an empty
// list, not an error.
NameList Listed(Folder& folder, const Text& mask) {
  NameList names;
  EXPECT_TRUE(folder.List(mask, names).ok()) << mask;
  return names;
}

TEST(PosixFolder, ExamineFollowsLinksForTheDirectoryTestAndTheModificationTime) {
  TempFolder dir;
  dir.Write("file", "x", 1000000000);
  dir.MakeFolder("sub");
  dir.Link("sub", "link-to-sub");
  dir.Link("file", "link-to-file");
  dir.Link("missing", "dangling");
  dir.Link("loop", "loop");
  // The link gets a later time than its target's 1000000000, so the 1000000000 expected for
  // link-to-file can only come from following the link.
  dir.SetModified("link-to-file", 1200000000);  // the link's own time

  struct Case {
    std::string name;
    bool isDirectory;
    bool modifiedKnown;
    // -1 leaves the time unchecked: either it is unknown, or it is simply when the test made the
    // folder.
    long long modified;
  };
  const std::vector<Case> cases = {
      {"file", false, true, 1000000000}, {"sub", true, true, -1},
      {"link-to-sub", true, true, -1},   {"link-to-file", false, true, 1000000000},
      {"dangling", false, false, -1},    {"loop", false, false, -1},
      {"gone", false, false, -1},
  };
  auto folder = Open(dir.path());
  ASSERT_TRUE(folder);
  for (const Case& c : cases) {
    const EntryInfo info = folder->Examine(c.name);
    EXPECT_EQ(info.isDirectory, c.isDirectory) << c.name;
    EXPECT_EQ(info.modifiedKnown, c.modifiedKnown) << c.name;
    if (c.modified != -1) {
      EXPECT_EQ(info.modified.seconds, c.modified) << c.name;
    }
    // An unknown time has to come with a reason, for links that lead nowhere as well as for a name
    // that does not exist.
    if (!c.modifiedKnown) {
      EXPECT_FALSE(info.modifiedError.empty()) << c.name;
    }
    // The dangling link and the loop are entries themselves, so their creation is known although
    // following them fails. Only "gone" has no entry at all.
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

  auto folder = Open(dir.path());
  const NameList listed = Listed(*folder, "*.txt");
  std::vector<Text> names;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    names.emplace_back(listed[i]);
    EXPECT_EQ(listed[i].data()[listed[i].size()], '\0');  // terminated for system calls
  }
  // A folder gives its entries in no fixed order, so they are sorted before the comparison. The
  // expected order goes by bytes: "B" (0x42) comes before "a" (0x61).
  std::sort(names.begin(), names.end());
  // B.TXT shows that the mask ignores case, and folder.txt that folders are listed along with
  // files.
  EXPECT_EQ(names, (std::vector<Text>{"B.TXT", "a.txt", latin1, "folder.txt"}));
  // Five entries were made above, and "." and ".." bring the count to 7.
  EXPECT_EQ(Listed(*folder, "*.*").size(), 7u);  // with "." and ".."
  EXPECT_TRUE(Listed(*folder, "").empty());
}

TEST(PosixFolder, AFolderThatCannotBeOpenedSaysWhy) {
  TempFolder dir;
  dir.Write("file");
  struct Case {
    Text path;
    const char* message;
  };
  const std::vector<Case> cases = {
      {dir / "missing", "No such file or directory"},
      {dir / "file", "Not a directory"},
  };
  for (const Case& c : cases) {
    // A fresh result for each case, so that a message left by the case before cannot pass for this
    // one's.
    OpResult error;
    EXPECT_FALSE(SystemFileSystem().OpenFolder(c.path, error)) << c.path;
    EXPECT_EQ(error.message, c.message) << c.path;
  }
}

TEST(PosixFileSystem, IdentityIsTheSameForEverySpellingOfAFolder) {
  TempFolder dir;
  dir.MakeFolder("tools");
  // Differs from "tools" only in case, so the temporary folder must lie on a case-sensitive file
  // system. It serves as the way through in "Tools/../tools" and, further down, as a folder whose
  // identity must differ.
  dir.MakeFolder("Tools");
  ASSERT_EQ(symlink((dir / "tools").c_str(), (dir / "link").c_str()), 0);
  FileSystem& fs = SystemFileSystem();
  const auto tools = fs.IdentityOf(dir / "tools");
  ASSERT_TRUE(tools);
  // The spellings vary by trailing slashes, a dot, a symbolic link and a detour through another
  // folder. Comparing the path texts would tell them apart, so the identity has to come from the
  // folder reached.
  for (const Text& spelling :
       {dir / "tools/", dir / "tools/.", dir / "tools//", dir / "link", dir / "Tools/../tools"}) {
    EXPECT_EQ(fs.IdentityOf(spelling), tools) << spelling;
  }
  EXPECT_NE(fs.IdentityOf(dir / "Tools"), tools);
  EXPECT_FALSE(fs.IdentityOf(dir / "missing"));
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
  // The last path is longer than Linux accepts (PATH_MAX is 4096), and "file/below" goes through
  // something that is no folder. Both must answer false just as a missing path does.
  const std::vector<Case> cases = {
      {dir.path(), true},       {dir / "sub", true},
      {dir / "link", true},     {dir / "file", false},
      {dir / "missing", false}, {dir / "file/below", false},
      {dir.path() + "/", true}, {std::string(5000, 'a'), false},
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
  auto folder = Open(dir.path());

  // Goes through the folder's own Move with the system's calls. Both contents are read afterwards,
  // because a refusal alone would not show that the two files were left as they were.
  const OpResult result = folder->Move("a.txt", "txt/a.txt");

  EXPECT_EQ(result.status, Status::AlreadyExists);
  EXPECT_EQ(result.message, "File exists");
  EXPECT_EQ(dir.Read("a.txt"), "new");
  EXPECT_EQ(dir.Read("txt/a.txt"), "old");
}

// Stand-ins for file systems that refuse parts of the move; each records what
// was asked of it so the test sees which way the move took, and lets another
// program act right after one of the calls.
struct Refusing {
  // A value other than 0 is the errno the call fails with, without reaching the file system; 0
  // lets the real call run.
  static inline int renameError = 0;
  static inline int linkError = 0;
  static inline int unlinkError = 0;
  static inline std::vector<std::string> calls;
  static inline std::string interfereAfter;  // the call after which `interfere` runs, once
  static inline std::function<void()> interfere;

  // Runs after the call has taken effect and its result is stored, so the other program finds the
  // folder as the call left it, and the move sees the change only with its next call.
  static void Called(const std::string& call) {
    const int error = errno;  // the call's own, for the move to read
    calls.push_back(call);
    // The hook is emptied before it runs, so it acts once even if the same call comes again, and a
    // test can tell from an empty hook that it had its turn.
    if (call == interfereAfter && interfere) std::exchange(interfere, nullptr)();
    errno = error;
  }
  static int RenameNoReplace(int fd, const char* from, const char* to) {
    // The comma expression sets errno and then yields -1, just as a failing system call would look
    // to the move.
    const int result = renameError != 0 ? (errno = renameError, -1)
                                        : SystemMoveCalls().renameNoReplace(fd, from, to);
    Called("renameat2");
    return result;
  }
  static int Link(int fd, const char* from, const char* to) {
    const int result =
        linkError != 0 ? (errno = linkError, -1) : SystemMoveCalls().link(fd, from, to);
    Called("link");
    return result;
  }
  static int Unlink(int fd, const char* path) {
    // Only the old name is refused. Taking back the link at "sub/a.txt" uses the same call and
    // must still work, or the undo could not be tested.
    const int result = unlinkError != 0 && std::string(path) == "a.txt"
                           ? (errno = unlinkError, -1)
                           : SystemMoveCalls().unlink(fd, path);
    Called(std::string("unlink ") + path);
    return result;
  }
  static inline bool inodesPerName = false;  // as sshfs shows a hard link's names
  static int Stat(int fd, const char* path, struct stat* info) {
    const int result = SystemMoveCalls().status(fd, path, info);
    if (result == 0 && inodesPerName) {
      // The number depends on the path alone: looking up one name twice gives the same inode,
      // while a.txt and sub/a.txt differ even when they are one file.
      info->st_ino = std::hash<std::string>()(path);
      info->st_nlink = 1;
    }
    Called(std::string("status ") + path);
    return result;
  }
  // Has no error to set, as it is the last way left to the move. The call is recorded without its
  // paths, so the tests judge those by the files found afterwards.
  static int Rename(int fd, const char* from, const char* to) {
    const int result = SystemMoveCalls().rename(fd, from, to);
    Called("rename");
    return result;
  }
};

// Every file below the folder with its content, as path=content.
std::vector<std::string> Files(const TempFolder& dir) {
  std::vector<std::string> files;
  for (const std::string& path : dir.Tree()) {
    // Paths ending in a slash are folders and are left out, so an emptied "sub" does not appear in
    // the expected lists.
    if (path.back() != '/') files.push_back(path + "=" + dir.Read(path));
  }
  return files;
}

TEST(MoveNoReplace, FallsBackWhenTheFileSystemRefusesTheFlagOrHardLinks) {
  // What another program does right after one of the move's calls.
  struct Interference {
    std::string after;  // the call, as Refusing records it
    std::function<void(const TempFolder&)> act;
  };
  // Another program finishing a download: a new file renamed onto `name`.
  const auto finishDownload = [](const char* after, const char* name) {
    return Interference{
        after, [name](const TempFolder& dir) {
          // Written under another name and then renamed, so the name ends up on a different inode.
          // Writing into a.txt after the link would change the moved file itself, since both names
          // share it.
          dir.Write("download.part", "theirs");
          ASSERT_EQ(std::rename((dir / "download.part").c_str(), (dir / name).c_str()), 0);
        }};
  };
  const auto renameAway = [](const char* from, const char* to) {
    return Interference{"link", [from, to](const TempFolder& dir) {
                          ASSERT_EQ(std::rename((dir / from).c_str(), (dir / to).c_str()), 0);
                        }};
  };
  // With no action set, the loop below installs no hook.
  const Interference none;
  // A refused link is recorded like a successful one, so this also runs when linkError is set:
  // after the refusal and before the check that the name is free.
  const Interference newFileAfterLink = {
      "link", [](const TempFolder& dir) { dir.Write("sub/a.txt", "theirs"); }};
  const Interference ontoOldName = finishDownload("link", "a.txt");
  const Interference ontoNewName = finishDownload("link", "sub/a.txt");
  // Comes after the refused unlink of the old name and before the undo looks at the new name,
  // which is the moment the undo's own status call is there for.
  const Interference ontoNewNameAfterUnlink = finishDownload("unlink a.txt", "sub/a.txt");
  const Interference fileAway = renameAway("a.txt", "elsewhere.txt");
  const Interference subfolderAway = renameAway("sub", "old-sub");

  // The calls up to the point where the move decides about the old name: the refused flag, a look
  // at the source, the link, then a look at the new name and at the old one. Cases that go further
  // add to these with then().
  const std::vector<std::string> linked = {"renameat2", "status a.txt", "link", "status sub/a.txt",
                                           "status a.txt"};
  const auto then = [&linked](std::vector<std::string> more) {
    std::vector<std::string> calls = linked;
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
  };
  struct Case {
    const char* what;
    int renameError, linkError, unlinkError;
    bool targetTaken;  // sub/a.txt holds "old" before the move
    // Only a reference, so the interferences above must outlive the cases.
    const Interference& interference;
    Status status;
    std::string message;
    std::vector<std::string> calls;
    std::vector<std::string> files;  // afterwards, as path=content
  };
  // For example, "unlink refused": EINVAL leads to the link, both names show one inode, and
  // unlinking a.txt fails with EACCES. The move looks at sub/a.txt again, finds its own link and
  // removes it, then reports the EACCES as AccessDenied, with a.txt left as before.
  const std::vector<Case> cases = {
      {"atomic rename", 0, 0, 0, false, none, Status::Ok, "", {"renameat2"}, {"sub/a.txt=new"}},
      {"no flag: link and unlink",
       EINVAL,
       0,
       0,
       false,
       none,
       Status::Ok,
       "",
       then({"unlink a.txt"}),
       {"sub/a.txt=new"}},
      {"no flag, name taken",
       EINVAL,
       0,
       0,
       true,
       none,
       Status::AlreadyExists,
       "File exists",
       {"renameat2", "status a.txt", "link"},
       {"a.txt=new", "sub/a.txt=old"}},
      {"no flag, unlink refused: link undone",
       EINVAL,
       0,
       EACCES,
       false,
       none,
       Status::AccessDenied,
       "Permission denied",
       then({"unlink a.txt", "status sub/a.txt", "unlink sub/a.txt"}),
       {"a.txt=new"}},
      {"no flag, a new file renamed onto the old name after the link: both kept",
       EINVAL,
       0,
       0,
       false,
       ontoOldName,
       Status::Other,
       kReplacedDuringMove,
       linked,
       {"a.txt=theirs", "sub/a.txt=new"}},
      {"no flag, a new file renamed onto the new name after the link: both kept",
       EINVAL,
       0,
       0,
       false,
       ontoNewName,
       Status::AlreadyExists,
       "File exists",
       linked,
       {"a.txt=new", "sub/a.txt=theirs"}},
      {"no flag, the file renamed away after the link: the link taken back",
       EINVAL,
       0,
       0,
       false,
       fileAway,
       Status::NotFound,
       "No such file or directory",
       then({"status sub/a.txt", "unlink sub/a.txt"}),
       {"elsewhere.txt=new"}},
      // The link count shows the second name that can no longer be looked up.
      {"no flag, the subfolder renamed away after the link: moved with it",
       EINVAL,
       0,
       0,
       false,
       subfolderAway,
       Status::Ok,
       "",
       then({"unlink a.txt"}),
       {"old-sub/a.txt=new"}},
      {"no flag, unlink refused, a new file renamed onto the new name: it stays",
       EINVAL,
       0,
       EACCES,
       false,
       ontoNewNameAfterUnlink,
       Status::AccessDenied,
       "Permission denied",
       then({"unlink a.txt", "status sub/a.txt"}),
       {"a.txt=new", "sub/a.txt=theirs"}},
      {"no hard links: check and rename",
       ENOSYS,
       EPERM,
       0,
       false,
       none,
       Status::Ok,
       "",
       {"renameat2", "status a.txt", "link", "status sub/a.txt", "rename"},
       {"sub/a.txt=new"}},
      {"no hard links, name taken",
       ENOSYS,
       EPERM,
       0,
       true,
       none,
       Status::AlreadyExists,
       "File exists",
       {"renameat2", "status a.txt", "link", "status sub/a.txt"},
       {"a.txt=new", "sub/a.txt=old"}},
      // The check comes after the refused link, right before the rename.
      {"no hard links, a file created under the new name meanwhile",
       ENOSYS,
       EPERM,
       0,
       false,
       newFileAfterLink,
       Status::AlreadyExists,
       "File exists",
       {"renameat2", "status a.txt", "link", "status sub/a.txt"},
       {"a.txt=new", "sub/a.txt=theirs"}},
      {"other errors are final",
       EXDEV,
       0,
       0,
       false,
       none,
       Status::CrossDevice,
       "Invalid cross-device link",
       {"renameat2"},
       {"a.txt=new"}},
  };
  // Filled by position, and RenameNoReplace, Link and Rename have the same signature, so a swapped
  // pair would still compile.
  const MoveCalls refusing = {Refusing::RenameNoReplace, Refusing::Link, Refusing::Unlink,
                              Refusing::Stat, Refusing::Rename};
  for (const Case& c : cases) {
    TempFolder dir;
    dir.MakeFolder("sub");
    dir.Write("a.txt", "new");
    if (c.targetTaken) dir.Write("sub/a.txt", "old");
    Refusing::renameError = c.renameError;
    Refusing::linkError = c.linkError;
    Refusing::unlinkError = c.unlinkError;
    Refusing::calls.clear();
    Refusing::interfereAfter = c.interference.after;
    Refusing::interfere = nullptr;
    // Holds references to this round's case and folder, so it must have run, or be replaced,
    // before they are used again in the next round.
    if (c.interference.act) Refusing::interfere = [&] { c.interference.act(dir); };
    // The names given to the move are relative to this descriptor, so the test does not depend on
    // the current directory.
    const int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);

    // No MoveRefusals is passed, so nothing learnt in one case shortens the calls of the next.
    const OpResult result = MoveNoReplace(refusing, fd, "a.txt", "sub/a.txt");
    close(fd);

    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.message, c.message) << c.what;
    EXPECT_EQ(Refusing::calls, c.calls) << c.what;
    EXPECT_FALSE(Refusing::interfere) << c.what << ": the other program never got its turn";
    EXPECT_EQ(Files(dir), c.files) << c.what;
  }
}

// A run's moves share what the file system refused: the next move skips a
// call refused for the whole file system, and only such a call.
TEST(MoveNoReplace, LearnsWhatTheFileSystemRefusesForTheNextMoves) {
  struct Case {
    const char* what;
    int renameError, linkError;
    std::vector<std::string> secondMove;  // the calls of the move after the first
    std::vector<std::string> files;
  };
  // EINVAL makes the second move start at the link. EOPNOTSUPP is remembered too, which leaves
  // only the check and the rename. EPERM is not remembered, so the link is tried again, and EXDEV
  // ends each move at its first call with both files in place.
  const std::vector<Case> cases = {
      {"the flag refused",
       EINVAL,
       0,
       {"status b.txt", "link", "status sub/b.txt", "status b.txt", "unlink b.txt"},
       {"sub/a.txt=a", "sub/b.txt=b"}},
      {"no hard links either",
       EINVAL,
       EOPNOTSUPP,
       {"status sub/b.txt", "rename"},
       {"sub/a.txt=a", "sub/b.txt=b"}},
      // The kernel refuses one link for a file of another user: the next
      // file may be linked.
      {"one link refused",
       EINVAL,
       EPERM,
       {"status b.txt", "link", "status sub/b.txt", "rename"},
       {"sub/a.txt=a", "sub/b.txt=b"}},
      // A move refused for its own reason teaches nothing.
      {"another device", EXDEV, 0, {"renameat2"}, {"a.txt=a", "b.txt=b"}},
  };
  const MoveCalls refusing = {Refusing::RenameNoReplace, Refusing::Link, Refusing::Unlink,
                              Refusing::Stat, Refusing::Rename};
  for (const Case& c : cases) {
    TempFolder dir;
    dir.MakeFolder("sub");
    dir.Write("a.txt", "a");
    dir.Write("b.txt", "b");
    Refusing::renameError = c.renameError;
    Refusing::linkError = c.linkError;
    Refusing::unlinkError = 0;
    // Enough to keep other programs out: an interfereAfter left by an earlier test does nothing
    // without a hook.
    Refusing::interfere = nullptr;
    const int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    // Shared by the two moves of a case but new for each case, so what one case learns does not
    // reach the next.
    MoveRefusals refusals;
    MoveNoReplace(refusing, fd, "a.txt", "sub/a.txt", &refusals);
    // Drops the first move's calls; only what the second one does is compared.
    Refusing::calls.clear();
    MoveNoReplace(refusing, fd, "b.txt", "sub/b.txt", &refusals);
    close(fd);

    EXPECT_EQ(Refusing::calls, c.secondMove) << c.what;
    EXPECT_EQ(Files(dir), c.files) << c.what;
  }
}

// sshfs gives each name of a hard link an inode number of its own: there the
// move tells its file by what the server reports of it, and still keeps a
// file that another program renamed onto the old name.
TEST(MoveNoReplace, WhereLinksLookApartTheFileIsToldByItsAttributes) {
  struct Case {
    const char* what;
    bool linksLookApart;
    bool otherFileOntoOldName;
    Status status;
    std::vector<std::string> files;
  };
  // By inode numbers, the two names of the one file look like different files, so the move reports
  // the new name as taken and keeps both. By attributes they match and the old name goes. In the
  // last case a.txt has the same made-up inode as before, so only attributes can give the other
  // file away: "theirs" has 6 bytes, "new" has 3.
  const std::vector<Case> cases = {
      {"told apart by inode numbers",
       false,
       false,
       Status::AlreadyExists,
       {"a.txt=new", "sub/a.txt=new"}},
      {"told by attributes", true, false, Status::Ok, {"sub/a.txt=new"}},
      {"another file onto the old name",
       true,
       true,
       Status::Other,
       {"a.txt=theirs", "sub/a.txt=new"}},
  };
  const MoveCalls refusing = {Refusing::RenameNoReplace, Refusing::Link, Refusing::Unlink,
                              Refusing::Stat, Refusing::Rename};
  for (const Case& c : cases) {
    TempFolder dir;
    dir.MakeFolder("sub");
    dir.Write("a.txt", "new");
    Refusing::renameError = EINVAL;
    Refusing::linkError = 0;
    Refusing::unlinkError = 0;
    Refusing::interfereAfter = "link";
    Refusing::interfere = nullptr;
    if (c.otherFileOntoOldName) {
      Refusing::interfere = [&dir] {
        dir.Write("download.part", "theirs");
        ASSERT_EQ(std::rename((dir / "download.part").c_str(), (dir / "a.txt").c_str()), 0);
      };
    }
    Refusing::inodesPerName = true;
    MoveRefusals refusals;
    // Set by hand because the temporary folder's real file system does not show links this way;
    // with refusals passed in, the move takes this value instead of asking the file system.
    refusals.linksLookApart = c.linksLookApart;
    const int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    const OpResult result = MoveNoReplace(refusing, fd, "a.txt", "sub/a.txt", &refusals);
    close(fd);
    // Static like the rest of Refusing, so it is switched off again for whichever test runs next.
    Refusing::inodesPerName = false;

    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(Files(dir), c.files) << c.what;
  }
}

}  // namespace
}  // namespace qarn
