// qarn where moves fail for real reasons: permissions as an unprivileged
// user, a file system that refuses the no-replace rename or hard links, and
// a subfolder on another file system. The file always stays where it was,
// and its line says why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "run_program.h"
#include "temp_folder.h"

namespace qarn {
namespace {

using testing::ProgramResult;
using testing::RunProgram;
using testing::TempFolder;

constexpr uid_t kNobody = 65534;

std::string SetprivPath() {
  for (const char* candidate : {"/usr/bin/setpriv", "/bin/setpriv"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  return {};
}

// Runs qarn as user and group 65534 when this process is root (as in CI),
// else as the unprivileged user it already is. The binary and the move shim
// are copied to a folder that user can reach, since the build folder may not
// be.
class UnprivilegedQarn {
 public:
  UnprivilegedQarn() {
    const std::string copy = bin_ / "qarn";
    std::filesystem::copy_file(QARN_BINARY, copy);
    std::filesystem::copy_file(QARN_MOVE_SHIM, Shim());
    chmod(bin_.path().c_str(), 0755);
    chmod(copy.c_str(), 0755);
    chmod(Shim().c_str(), 0755);
    // The runs' journals go where that user may write.
    std::filesystem::create_directory(bin_ / "state");
    chmod((bin_ / "state").c_str(), 0777);
  }

  bool Available() const { return geteuid() != 0 || !SetprivPath().empty(); }

  std::string Shim() const { return bin_ / "move_shim.so"; }

  ProgramResult Run(const std::vector<std::string>& args,
                    const std::vector<std::string>& moreEnv = {}) const {
    const std::string qarn = bin_ / "qarn";
    std::vector<std::string> env = {"TZ=UTC", "LC_ALL=C", "XDG_STATE_HOME=" + (bin_ / "state")};
    env.insert(env.end(), moreEnv.begin(), moreEnv.end());
    if (geteuid() != 0) return RunProgram(qarn, args, env);
    std::vector<std::string> all = {"--reuid=" + std::to_string(kNobody),
                                    "--regid=" + std::to_string(kNobody), "--clear-groups", qarn};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(SetprivPath(), all, env);
  }

 private:
  TempFolder bin_;
};

TEST(QarnFailures, PermissionsRefusedToAnUnprivilegedUser) {
  UnprivilegedQarn qarn;
  if (!qarn.Available()) GTEST_SKIP() << "setpriv is needed to drop root's privileges";

  struct Case {
    const char* what;
    mode_t folderMode;
    mode_t subfolderMode;            // of the existing subfolder "txt"
    std::vector<std::string> lines;  // after the start line; FOLDER stands for the path
    int exitCode;
    const char* bPlace;  // where b.pdf is afterwards
    const char* err = "";  // standard error; FOLDER stands for the path
  };
  const std::vector<Case> cases = {
      {"the folder cannot be written: no subfolder made, no file taken out",
       0755,
       0777,
       {"file: a.txt not moved to: FOLDER/txt/ (Permission denied)",
        "file: b.pdf not moved to: FOLDER/pdf/ (Permission denied)", "Finished !"},
       3,
       "tidy/b.pdf"},
      {"the subfolder cannot be entered",
       0777,
       0000,
       {"file: a.txt not moved to: FOLDER/txt/ (Permission denied)",
        "file: b.pdf moved to: FOLDER/pdf/", "Finished !"},
       3,
       "tidy/pdf/b.pdf"},
      {"the subfolder cannot be written",
       0777,
       0555,
       {"file: a.txt not moved to: FOLDER/txt/ (Permission denied)",
        "file: b.pdf moved to: FOLDER/pdf/", "Finished !"},
       3,
       "tidy/pdf/b.pdf"},
      // A folder the run cannot read is an error, never a finished run that
      // moved nothing. Without search permission no entry could be examined.
      {"the folder can be listed but not searched", 0644, 0777, {}, 1, "tidy/b.pdf",
       "qarn: error: Can't read folder FOLDER (Permission denied)\n"},
      {"the folder cannot be listed", 0333, 0777, {}, 1, "tidy/b.pdf",
       "qarn: error: Can't read folder FOLDER (Permission denied)\n"},
      {"the folder cannot be read at all", 0000, 0777, {}, 1, "tidy/b.pdf",
       "qarn: error: Can't read folder FOLDER (Permission denied)\n"},
  };
  for (const Case& c : cases) {
    TempFolder root;
    chmod(root.path().c_str(), 0755);
    const std::string folder = root / "tidy";
    mkdir(folder.c_str(), 0755);
    root.Write("tidy/a.txt", "a");
    root.Write("tidy/b.pdf", "b");
    root.MakeFolder("tidy/txt");
    chmod((root / "tidy/txt").c_str(), c.subfolderMode);
    chmod(folder.c_str(), c.folderMode);

    const ProgramResult result = qarn.Run({folder, "*", "-t", "0"});

    chmod(folder.c_str(), 0755);
    std::vector<std::string> expected = {"Processing, sort by file extention *..."};
    for (std::string line : c.lines) {
      if (const std::size_t at = line.find("FOLDER"); at != std::string::npos) {
        line.replace(at, 6, folder);
      }
      expected.push_back(line);
    }
    // Lines follow the listing's order, which the file system chooses.
    std::vector<std::string> lines = result.Lines();
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected) << c.what;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
    std::string err = c.err;
    if (const std::size_t at = err.find("FOLDER"); at != std::string::npos) {
      err.replace(at, 6, folder);
    }
    EXPECT_EQ(result.err, err) << c.what;
    EXPECT_EQ(root.Read("tidy/a.txt"), "a") << c.what;
    EXPECT_EQ(root.Read(c.bPlace), "b") << c.what;
  }
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The environment that preloads the move shim with `settings` into qarn.
std::vector<std::string> WithShim(const std::string& shim, std::vector<std::string> settings) {
  settings.insert(settings.end(),
                  {"TZ=UTC", "LC_ALL=C", "LD_PRELOAD=" + shim,
                   // The shim is preloaded ahead of the sanitizer's runtime on purpose.
                   "ASAN_OPTIONS=verify_asan_link_order=0"});
  return settings;
}

// Whether the folder's file system has hard links, which the move takes when
// the no-replace rename is refused (exFAT has none).
bool HardLinksWork(const TempFolder& dir) {
  dir.Write("link-probe", "x");
  const bool works = link((dir / "link-probe").c_str(), (dir / "link-probe-2").c_str()) == 0;
  unlink((dir / "link-probe").c_str());
  unlink((dir / "link-probe-2").c_str());
  return works;
}

TEST(QarnFailures, FileSystemsWithoutTheNoReplaceRenameStillNeverReplace) {
  struct Case {
    const char* refuse;
    std::vector<std::string> callsForOneMove;
  };
  const std::vector<Case> cases = {
      // The no-replace flag refused (as by older network file systems): a hard
      // link, which fails on a taken name, then the old name removed.
      {"renameat2", {"renameat2", "linkat", "unlinkat"}},
      // No hard links either (FAT): a check that the name is free, then a
      // plain rename.
      {"renameat2,linkat", {"renameat2", "linkat", "renameat"}},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    dir.MakeFolder("txt");
    dir.Write("txt/taken.txt", "ordered before");
    dir.Write("taken.txt", "arrived later");
    const std::string log = dir / "calls.log";

    // Only the free name is asked for first, to read the calls of one move.
    const std::vector<std::string> env = WithShim(
        QARN_MOVE_SHIM, {std::string("QARN_SHIM_REFUSE=") + c.refuse, "QARN_SHIM_LOG=" + log});
    dir.Write("free.txt", "free");
    const ProgramResult first = RunProgram(QARN_BINARY, {dir.path(), "free.txt", "-t", "0"}, env);
    EXPECT_EQ(first.exitCode, 0) << c.refuse << first.err;
    EXPECT_EQ(ReadLines(log), c.callsForOneMove) << c.refuse;
    EXPECT_EQ(dir.Read("txt/free.txt"), "free");

    const ProgramResult second = RunProgram(QARN_BINARY, {dir.path(), "taken.txt", "-t", "0"}, env);
    EXPECT_EQ(second.exitCode, 3) << c.refuse;
    EXPECT_EQ(second.Lines().at(1),
              "file: taken.txt not moved to: " + dir.path() + "/txt/ (File exists)")
        << c.refuse;
    EXPECT_EQ(dir.Read("taken.txt"), "arrived later") << c.refuse;
    EXPECT_EQ(dir.Read("txt/taken.txt"), "ordered before") << c.refuse;
  }
}

// Without the no-replace flag the move is a hard link and then the old name's
// removal, and a browser finishing a download ("a.txt.part" -> "a.txt") may
// come in between: its new file must not be the one removed.
TEST(QarnFailures, AFileRenamedOntoTheOldNameDuringTheMoveIsKept) {
  TempFolder dir;
  if (!HardLinksWork(dir)) GTEST_SKIP() << "the temporary folder's file system has no hard links";
  dir.Write("a.txt", "ordered");
  dir.Write("a.txt.part", "downloaded");

  const ProgramResult result = RunProgram(
      QARN_BINARY, {dir.path(), "*.txt", "-t", "0"},
      WithShim(QARN_MOVE_SHIM,
               {"QARN_SHIM_REFUSE=renameat2", "QARN_SHIM_SWAP_AFTER_LINK=" + dir / "a.txt.part"}));

  EXPECT_EQ(result.exitCode, 3) << result.err;
  EXPECT_EQ(result.Lines(),
            (std::vector<std::string>{
                "Processing, sort by file extention *.txt...",
                "file: a.txt not moved to: " + dir.path() +
                    "/txt/ (replaced by another file during the move; both kept, the earlier one "
                    "in the subfolder)",
                "Finished !"}));
  EXPECT_EQ(dir.Tree(), (std::set<std::string>{"a.txt", "txt/", "txt/a.txt"}));
  EXPECT_EQ(dir.Read("a.txt"), "downloaded");
  EXPECT_EQ(dir.Read("txt/a.txt"), "ordered");
}

// Debian's fs.protected_hardlinks refuses a hard link to another user's file
// that one may not write (EPERM, as a file system without hard links does).
// With the no-replace flag refused too, the move is the check that the name
// is free and a plain rename: the file still moves, as itself.
TEST(QarnFailures, AnotherUsersFileMovesWhenTheKernelRefusesToLinkIt) {
  UnprivilegedQarn qarn;
  std::ifstream protectedSetting("/proc/sys/fs/protected_hardlinks");
  int protectedHardlinks = 0;
  protectedSetting >> protectedHardlinks;
  if (geteuid() != 0 || SetprivPath().empty() || protectedHardlinks != 1) {
    GTEST_SKIP() << "needs root, setpriv and fs.protected_hardlinks=1";
  }
  TempFolder root;
  chmod(root.path().c_str(), 0755);
  root.MakeFolder("tidy");
  root.MakeFolder("tidy/txt");
  root.MakeFolder("log");
  for (const char* folder : {"tidy", "tidy/txt", "log"}) chmod((root / folder).c_str(), 0777);
  root.Write("tidy/a.txt", "root's");
  chmod((root / "tidy/a.txt").c_str(), 0644);
  struct stat before {};
  if (stat((root / "tidy/a.txt").c_str(), &before) != 0 || before.st_uid != 0 ||
      (before.st_mode & 07777) != 0644) {
    GTEST_SKIP() << "the temporary folder's file system keeps no owners or permissions";
  }
  const std::string log = root / "log/calls.log";

  const ProgramResult result =
      qarn.Run({root / "tidy", "*", "-t", "0"},
               WithShim(qarn.Shim(), {"QARN_SHIM_REFUSE=renameat2", "QARN_SHIM_LOG=" + log}));

  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"renameat2", "linkat", "renameat"}));
  EXPECT_EQ(root.Tree(), (std::set<std::string>{"log/", "log/calls.log", "tidy/", "tidy/txt/",
                                                "tidy/txt/a.txt"}));
  struct stat after {};
  ASSERT_EQ(stat((root / "tidy/txt/a.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(root.Read("tidy/txt/a.txt"), "root's");
}

// A subfolder made for a move that then failed goes again, so that nothing
// is left that no undo knows of: here another run takes the file right
// after the subfolder is made (two runs on one folder at once). Only if it
// is still the one made and empty: another program's file in it, or another
// folder in its place, stays.
TEST(QarnFailures, ASubfolderMadeForAMoveThatFailedGoesAgain) {
  struct Case {
    const char* what;
    const char* then;  // what else happens right after the subfolder is made
    std::set<std::string> after;
  };
  const std::vector<Case> cases = {
      {"the file taken", "", {"a.txt.taken", "pdf/", "pdf/b.pdf"}},
      {"the file taken, another file put in the subfolder",
       "fill",
       {"a.txt.taken", "pdf/", "pdf/b.pdf", "txt/", "txt/other"}},
      {"the file taken, another folder put in the subfolder's place",
       "replace",
       {"a.txt.taken", "pdf/", "pdf/b.pdf", "txt/"}},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    TempFolder state;
    dir.Write("a.txt", "a");
    // Into a subfolder that exists: the one subfolder made is that of a.txt.
    dir.MakeFolder("pdf");
    dir.Write("b.pdf", "b");
    std::vector<std::string> settings = {"XDG_STATE_HOME=" + state.path(),
                                         "QARN_SHIM_TAKE_AFTER_MKDIR=" + dir / "a.txt"};
    if (*c.then != '\0') settings.push_back(std::string("QARN_SHIM_AFTER_MKDIR=") + c.then);

    const ProgramResult result =
        RunProgram(QARN_BINARY, {dir.path(), "*", "-t", "0"}, WithShim(QARN_MOVE_SHIM, settings));

    EXPECT_EQ(result.exitCode, 3) << c.what << result.err;
    EXPECT_NE(result.out.find("file: a.txt not moved to: " + dir.path() +
                              "/txt/ (No such file or directory)\n"),
              std::string::npos)
        << c.what << result.out;
    EXPECT_EQ(dir.Tree(), c.after) << c.what;
    if (*c.then != '\0') continue;
    // The run's journal knows nothing of the subfolder gone again.
    const ProgramResult undo =
        RunProgram(QARN_BINARY, {"--undo", dir.path()}, {"XDG_STATE_HOME=" + state.path()});
    EXPECT_EQ(undo.exitCode, 0) << c.what << undo.out << undo.err;
    EXPECT_EQ(dir.Tree(), (std::set<std::string>{"a.txt.taken", "b.pdf", "pdf/"})) << c.what;
  }
}

// In a shared folder (sticky, writable by all) a user may make a subfolder
// and yet not move another user's file into it: the run leaves no subfolder.
TEST(QarnFailures, ARunRefusedAnotherUsersFileInAStickyFolderLeavesNoSubfolder) {
  UnprivilegedQarn qarn;
  if (geteuid() != 0 || SetprivPath().empty()) {
    GTEST_SKIP() << "needs root and setpriv, to run as another user than the file's owner";
  }
  TempFolder root;
  chmod(root.path().c_str(), 0755);
  root.MakeFolder("shared");
  chmod((root / "shared").c_str(), 01777);
  root.Write("shared/a.txt", "root's");
  struct stat st {};
  if (stat((root / "shared/a.txt").c_str(), &st) != 0 || st.st_uid != 0) {
    GTEST_SKIP() << "the temporary folder's file system keeps no owners";
  }

  const ProgramResult result = qarn.Run({root / "shared", "*", "-t", "0"});

  EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
  EXPECT_EQ(result.Lines(),
            (std::vector<std::string>{
                "Processing, sort by file extention *...",
                "file: a.txt not moved to: " + root / "shared" + "/txt/ (Operation not permitted)",
                "Finished !"}));
  EXPECT_EQ(root.Tree(), (std::set<std::string>{"shared/", "shared/a.txt"}));
}

TEST(QarnFailures, ASubfolderOnAnotherFileSystemLeavesTheFileInPlace) {
  TempFolder dir;
  struct stat here {};
  struct stat shm {};
  if (stat("/dev/shm", &shm) != 0 || stat(dir.path().c_str(), &here) != 0 ||
      shm.st_dev == here.st_dev) {
    GTEST_SKIP() << "needs /dev/shm on a file system other than the temporary folder's";
  }
  std::string elsewhere = "/dev/shm/quarrin-test-XXXXXX";
  ASSERT_NE(mkdtemp(elsewhere.data()), nullptr);
  dir.Link(elsewhere, "txt");
  dir.Write("a.txt", "stays");
  dir.Write("b.pdf", "moves");

  const ProgramResult result = RunProgram(QARN_BINARY, {dir.path(), "*", "-t", "0"}, {"LC_ALL=C"});

  const bool elsewhereEmpty = std::filesystem::is_empty(elsewhere);
  std::filesystem::remove_all(elsewhere);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_NE(result.out.find("file: a.txt not moved to: " + dir.path() +
                            "/txt/ (Invalid cross-device link)\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(dir.Read("a.txt"), "stays");
  EXPECT_EQ(dir.Read("pdf/b.pdf"), "moves");
  EXPECT_TRUE(elsewhereEmpty);
}

}  // namespace
}  // namespace qarn
