// The console program run on real temporary folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "quarrin_version.h"
#include "run_program.h"
#include "temp_folder.h"

namespace qarn {
namespace {

using testing::ProgramResult;
using testing::RunProgram;
using testing::TempFolder;

// Runs the built console program on scratch folders and compares its printed lines, its exit code
// and the folder tree it leaves. Most runs go through Qarn(), which gives them this fixed
// environment; tests that need a working directory start the program through /bin/sh instead.
// Across the tests, exit code 0 stands for a normal end, 1 for an unexpected error, 2 for a
// refused command line or nothing to undo, and 3 for a run that left a file behind because its
// name was taken. Each test builds its own folders, so the tests do not depend on each other's
// order.
const std::vector<std::string> kEnv = {"TZ=UTC", "LC_ALL=C"};

ProgramResult Qarn(const std::vector<std::string>& args) {
  return RunProgram(QARN_BINARY, args, kEnv);
}

TEST(QarnChecks, MessagesAndExitCodesLeaveTheFolderUntouched) {
  TempFolder dir;
  dir.Write("a.txt");
  const std::string programFolder = std::filesystem::path(QARN_BINARY).parent_path().string();
  struct Case {
    std::vector<std::string> args;
    std::string line;
    int exitCode;
  };
  // Rows with more than one fault fix the order of the checks: the missing folder given with "-x"
  // and "z" must be reported as a missing folder. "-MD" shows that the switches are
  // case-sensitive.
  const std::vector<Case> cases = {
      {{dir.path(), "*.*", "-t"}, "Error, Not enough parameters", 2},
      {{dir.path(), "", "-t", "0"}, "Error, Not enough parameters", 2},  // "" is dropped
      {{dir.path(), "*.*", "-t", "0", "x"}, "Error, Too many parameters", 2},
      {{dir / "a.txt", "*.*", "-t", "0"}, "Error, Folder does not exists", 2},
      {{dir / "none", "*.*", "-x", "z"}, "Error, Folder does not exists", 2},
      {{programFolder, "*.*", "-t", "0"}, "Error, Can't run from target folder", 2},
      {{dir.path(), "*.*", "-MD", "0"}, "Unknown sort type parameter", 2},
      {{dir.path(), "*.*", "-t", "1.5"},
       "Max age parameter must be a number (file older than X days)",
       2},
      {{"--version"}, "qarn " QARN_VERSION, 0},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Qarn(c.args);
    // The whole list of lines is compared, so a refusal must print this one line and nothing
    // before or after it.
    EXPECT_EQ(result.Lines(), std::vector<std::string>{c.line}) << c.line;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.line;
    EXPECT_EQ(result.err, "") << c.line;
  }
  EXPECT_EQ(dir.Tree(), std::set<std::string>{"a.txt"});

  // The value overflows only after every check has passed: an unexpected error.
  const ProgramResult overflow = Qarn({dir.path(), "*.*", "-t", "2147483648"});
  EXPECT_EQ(overflow.exitCode, 1);
  // 2147483648 is one more than a signed 32-bit integer can hold. Standard output stays empty, so
  // the failure comes before the "Processing" line is printed.
  EXPECT_EQ(overflow.out, "");
  EXPECT_EQ(overflow.err, "qarn: error: '2147483648' is not a valid integer value\n");
  EXPECT_EQ(dir.Tree(), std::set<std::string>{"a.txt"});
}

TEST(QarnChecks, TheProgramsOwnFolderIsRefusedInEverySpellingAndOnlyIt) {
  // A copy of qarn in "bin"; "Bin" beside it is another folder on Linux.
  TempFolder dir;
  dir.MakeFolder("bin");
  dir.MakeFolder("Bin");
  dir.Write("Bin/b.txt");
  std::filesystem::copy_file(QARN_BINARY, dir / "bin/qarn");
  std::filesystem::create_directory_symlink(dir / "bin", dir / "link");
  // Taken after the copy and the link are made, so both belong to the state that the refused runs
  // must leave alone.
  const std::set<std::string> before = dir.Tree();

  // Run from inside the folder, as a user typing ./qarn would.
  auto fromBin = [&dir](const std::string& folder) {
    // The words after the script become $0 and $1: the folder to enter and the folder to order.
    // The quotes around * keep the shell from expanding it, and exec puts qarn in the shell's
    // place, so the exit code is qarn's own.
    return RunProgram(
        "/bin/sh", {"-c", "cd \"$0\" && exec ./qarn \"$1\" '*' -t 0", dir / "bin", folder}, kEnv);
  };
  // The first two spellings are relative and mean "bin" only because the shell has gone there
  // first; the link and "Bin/../bin" reach it by another route.
  for (const std::string& spelling :
       {std::string("."), std::string("./"), dir / "bin/", dir / "bin/.", dir / "link",
        dir / "link/", dir / "Bin/../bin"}) {
    const ProgramResult result = fromBin(spelling);
    EXPECT_EQ(result.Lines(), std::vector<std::string>{"Error, Can't run from target folder"})
        << spelling;
    EXPECT_EQ(result.exitCode, 2) << spelling;
  }
  EXPECT_EQ(dir.Tree(), before);

  const ProgramResult sibling = fromBin(dir / "Bin");
  EXPECT_EQ(sibling.exitCode, 0) << sibling.out;
  EXPECT_TRUE(dir.Tree().count("Bin/txt/b.txt")) << sibling.out;
  // The program's copy is still in its place, so the run ordered "Bin" and did not touch "bin".
  EXPECT_TRUE(dir.Tree().count("bin/qarn"));
}

TEST(QarnChecks, BannerWithoutArguments) {
  const ProgramResult result = Qarn({});
  EXPECT_EQ(result.exitCode, 0);
  const std::vector<std::string> lines = result.Lines();
  // An ASSERT rather than an EXPECT, because lines[5] below would read past the end of a shorter
  // list.
  ASSERT_EQ(lines.size(), 24u);
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 64u) << line;
  EXPECT_EQ(lines[5], "# Usage: Qarn [FolderPath] [FilesMask] [-SortType] [OlderThan] #");
}

// The options are read before empty arguments are dropped: an empty argument
// beside an option never makes the option a folder, and a preview never
// moves a file.
TEST(QarnChecks, AnEmptyArgumentBesideAnOptionNeverMakesItAFolder) {
  TempFolder dir;
  // Handed to the program as XDG_STATE_HOME, and kept apart from dir so that nothing written there
  // can show up in dir.Tree().
  TempFolder state;
  dir.MakeFolder("d");
  dir.Write("d/a.txt");
  // Folders named as the options, which four words alone would order.
  for (const std::string option : {"--dry-run", "--no-journal", "--watch"}) {
    dir.MakeFolder(option);
    // The file is named "d" to catch a misreading: if "--dry-run" "d" "-t" "0" were taken as
    // folder, mask, switch and age, the mask "d" would match this file and the tree would change.
    dir.Write(option + "/d");
  }
  const std::set<std::string> before = dir.Tree();
  auto qarnIn = [&](std::vector<std::string> args) {
    // dir becomes $0 and the rest becomes "$@", which in quotes passes each word on unchanged, so
    // an empty argument still reaches the program as one.
    args.insert(args.begin(), {"-c", "cd \"$0\" && exec \"$@\"", dir.path(), QARN_BINARY});
    return RunProgram("/bin/sh", args, {"TZ=UTC", "LC_ALL=C", "XDG_STATE_HOME=" + state.path()});
  };
  auto withEmptyAt = [](std::vector<std::string> args, std::size_t at) {
    // at may equal args.size(), which appends. With at = 1, {"--dry-run", "d", "-t", "0"} becomes
    // {"--dry-run", "", "d", "-t", "0"}.
    args.insert(args.begin() + static_cast<std::ptrdiff_t>(at), "");
    return args;
  };
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
    int exitCode;
  };
  std::vector<Case> cases;
  for (const std::string option : {"--dry-run", "--no-journal", "--watch"}) {
    // Five positions, from before the option to after the last word. Without the option and the
    // empty word only "d", "-t" and "0" remain, one too few.
    for (std::size_t at = 0; at <= 4; ++at) {
      cases.push_back(
          {withEmptyAt({option, "d", "-t", "0"}, at), {"Error, Not enough parameters"}, 2});
    }
  }
  // Here four words remain beside the option, so the preview goes ahead wherever the empty one
  // stands.
  for (std::size_t at = 0; at <= 5; ++at) {
    cases.push_back({withEmptyAt({"--dry-run", "d", "*", "-t", "0"}, at),
                     {"Processing, sort by file extention *...",
                      "file: a.txt would move to: d/txt/", "Finished !"},
                     0});
  }
  const std::string badSettle = "Error, --settle takes a number of seconds up to 86400";
  // The empty word directly after --settle is taken as its value and refused; it is not skipped in
  // favour of the "5" behind it.
  cases.push_back({{"--watch", "--settle", "", "5", "d", "*", "-t", "0"}, {badSettle}, 2});
  cases.push_back(
      {{"--watch", "--settle", "5", "d", "*", "-t", ""}, {"Error, Not enough parameters"}, 2});
  cases.push_back({{"--undo", "", "d"}, {"Nothing to undo in d"}, 2});
  cases.push_back({{"", "--undo", "d"}, {"Nothing to undo in d"}, 2});
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& arg : c.args) what += " '" + arg + "'";
    const ProgramResult result = qarnIn(c.args);
    EXPECT_EQ(result.Lines(), c.lines) << what;
    EXPECT_EQ(result.exitCode, c.exitCode) << what;
    // All cases share one folder, so the tree is compared after each run; a file moved by one case
    // would upset those after it.
    EXPECT_EQ(dir.Tree(), before) << what;
  }

  // Where no option stands, an empty argument is dropped as it always was.
  const ProgramResult plain = qarnIn({"d", "*", "", "-t", "0", ""});
  // This run really moves d/a.txt, so it has to come after the cases that compare against the
  // untouched tree.
  EXPECT_EQ(plain.exitCode, 0) << plain.out;
  EXPECT_TRUE(dir.Tree().count("d/txt/a.txt")) << plain.out;
}

