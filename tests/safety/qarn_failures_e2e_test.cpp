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
// else as the unprivileged user it already is. The binary is copied to a
// folder that user can reach, since the build folder may not be.
class UnprivilegedQarn {
 public:
  UnprivilegedQarn() {
    const std::string copy = bin_ / "qarn";
    std::filesystem::copy_file(QARN_BINARY, copy);
    chmod(bin_.path().c_str(), 0755);
    chmod(copy.c_str(), 0755);
  }

  bool Available() const { return geteuid() != 0 || !SetprivPath().empty(); }

  ProgramResult Run(const std::vector<std::string>& args) const {
    const std::string qarn = bin_ / "qarn";
    const std::vector<std::string> env = {"TZ=UTC", "LC_ALL=C"};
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
      // Without search permission no entry can be examined, and an entry
      // whose attributes cannot be read counts as a folder: nothing is tried.
      {"the folder can be listed but not searched", 0644, 0777, {"Finished !"}, 0, "tidy/b.pdf"},
      // Unreadable: nothing can be listed.
      {"the folder cannot be listed", 0333, 0777, {"Finished !"}, 0, "tidy/b.pdf"},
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
    EXPECT_EQ(result.err, "") << c.what;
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
    const std::vector<std::string> env = {
        "TZ=UTC", "LC_ALL=C", std::string("LD_PRELOAD=") + QARN_MOVE_SHIM,
        std::string("QARN_SHIM_REFUSE=") + c.refuse, "QARN_SHIM_LOG=" + log,
        // The shim is preloaded ahead of the sanitizer's runtime on purpose.
        "ASAN_OPTIONS=verify_asan_link_order=0"};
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