TEST(QarnRun, OrdersByExtensionAndReportsEachFile) {
  TempFolder dir;
  for (const char* name : {"Report.PDF", "archive.tar.gz", "README", "photo.jpg"}) dir.Write(name);
  dir.MakeFolder("old");
  dir.Write("old/inside.txt");
  dir.MakeFolder("target");
  dir.Link("target", "link-to-folder");
  // A link to a file is ordered by its own name, into "lnk", while its target README goes to
  // "noExt". The link to a folder stays, as folders do.
  dir.Link("README", "link-to-file.lnk");

  const ProgramResult result = Qarn({dir.path(), "*.*", "-t", "0"});

  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> lines = result.Lines();
  // Five files plus the opening and closing lines. The count must hold before the iterators below
  // step inside both ends.
  ASSERT_EQ(lines.size(), 7u) << result.out;
  EXPECT_EQ(lines.front(), "Processing, sort by file extention *.*...");
  EXPECT_EQ(lines.back(), "Finished !");
  // A set, because the order in which a folder lists its files is not fixed.
  std::set<std::string> fileLines(lines.begin() + 1, lines.end() - 1);
  EXPECT_EQ(fileLines, (std::set<std::string>{
                           "file: Report.PDF moved to: " + dir.path() + "/PDF/",
                           "file: archive.tar.gz moved to: " + dir.path() + "/gz/",
                           "file: README moved to: " + dir.path() + "/noExt/",
                           "file: photo.jpg moved to: " + dir.path() + "/jpg/",
                           "file: link-to-file.lnk moved to: " + dir.path() + "/lnk/",
                       }));
  EXPECT_EQ(dir.Tree(), (std::set<std::string>{"PDF/", "PDF/Report.PDF", "gz/", "gz/archive.tar.gz",
                                               "noExt/", "noExt/README", "jpg/", "jpg/photo.jpg",
                                               "lnk/", "lnk/link-to-file.lnk", "old/",
                                               "old/inside.txt", "target/", "link-to-folder"}));
  // Write with only a name stores that name as the content, so this shows that the file arrived
  // with its bytes intact.
  EXPECT_EQ(dir.Read("PDF/Report.PDF"), "Report.PDF");

  // A second run finds nothing left to order.
  const ProgramResult second = Qarn({dir.path(), "*", "-t", "0"});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.Lines(),
            (std::vector<std::string>{"Processing, sort by file extention *...", "Finished !"}));
}

TEST(QarnRun, ATakenNameIsNeverReplacedAndTheLineSaysSo) {
  TempFolder dir;
  dir.MakeFolder("txt");
  dir.Write("txt/notes.txt", "already ordered");
  dir.Write("notes.txt", "arrived later");
  dir.Write("other.txt", "other");

  const ProgramResult result = Qarn({dir.path(), "*.txt", "-t", "0"});

  // One file left behind is enough for exit code 3, yet the run goes on: other.txt is still moved
  // and the closing line still printed.
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.Lines().back(), "Finished !");
  EXPECT_NE(
      result.out.find("file: notes.txt not moved to: " + dir.path() + "/txt/ (File exists)\n"),
      std::string::npos)
      << result.out;
  EXPECT_EQ(dir.Read("notes.txt"), "arrived later");
  EXPECT_EQ(dir.Read("txt/notes.txt"), "already ordered");
  EXPECT_EQ(dir.Read("txt/other.txt"), "other");
}

TEST(QarnRun, FirstCharacterKeepsRawNamesAndWholeCharacters) {
  TempFolder dir;
  // A hex escape runs on for as long as hex digits follow; it ends here because "t" is not one. A
  // letter from a to f in that place would be swallowed.
  const std::string latin1 = "\xE9t\xE9.txt";        // not valid UTF-8
  const std::string utf8 = "\xC3\xA9t\xC3\xA9.txt";  // été.txt
  dir.Write(latin1);
  dir.Write(utf8);
  dir.Write("Zebra");

  const ProgramResult result = Qarn({dir.path(), "*", "-a", "0"});

  EXPECT_EQ(result.exitCode, 0) << result.out;
  // The lone byte E9 is not followed by a continuation byte, so it is a key by itself, while C3 A9
  // stays together as one character. Cutting the second name after one byte would give a folder
  // named "\xC3".
  EXPECT_EQ(dir.Tree(), (std::set<std::string>{"\xE9/", "\xE9/" + latin1, "\xC3\xA9/",
                                               "\xC3\xA9/" + utf8, "Z/", "Z/Zebra"}));
  EXPECT_NE(result.out.find("file: " + latin1 + " moved to: " + dir.path() + "/\xE9/\n"),
            std::string::npos);
}

TEST(QarnRun, TrailingSlashOnTheFolderShowsTwice) {
  TempFolder dir;
  dir.Write("a.txt");
  const ProgramResult result = Qarn({dir.path() + "/", "a.*", "-t", "0"});
  EXPECT_EQ(result.exitCode, 0);
  // The line shows the folder as typed, then a slash, the key and a slash, so a typed trailing
  // slash appears doubled. Index 1 is certain because a.txt is the only file.
  EXPECT_EQ(result.Lines()[1], "file: a.txt moved to: " + dir.path() + "//txt/");
  EXPECT_EQ(dir.Read("txt/a.txt"), "a.txt");
}

TEST(QarnRun, AFileWhoseKeyNamesTheFolderItselfIsWhereItBelongs) {
  // ".profile" by its first character and "notes." by its empty extension
  // are already in their folder: no failure, exit code 0, while "a.txt"
  // moves; a name taken in a real subfolder still makes the run exit 3.
  struct Case {
    std::string sortSwitch;
    std::string inPlace;      // the file whose key is the folder itself
    std::string shownTarget;  // what its line shows after the folder
    std::string movedTo;      // where a.txt goes
    bool taken;               // a.txt's name already taken there
  };
  // The shown target is slash, key, slash: the key "." gives "/./" and the empty key gives "//".
  // Both paths lead back to the folder itself.
  const std::vector<Case> cases = {
      {"-a", ".profile", "/./", "a/a.txt", false},
      {"-t", "notes.", "//", "txt/a.txt", false},
      {"-a", ".profile", "/./", "a/a.txt", true},
      {"-t", "notes.", "//", "txt/a.txt", true},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    dir.Write(c.inPlace);
    dir.Write("a.txt");
    if (c.taken) {
      // Cuts "txt/a.txt" down to "txt", the subfolder that must exist before the file taking the
      // name can be written into it.
      dir.MakeFolder(c.movedTo.substr(0, c.movedTo.find('/')));
      dir.Write(c.movedTo, "old");
    }
    const ProgramResult result = Qarn({dir.path(), "*", c.sortSwitch, "0"});
    const std::string inPlaceLine = "file: " + c.inPlace + " not moved to: " + dir.path() +
                                    c.shownTarget + " (already in that folder)";
    // The file already in place never counts as a failure; only the taken name of a.txt raises the
    // code to 3.
    EXPECT_EQ(result.exitCode, c.taken ? 3 : 0) << c.inPlace << " " << result.out;
    const std::vector<std::string> lines = result.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), inPlaceLine), lines.end()) << result.out;
    EXPECT_TRUE(dir.Exists(c.inPlace));
    EXPECT_EQ(dir.Read(c.movedTo), c.taken ? "old" : "a.txt") << c.inPlace;
    // a.txt is still at the top exactly when its name was taken; otherwise it has moved.
    EXPECT_EQ(dir.Exists("a.txt"), c.taken) << c.inPlace;
  }
}

}  // namespace
}  // namespace qarn
