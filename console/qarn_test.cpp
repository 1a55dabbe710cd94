#include "qarn.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "command_line.h"
#include "fake_file_system.h"
#include "fake_journal_store.h"
#include "fake_watch_locks.h"
#include "quarrin_version.h"

namespace qarn {
namespace {

// Keeps the two streams apart, because a refusal is expected on standard output while an
// unexpected error goes to standard error. The order between the streams is kept solely as
// flushedBeforeError.
class RecordingOutput final : public ConsoleOutput {
 public:
  std::vector<Text> out;
  std::vector<Text> err;
  bool flushedBeforeError = false;
  int flushes = 0;
  void Line(const Text& line) override { out.push_back(line); }
  void Flush() override { ++flushes; }
  void Error(const Text& line) override {
    // Taken anew at each error, so it speaks for the latest one. It is true once at least one
    // Flush came earlier in the same recording, which is how the tests see that a run's lines
    // reach standard output ahead of the error that ended it.
    flushedBeforeError = flushes > 0;
    err.push_back(line);
  }
};

// Covers the four exit codes in one table. An empty lastOut leaves standard output unchecked,
// while an empty error demands that standard error stay empty, so the two blanks do not mean the
// same thing.
TEST(RunQarn, ExitCodesTellWhatHappened) {
  const Text folder = QARN_T("/inbox");
  struct Case {
    const char* what;
    std::vector<Text> args;
    bool blockMove;
    bool danglingLink;
    int exitCode;
    Text lastOut;
    Text error;
  };
  // The age 2147483648 is one more than the largest 32-bit signed integer. It is made of digits,
  // so it ends the program as an unexpected error with code 1, unlike an age such as 1d, which is
  // refused with code 2. The link in the last case is named zz-link so that a.txt sorts ahead of
  // it and is already moved when reading the link's time fails.
  const std::vector<Case> cases = {
      {"banner", {}, false, false, 0, Text(64, QARN_T('#')), {}},
      {"help", {QARN_T("--help")}, false, false, 0, OptionLines().back(), {}},
      {"version", {QARN_T("--version")}, false, false, 0, QARN_T("qarn ") QARN_VERSION, {}},
      {"refused", {folder}, false, false, 2, QARN_T("Error, Not enough parameters"), {}},
      {"all moved",
       {folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("0")},
       false,
       false,
       0,
       QARN_T("Finished !"),
       {}},
      {"one not moved",
       {folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("0")},
       true,
       false,
       3,
       QARN_T("Finished !"),
       {}},
      {"age too large",
       {folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("2147483648")},
       false,
       false,
       1,
       {},
       QARN_T("qarn: error: '2147483648' is not a valid integer value")},
      {"time unreadable",
       {folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("1")},
       false,
       true,
       1,
       {},
       QARN_T("qarn: error: Invalid argument to date encode (reading the modification time of "
              "/inbox") +
           Text(1, kSeparator) + QARN_T("zz-link: No such file or directory)")},
  };
  // The folder, clock and output are made anew for each case, since a moved a.txt or a blocked
  // move would otherwise carry over into the next one.
  for (const Case& c : cases) {
    FakeFileSystem fs(folder);
    fs.Add(QARN_T("a.txt"), {FakeFileSystem::Kind::File, {0, 0}, {0, 0}, QARN_T("a")});
    if (c.danglingLink) fs.Add(QARN_T("zz-link"), {FakeFileSystem::Kind::DanglingLink, {}, {}, {}});
    if (c.blockMove)
      fs.FailMove(QARN_T("a.txt"), Status::AccessDenied, QARN_T("Permission denied"));
    FakeClock clock;
    clock.now = {1700000000, 0};
    const DateSettings dates;
    // Leaves the remaining members at their defaults: no journal store, no way to watch, no locks.
    // The runs in this table must therefore reach their exit codes without any of these.
    const ConsoleEnvironment env{fs, clock, dates, QARN_T("/opt/quarrin"), QARN_T("qarn")};
    RecordingOutput output;

    EXPECT_EQ(RunQarn(c.args, env, output), c.exitCode) << c.what;
    if (!c.lastOut.empty()) {
      ASSERT_FALSE(output.out.empty()) << c.what;
      EXPECT_EQ(output.out.back(), c.lastOut) << c.what;
    }
    if (c.error.empty()) {
      EXPECT_TRUE(output.err.empty()) << c.what;
    } else {
      EXPECT_EQ(output.err, std::vector<Text>{c.error}) << c.what;
      EXPECT_TRUE(output.flushedBeforeError) << c.what;
    }
    // Only the unexpected error of a run ends it without its finish line.
    const bool touched = !fs.At(QARN_T("a.txt"));
    // The four-argument condition leaves out the banner, help and version, which also exit with 0
    // but move nothing. With code 3 the one file was blocked and is still there. The dangling link
    // case exits with 1 and yet has a.txt moved, so it needs its own term.
    EXPECT_EQ(touched, (c.exitCode == 0 && c.args.size() == 4) || c.danglingLink) << c.what;
  }
}

// A console with a fake folder and a fake journal store.
struct Console {
  // Declared before fs to match the constructor's initializer list, which sets both from the same
  // path: the folder that the tests name is the one the fake file system holds.
  Text folder;
  FakeFileSystem fs;
  FakeClock clock;
  const DateSettings dates;
  FakeJournalStore journals;
  // Has to differ from the ordered folder, as a program that lies in its target folder is refused.
  // One refusal case below sets it to /inbox for just that reason.
  Text programFolder = QARN_T("/opt/quarrin");
  bool withJournal = true;
  std::unique_ptr<FolderWatch> (*watchFolder)(const Text&, OpResult&) = nullptr;
  WatchLocks* watchLocks = nullptr;
  RecordingOutput output;

  explicit Console(const Text& folderPath = QARN_T("/inbox")) : folder(folderPath), fs(folderPath) {
    clock.now = {1700000000, 0};
  }
  void Add(const Text& path) { fs.Add(path, {FakeFileSystem::Kind::File, {0, 0}, {0, 0}, path}); }
  // Runs the program once on the state that earlier calls left. Files and journals stay, which
  // lets an undo find the run before it, but the output is replaced first, so checks after a call
  // see that call's lines and flushes alone.
  int Run(const std::vector<Text>& args) {
    output = RecordingOutput();
    // Puts a second between two runs on the same store, so that a later run never has the same
    // time as an earlier one.
    journals.nowMicroseconds += 1000000;
    // Built again at each call, so a test may change withJournal, watchFolder or watchLocks
    // between two runs. The values follow the order of ConsoleEnvironment's members, and
    // movesInFlight, the last one, keeps its default of 0.
    const ConsoleEnvironment env{fs,
                                 clock,
                                 dates,
                                 programFolder,
                                 QARN_T("qarn"),
                                 withJournal ? &journals : nullptr,
                                 watchFolder,
                                 watchLocks};
    return RunQarn(args, env, output);
  }
  bool Says(const Text& line) const {
    return std::find(output.out.begin(), output.out.end(), line) != output.out.end();
  }
};

// Checks where options end and parameters begin, using folders and masks that are spelled like
// options. The mask in the start line shows which word was taken for what.
TEST(RunQarn, OptionsCountOnlyBeforeTheFourParameters) {
  const Text dryRun = QARN_T("--dry-run");
  const Text noJournal = QARN_T("--no-journal");
  const Text inbox = QARN_T("/inbox");
  const Text all = QARN_T("*.*");
  const Text t = QARN_T("-t");
  const Text zero = QARN_T("0");
  struct Case {
    const char* what;
    Text folder;
    std::vector<Text> args;
    Text mask;  // as the start line shows it
    bool preview;
    bool journal;
  };
  // With four words, --dry-run in front is the folder and the run is a real one. With five, as in
  // the last case, the leading --dry-run is an option, /inbox ends the options, and the
  // --no-journal after it is therefore the mask. That case writes no journal because it is a
  // preview, not because of the word --no-journal.
  const std::vector<Case> cases = {
      {"a plain run", inbox, {inbox, all, t, zero}, all, false, true},
      {"a preview", inbox, {dryRun, inbox, all, t, zero}, all, true, false},
      {"no journal", inbox, {noJournal, inbox, all, t, zero}, all, false, false},
      {"both, either order", inbox, {noJournal, dryRun, inbox, all, t, zero}, all, true, false},
      {"both, repeated", inbox, {dryRun, noJournal, dryRun, inbox, all, t, zero}, all, true, false},
      {"a folder --dry-run", dryRun, {dryRun, all, t, zero}, all, false, true},
      {"a mask --dry-run", inbox, {inbox, dryRun, t, zero}, dryRun, false, true},
      {"a mask --no-journal after an option",
       inbox,
       {dryRun, inbox, noJournal, t, zero},
       noJournal,
       true,
       false},
  };
  for (const Case& c : cases) {
    Console console(c.folder);
    // The fake's mask matches every name or one name exactly.
    for (const Text& name : {Text(QARN_T("a.txt")), dryRun, noJournal}) console.Add(name);
    // The paths before the run are the measure for a preview: they must be equal afterwards, while
    // a real run must have changed them.
    const std::vector<Text> before = console.fs.Paths();

    EXPECT_EQ(console.Run(c.args), 0) << c.what;

    const auto& out = console.output.out;
    ASSERT_FALSE(out.empty()) << c.what;
    EXPECT_EQ(out.front(), QARN_T("Processing, sort by file extention ") + c.mask + QARN_T("..."))
        << c.what;
    EXPECT_EQ(out.back(), QARN_T("Finished !")) << c.what;
    // The shortest output is the start line, one file line and the finish line. The check has to
    // come before out[1] is read, and it makes sure that out[1] is about a file and not the
    // finish.
    ASSERT_GE(out.size(), 3u) << c.what;
    const bool foretold = out[1].find(QARN_T(" would move to: ")) != Text::npos;
    EXPECT_EQ(foretold, c.preview) << c.what << ": " << out[1];
    EXPECT_EQ(console.fs.Paths() == before, c.preview) << c.what;
    // A preview leaves no journal even when --no-journal was not given, since it moves nothing
    // that could be taken back.
    EXPECT_EQ(console.journals.files.size(), c.journal ? 1u : 0u) << c.what;
  }
}

// A folder in which nothing happens, and whose watch is stopped at once.
class StillFolder : public FolderWatch {
 public:
  // Ends the first wait with a stop, so a watch on this folder comes to its end after the run it
  // makes at its start.
  WaitResult Wait(std::int64_t) override { return {WaitEnd::Stop, {}, false, {}}; }
  // Reports no stop outside Wait, so the result of Wait is the single place where the watch learns
  // that it should end.
  bool StopRequested() override { return false; }
  EntryState Look(TextView) override { return {true, false, {0, 0}}; }
  Hold HoldAgainstWriters(TextView) override { return Hold::Held; }
  void Release() override {}
  Text GoneReason() override { return {}; }
};

std::unique_ptr<FolderWatch> WatchStillFolder(const Text&, OpResult&) {
  return std::make_unique<StillFolder>();
}

// Fails the way a real starter would: it fills in the error and returns null. The message set here
// must turn up in brackets at the end of the program's error line.
std::unique_ptr<FolderWatch> CannotWatch(const Text&, OpResult& error) {
  error = {Status::Other, QARN_T("inotify_init1: Too many open files")};
  return nullptr;
}

// A watch must pass the same checks as a plain run and also those for --settle and --dry-run.
// Refusals have to come before the start line, which is why the first line of output is what each
// case compares.
TEST(RunQarn, WatchTakesTheRunsChecksAndItsOwnOptionsBeforeTheFourParameters) {
  const Text watch = QARN_T("--watch");
  const Text settle = QARN_T("--settle");
  const Text inbox = QARN_T("/inbox");
  const Text all = QARN_T("*.*");
  const Text t = QARN_T("-t");
  const Text zero = QARN_T("0");
  const Text badSettle = QARN_T("Error, --settle takes a number of seconds up to 86400");
  struct Case {
    const char* what;
    std::vector<Text> args;
    int exitCode;
    Text firstLine;  // the refusal, or the run's start line
  };
  const Text start = QARN_T("Processing, sort by file extention *.*...");
  // The settle limit is 86400, the seconds in a day, so 86401 is refused, while 0 is accepted. A
  // --settle without a value takes the next word, here /inbox, and fails as not being a number.
  // The last case has four words, so --watch is its folder, and this console has no such folder.
  const std::vector<Case> cases = {
      {"a watch: one run, then a stop", {watch, inbox, all, t, zero}, 0, start},
      {"with a settle time", {settle, QARN_T("30"), watch, inbox, all, t, zero}, 0, start},
      {"a settle time of 0", {watch, settle, zero, inbox, all, t, zero}, 0, start},
      {"a settle time alone",
       {settle, QARN_T("3"), inbox, all, t, zero},
       2,
       QARN_T("Error, --settle goes with --watch")},
      {"a settle time that is no number",
       {watch, settle, QARN_T("5s"), inbox, all, t, zero},
       2,
       badSettle},
      {"a settle time too long",
       {watch, settle, QARN_T("86401"), inbox, all, t, zero},
       2,
       badSettle},
      // The folder taken for its value: no number.
      {"a settle time without its value", {watch, settle, inbox, all, t, zero}, 2, badSettle},
      {"a preview",
       {watch, QARN_T("--dry-run"), inbox, all, t, zero},
       2,
       QARN_T("Error, --watch cannot preview")},
      {"a folder that is not there",
       {watch, QARN_T("/nowhere"), all, t, zero},
       2,
       QARN_T("Error, Folder does not exists")},
      {"an unknown sort type",
       {watch, inbox, all, QARN_T("-x"), zero},
       2,
       QARN_T("Unknown sort type parameter")},
      {"a folder named --watch", {watch, all, t, zero}, 2, QARN_T("Error, Folder does not exists")},
  };
  for (const Case& c : cases) {
    Console console;
    console.watchFolder = &WatchStillFolder;
    console.Add(QARN_T("a.txt"));
    EXPECT_EQ(console.Run(c.args), c.exitCode) << c.what;
    ASSERT_FALSE(console.output.out.empty()) << c.what;
    EXPECT_EQ(console.output.out.front(), c.firstLine) << c.what;
    if (c.exitCode == 0) {
      EXPECT_EQ(console.output.out.back(), QARN_T("Finished !")) << c.what;
      EXPECT_FALSE(console.fs.At(QARN_T("a.txt"))) << c.what;
      // One journal stands for one run: the watch orders the folder once before the stop and does
      // not start another run on the way out.
      EXPECT_EQ(console.journals.files.size(), 1u) << c.what;
    } else {
      // A refusal is a single line, with no start or finish line around it, and the file stays
      // where it was.
      EXPECT_EQ(console.output.out.size(), 1u) << c.what;
      EXPECT_TRUE(console.fs.At(QARN_T("a.txt"))) << c.what;
    }
  }

  // A folder that cannot be watched: an error before any run.
  Console console;
  console.watchFolder = &CannotWatch;
  console.Add(QARN_T("a.txt"));
  EXPECT_EQ(console.Run({watch, inbox, all, t, zero}), kExitUnexpected);
  EXPECT_EQ(console.output.err,
            std::vector<Text>{QARN_T(
                "qarn: error: Can't watch folder /inbox (inotify_init1: Too many open files)")});
  // The start line is missing too, so the watch has to be set up before the first run begins. Were
  // the run made first, a.txt would be moved although the program ends with an error.
  EXPECT_TRUE(console.output.out.empty());
  EXPECT_TRUE(console.fs.At(QARN_T("a.txt")));
}

// A line of four arguments is the four parameters whatever they spell; in a
// longer one the leading words that name an option are options. A folder
// named as an option is then left with three parameters, and refused.
TEST(RunQarn, AFolderNamedAsAnOptionIsOrderedOnlyByAFourWordLine) {
  const Text dryRun = QARN_T("--dry-run");
  const Text noJournal = QARN_T("--no-journal");
  const Text all = QARN_T("*.*");
  const Text t = QARN_T("-t");
  const Text zero = QARN_T("0");
  struct Case {
    std::vector<Text> args;
    int exitCode;
    Text firstLine;
  };
  const Text start = QARN_T("Processing, sort by file extention *.*...");
  const Text refused = QARN_T("Error, Not enough parameters");
  // Only the first line has four words, so it alone orders the folder called --dry-run. The next
  // two have five, both leading words are read as options, and three parameters remain. The single
  // --dry-run is an option with no parameters after it, and gets a refusal rather than the banner
  // that an empty line gets.
  const std::vector<Case> cases = {
      {{dryRun, all, t, zero}, kExitOk, start},
      {{noJournal, dryRun, all, t, zero}, kExitRefused, refused},
      {{dryRun, dryRun, all, t, zero}, kExitRefused, refused},
      {{dryRun}, kExitRefused, refused},
  };
  for (const Case& c : cases) {
    Console console(dryRun);
    console.Add(QARN_T("a.txt"));
    EXPECT_EQ(console.Run(c.args), c.exitCode) << c.args.size();
    ASSERT_FALSE(console.output.out.empty());
    EXPECT_EQ(console.output.out.front(), c.firstLine) << c.args.size();
    EXPECT_EQ(!console.fs.At(QARN_T("a.txt")), c.exitCode == kExitOk) << c.args.size();
  }
}

// Empty arguments are dropped, but only once the options are read: an empty
// argument beside an option, wherever it stands, leaves the line doing what
// it does without it. Only a line of four words that starts with an option's
// name, which alone orders a folder of that name, is refused with one: the
// option is then read as one, and three parameters remain.
TEST(RunQarn, AnEmptyArgumentAnywhereBesideTheOptionsChangesNothing) {
  const Text dryRun = QARN_T("--dry-run");
  const Text noJournal = QARN_T("--no-journal");
  const Text watch = QARN_T("--watch");
  const Text settle = QARN_T("--settle");
  const Text undo = QARN_T("--undo");
  const Text inbox = QARN_T("/inbox");
  const Text all = QARN_T("*.*");
  const Text t = QARN_T("-t");
  const Text zero = QARN_T("0");
  const Text notEnough = QARN_T("Error, Not enough parameters");
  const Text badSettle = QARN_T("Error, --settle takes a number of seconds up to 86400");
  struct Case {
    Text folder;
    std::vector<Text> args;
    Text refusal;                 // with an empty argument anywhere; none: as without it
    std::size_t settleValue = 0;  // where an empty argument becomes --settle's value
  };
  const std::vector<Case> cases = {
      {inbox, {inbox, all, t, zero}, {}},
      {inbox, {dryRun, inbox, all, t, zero}, {}},
      {inbox, {noJournal, inbox, all, t, zero}, {}},
      {inbox, {noJournal, dryRun, inbox, all, t, zero}, {}},
      {inbox, {watch, inbox, all, t, zero}, {}},
      {inbox, {watch, noJournal, inbox, all, t, zero}, {}},
      {inbox, {watch, settle, QARN_T("3"), inbox, all, t, zero}, {}, 2},
      {inbox, {settle, QARN_T("3"), watch, inbox, all, t, zero}, {}, 1},
      {inbox, {dryRun, watch, inbox, all, t, zero}, {}},
      {inbox, {undo, inbox}, {}},
      {inbox, {QARN_T("--help")}, {}},
      {inbox, {QARN_T("--version")}, {}},
      // Alone, four words that name the folder as the option; here there is
      // no such folder.
      {inbox, {dryRun, inbox, all, t}, notEnough},
      // Alone, four words that order the folder named as the option.
      {dryRun, {dryRun, QARN_T("d"), t, zero}, notEnough},
      {noJournal, {noJournal, all, t, zero}, notEnough},
      {watch, {watch, all, t, zero}, notEnough},
  };
  struct Outcome {
    int exitCode;
    std::vector<Text> out, err, paths;
    std::size_t journals;
  };
  // Makes a new console for each call, so the line with the empty argument starts from the same
  // files and journals as the line without it. The file d is there for the case that uses d as its
  // mask.
  auto run = [](const Case& c, const std::vector<Text>& args) {
    Console console(c.folder);
    console.watchFolder = &WatchStillFolder;
    for (const char* name : {"a.txt", "d"}) console.Add(AsciiText(name));
    // A run to take back.
    if (c.args.front() == QARN_T("--undo"))
      console.Run({c.folder, QARN_T("*.*"), QARN_T("-t"), QARN_T("0")});
    // The run made beforehand for --undo has left a journal of its own. Counting from here keeps
    // it out of the result, which is to show what the line under test wrote.
    const std::size_t journalsBefore = console.journals.files.size();
    const int exitCode = console.Run(args);
    return Outcome{exitCode, console.output.out, console.output.err, console.fs.Paths(),
                   console.journals.files.size() - journalsBefore};
  };
  for (const Case& c : cases) {
    const Outcome alone = run(c, c.args);
    // Goes up to and including the size, so the empty argument is also tried after the last word.
    // A line of four words is tried in five places.
    for (std::size_t at = 0; at <= c.args.size(); ++at) {
      std::vector<Text> args = c.args;
      args.insert(args.begin() + static_cast<std::ptrdiff_t>(at), Text());
      const Outcome outcome = run(c, args);
      // In the line --watch --settle 3, position 2 puts the empty text between --settle and 3,
      // where it becomes the value and is refused. At position 1 it stands before --settle and
      // changes nothing. A settleValue of 0 can mean none, because an argument at the very front
      // has no --settle before it.
      const Text refusal = at == c.settleValue && c.settleValue != 0 ? badSettle : c.refusal;
      // The case number is the distance of c from the first element, which works because the loop
      // binds c by reference. A copy would have an address outside the vector.
      const std::string what = std::string("case ") + std::to_string(&c - cases.data()) +
                               ", empty argument at " + std::to_string(at);
      if (refusal.empty()) {
        EXPECT_EQ(outcome.exitCode, alone.exitCode) << what;
        EXPECT_EQ(outcome.out, alone.out) << what;
        EXPECT_EQ(outcome.err, alone.err) << what;
        EXPECT_EQ(outcome.paths, alone.paths) << what;
        EXPECT_EQ(outcome.journals, alone.journals) << what;
      } else {
        EXPECT_EQ(outcome.exitCode, kExitRefused) << what;
        EXPECT_EQ(outcome.out, std::vector<Text>{refusal}) << what;
        EXPECT_EQ(outcome.paths, (std::vector<Text>{QARN_T("a.txt"), QARN_T("d")})) << what;
        EXPECT_EQ(outcome.journals, 0u) << what;
      }
      // Whatever else: a line with --dry-run in it moves nothing.
      if (std::find(args.begin(), args.end(), dryRun) != args.end()) {
        EXPECT_EQ(outcome.paths, (std::vector<Text>{QARN_T("a.txt"), QARN_T("d")})) << what;
      }
    }
  }
}

// Each refusal is asked for twice, as a run and with --dry-run in front, and must not differ. The
// added word never makes a line of four here, so it is read as an option and leaves the same
// parameters to be checked: two words become three, four become five.
TEST(RunQarn, APreviewIsRefusedWithTheRunsMessageAndExitCode) {
  const Text inbox = QARN_T("/inbox");
  struct Case {
    std::vector<Text> args;
    Text programFolder;
    Text message;
  };
  const std::vector<Case> cases = {
      {{inbox, QARN_T("*.*")}, QARN_T("/opt/quarrin"), QARN_T("Error, Not enough parameters")},
      {{inbox, QARN_T("*.*"), QARN_T("-t"), QARN_T("0"), QARN_T("x")},
       QARN_T("/opt/quarrin"),
       QARN_T("Error, Too many parameters")},
      {{QARN_T("/missing"), QARN_T("*.*"), QARN_T("-t"), QARN_T("0")},
       QARN_T("/opt/quarrin"),
       QARN_T("Error, Folder does not exists")},
      {{inbox, QARN_T("*.*"), QARN_T("-t"), QARN_T("0")},
       inbox,
       QARN_T("Error, Can't run from target folder")},
      {{inbox, QARN_T("*.*"), QARN_T("-x"), QARN_T("0")},
       QARN_T("/opt/quarrin"),
       QARN_T("Unknown sort type parameter")},
      {{inbox, QARN_T("*.*"), QARN_T("-t"), QARN_T("1d")},
       QARN_T("/opt/quarrin"),
       QARN_T("Max age parameter must be a number (file older than X days)")},
  };
  for (const Case& c : cases) {
    for (const bool preview : {false, true}) {
      Console console;
      console.Add(QARN_T("a.txt"));
      console.programFolder = c.programFolder;
      std::vector<Text> args = c.args;
      if (preview) args.insert(args.begin(), QARN_T("--dry-run"));

      EXPECT_EQ(console.Run(args), kExitRefused) << c.message << " " << preview;
      EXPECT_EQ(console.output.out, std::vector<Text>{c.message}) << preview;
      EXPECT_TRUE(console.output.err.empty());
      EXPECT_TRUE(console.fs.At(QARN_T("a.txt"))) << c.message << " " << preview;
      EXPECT_TRUE(console.journals.files.empty()) << c.message << " " << preview;
    }
  }
}

// With taken set, txt already holds an a.txt, so the file cannot go there and the run ends with
// code 3. The preview has to foresee this from the folder alone, without trying the move.
TEST(RunQarn, APreviewExitsAsTheRunWould) {
  for (const bool taken : {false, true}) {
    Console preview;
    Console run;
    // Two consoles with equal content are needed, since the run changes its folder and a preview
    // after it would look at another state.
    for (Console* console : {&preview, &run}) {
      console->Add(QARN_T("a.txt"));
      if (taken) {
        console->fs.Add(QARN_T("txt"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
        console->Add(QARN_T("txt") + Text(1, kSeparator) + QARN_T("a.txt"));
      }
    }
    const int runCode = run.Run({QARN_T("/inbox"), QARN_T("*.*"), QARN_T("-t"), QARN_T("0")});
    EXPECT_EQ(runCode, taken ? kExitNotAllMoved : kExitOk);
    EXPECT_EQ(preview.Run({QARN_T("--dry-run"), QARN_T("/inbox"), QARN_T("*.*"), QARN_T("-t"),
                           QARN_T("0")}),
              runCode);
  }
}

// An undo with nothing to work on counts as refused: code 2, one line on standard output, none on
// standard error. Having no journal store gives the same answer as having a store without a run on
// the folder.
TEST(RunQarn, UndoNeedsOneFolderWithARunOnIt) {
  struct Case {
    const char* what;
    std::vector<Text> args;
    bool withJournal;
    Text message;
  };
  const std::vector<Case> cases = {
      {"no folder", {QARN_T("--undo")}, true, QARN_T("Error, --undo takes one folder")},
      {"two folders",
       {QARN_T("--undo"), QARN_T("/inbox"), QARN_T("/inbox")},
       true,
       QARN_T("Error, --undo takes one folder")},
      {"a missing folder",
       {QARN_T("--undo"), QARN_T("/missing")},
       true,
       QARN_T("Error, Folder does not exists")},
      {"no run", {QARN_T("--undo"), QARN_T("/inbox")}, true, QARN_T("Nothing to undo in /inbox")},
      {"no journals",
       {QARN_T("--undo"), QARN_T("/inbox")},
       false,
       QARN_T("Nothing to undo in /inbox")},
  };
  for (const Case& c : cases) {
    Console console;
    console.Add(QARN_T("a.txt"));
    console.withJournal = c.withJournal;
    EXPECT_EQ(console.Run(c.args), kExitRefused) << c.what;
    EXPECT_EQ(console.output.out, std::vector<Text>{c.message}) << c.what;
    EXPECT_TRUE(console.output.err.empty()) << c.what;
    EXPECT_TRUE(console.fs.At(QARN_T("a.txt"))) << c.what;
  }
}

// Goes through the ways an undo can end, each on its own console: all files back, an old name
// taken, a run that cannot be marked, a damaged journal, and a run that wrote no journal.
TEST(RunQarn, UndoExitCodesTellWhatHappened) {
  const std::vector<Text> run = {QARN_T("/inbox"), QARN_T("*.*"), QARN_T("-t"), QARN_T("0")};
  const std::vector<Text> undo = {QARN_T("--undo"), QARN_T("/inbox")};
  const Text back = QARN_T("file: a.txt moved back to: /inbox") + Text(1, kSeparator);

  Console all;
  all.Add(QARN_T("a.txt"));
  ASSERT_EQ(all.Run(run), kExitOk);
  EXPECT_EQ(all.Run(undo), kExitOk);
  EXPECT_EQ(all.output.out, (std::vector<Text>{back, QARN_T("Finished !")}));
  // The list is exactly a.txt, so the folder txt that the run had made is gone as well.
  EXPECT_EQ(all.fs.Paths(), std::vector<Text>{QARN_T("a.txt")});
  // A run taken back once is marked and no longer found, so repeating the undo is refused and does
  // not move files a second time.
  EXPECT_EQ(all.Run(undo), kExitRefused);
  EXPECT_EQ(all.output.out, std::vector<Text>{QARN_T("Nothing to undo in /inbox")});

  Console taken;
  taken.Add(QARN_T("a.txt"));
  ASSERT_EQ(taken.Run(run), kExitOk);
  // The first a.txt now lies in txt, so its old name is free for this one. The undo must leave the
  // newcomer alone, tell why the file did not go back, and end with code 3.
  taken.Add(QARN_T("a.txt"));  // another file under the old name
  EXPECT_EQ(taken.Run(undo), kExitNotAllMoved);
  EXPECT_EQ(taken.output.out[0], QARN_T("file: a.txt not moved back to: /inbox") +
                                     Text(1, kSeparator) + QARN_T(" (") +
                                     RefusalResult(Refusal::NameTaken).message + QARN_T(")"));

  Console unmarked;
  unmarked.Add(QARN_T("a.txt"));
  ASSERT_EQ(unmarked.Run(run), kExitOk);
  // Marking a run as taken back is done by renaming in the journal store. When that fails the undo
  // ends with code 1, as the run would still look like one to be undone.
  unmarked.journals.failRename = OpResult{Status::AccessDenied, QARN_T("Permission denied")};
  EXPECT_EQ(unmarked.Run(undo), kExitUnexpected);
  EXPECT_EQ(unmarked.output.err,
            std::vector<Text>{QARN_T("qarn: error: Can't mark the run as taken back in "
                                     "/state/quarrin (Permission denied)")});

  // A journal with a line that cannot be read: what was read is taken back,
  // the line is told, and the run is not marked. One that cannot be read at
  // all (its header) is an error: it may be this folder's newest run.
  Console partly;
  partly.Add(QARN_T("a.txt"));
  partly.Add(QARN_T("b.txt"));
  ASSERT_EQ(partly.Run(run), kExitOk);
  const std::string journal = partly.journals.Journals().at(0);
  // A reference, because the same journal is damaged again after the first undo. That relies on
  // the journal keeping its name, which holds here since a run that was read only in part is not
  // marked.
  std::string& bytes = partly.journals.files[journal];
  // The 11 is the length of the text searched for. The new text puts a percent sign before .txt,
  // which the reader rejects as a malformed name. If the search found nothing, replace would
  // throw, so the test cannot go on with an undamaged journal.
  bytes.replace(bytes.find("M txt b.txt"), 11, "M txt b%.txt");
  const Text journalPath = QARN_T("/state/quarrin") + Text(1, kSeparator) + AsciiText(journal);
  EXPECT_EQ(partly.Run(undo), kExitNotAllMoved);
  EXPECT_EQ(partly.output.out, (std::vector<Text>{back,
                                                  QARN_T("journal: ") + journalPath +
                                                      QARN_T(" line 8 not read (a malformed name)"),
                                                  QARN_T("Finished !")}));
  EXPECT_EQ(partly.journals.Journals(), std::vector<std::string>{journal});
  // Replaces seven bytes with seven others, so the lines after the first keep their places and the
  // damage is in the header alone. This time no file is touched on the strength of the journal,
  // and no line is written to standard output.
  bytes.replace(0, 7, "Quarrel");
  EXPECT_EQ(partly.Run(undo), kExitUnexpected);
  EXPECT_TRUE(partly.output.out.empty());
  EXPECT_EQ(partly.output.err,
            std::vector<Text>{QARN_T("qarn: error: Can't read the journal ") + journalPath +
                              QARN_T(" (line 1: not a journal this version can read)")});

  Console noJournal;
  noJournal.Add(QARN_T("a.txt"));
  ASSERT_EQ(noJournal.Run({QARN_T("--no-journal"), QARN_T("/inbox"), QARN_T("*.*"), QARN_T("-t"),
                           QARN_T("0")}),
            kExitOk);
  EXPECT_EQ(noJournal.Run(undo), kExitRefused);
  EXPECT_EQ(noJournal.output.out, std::vector<Text>{QARN_T("Nothing to undo in /inbox")});
}

// An undo of the watched folder, asked for at the watch's first wait.
struct UndoDuringWatch {
  const ConsoleEnvironment& env;
  std::vector<Text> args;
  RecordingOutput output;
  // Means that the undo has not run yet. The value is free for this, as the program's exit codes
  // go from 0 to 3.
  int exitCode = -1;
};
// The way from the test to the watch: watchFolder is a plain function pointer and cannot carry
// state of its own. It must be set before a watch from StartWatchThatUndoes first waits, as Wait
// uses it without a check.
UndoDuringWatch* gUndoDuringWatch = nullptr;

class WatchThatUndoes final : public StillFolder {
 public:
  WaitResult Wait(std::int64_t) override {
    UndoDuringWatch& undo = *gUndoDuringWatch;
    // Makes the undo once even if the watch should wait again, so the recorded output and exit
    // code stay those of the first attempt. The call is nested in the watch's own RunQarn, which
    // is what has the lock held at that moment.
    if (undo.exitCode == -1) undo.exitCode = RunQarn(undo.args, undo.env, undo.output);
    return {WaitEnd::Stop, {}, false, {}};
  }
};

std::unique_ptr<FolderWatch> StartWatchThatUndoes(const Text&, OpResult&) {
  return std::make_unique<WatchThatUndoes>();
}

TEST(RunQarn, UndoIsRefusedWhileAWatchHoldsTheFolder) {
  const std::vector<Text> run = {QARN_T("/inbox"), QARN_T("*.*"), QARN_T("-t"), QARN_T("0")};
  const std::vector<Text> watch = {QARN_T("--watch"), QARN_T("/inbox"), QARN_T("*.*"), QARN_T("-t"),
                                   QARN_T("0")};
  const std::vector<Text> undo = {QARN_T("--undo"), QARN_T("/inbox")};

  // Undo asked while the watch runs: refused, the files stay ordered; once
  // the watch has ended, the undo goes ahead.
  Console console;
  FakeWatchLocks locks;
  console.watchLocks = &locks;
  console.watchFolder = &StartWatchThatUndoes;
  console.Add(QARN_T("a.txt"));
  ASSERT_EQ(console.Run(run), kExitOk);
  // Stands for a second program started beside the watch. It shares the folder, the journals and
  // above all the locks with the console, but has its own output, so the lines of the two do not
  // mix.
  const ConsoleEnvironment undoEnv{
      console.fs,     console.clock,     console.dates, console.programFolder,
      QARN_T("qarn"), &console.journals, nullptr,       &locks};
  UndoDuringWatch undoing{undoEnv, undo, {}, -1};
  gUndoDuringWatch = &undoing;
  const int watchCode = console.Run(watch);
  // Cleared as soon as the watch has returned, because undoing is a local of this test and the
  // pointer would outlive it.
  gUndoDuringWatch = nullptr;
  const int undoCode = undoing.exitCode;
  const std::vector<Text>& undoLines = undoing.output.out;
  EXPECT_EQ(watchCode, kExitOk);
  EXPECT_EQ(undoCode, kExitRefused);
  EXPECT_EQ(
      undoLines,
      std::vector<Text>{QARN_T("Error, qarn --watch is running on /inbox: stop it before --undo")});
  EXPECT_EQ(
      console.fs.Paths(),
      (std::vector<Text>{QARN_T("txt"), QARN_T("txt") + Text(1, kSeparator) + QARN_T("a.txt")}));
  // The watch has given its lock back on ending, without which the undo further down would be
  // refused as well.
  EXPECT_EQ(locks.watches, 0);
  // Asked by the folder's identity, both of them.
  EXPECT_EQ(locks.asked, (std::vector<FileIdentity>{{1, 1}, {1, 1}}));

  // The watch left the files as the first run had put them, so what comes back here is the move of
  // that first run.
  EXPECT_EQ(console.Run(undo), kExitOk);
  EXPECT_EQ(console.fs.Paths(), std::vector<Text>{QARN_T("a.txt")});
  EXPECT_FALSE(locks.undoing);

  // A lock that cannot be taken: an error, nothing touched.
  Console failing;
  FakeWatchLocks broken;
  broken.failure = OpResult{Status::AccessDenied, QARN_T("can't lock /state/x: Permission denied")};
  failing.watchLocks = &broken;
  failing.watchFolder = &WatchStillFolder;
  failing.Add(QARN_T("a.txt"));
  // A plain run succeeds although the locks are broken: the failure shows up first with --undo,
  // and then with --watch.
  ASSERT_EQ(failing.Run(run), kExitOk);
  EXPECT_EQ(failing.Run(undo), kExitUnexpected);
  EXPECT_EQ(failing.output.err,
            std::vector<Text>{QARN_T("qarn: error: Can't take back the last run on /inbox "
                                     "(can't lock /state/x: Permission denied)")});
  // Gives the watch a file that it would move if it went ahead, so that finding b.txt still in
  // place proves that no run was made.
  failing.Add(QARN_T("b.txt"));
  EXPECT_EQ(failing.Run(watch), kExitUnexpected);
  EXPECT_EQ(failing.output.err,
            std::vector<Text>{QARN_T("qarn: error: Can't watch folder /inbox "
                                     "(can't lock /state/x: Permission denied)")});
  EXPECT_TRUE(failing.output.out.empty());
  EXPECT_TRUE(failing.fs.At(QARN_T("b.txt")));
}

// The journal has to exist before the first move, or a file could be moved with no record to take
// it back by. When it cannot be created the run ends with code 1 and the folder is as before.
TEST(RunQarn, AJournalThatCannotBeWrittenEndsTheRunBeforeItsFirstMove) {
  Console console;
  console.Add(QARN_T("a.txt"));
  console.journals.failCreate = OpResult{Status::AccessDenied, QARN_T("Permission denied")};
  EXPECT_EQ(console.Run({QARN_T("/inbox"), QARN_T("*.*"), QARN_T("-t"), QARN_T("0")}),
            kExitUnexpected);
  EXPECT_EQ(console.output.err, std::vector<Text>{QARN_T("qarn: error: Can't write the journal in "
                                                         "/state/quarrin (Permission denied)")});
  EXPECT_TRUE(console.output.flushedBeforeError);
  EXPECT_EQ(console.fs.Paths(), std::vector<Text>{QARN_T("a.txt")});
}

TEST(RunQarn, HelpShowsTheUnchangedBannerThenTheOptions) {
  Console console;
  EXPECT_EQ(console.Run({QARN_T("--help")}), kExitOk);
  const std::vector<Text>& banner = Banner();
  ASSERT_EQ(banner.size(), 24u);
  const Text title = QARN_T("# Quarrin - v") + AsciiText(QARN_VERSION_SHORT);
  EXPECT_EQ(banner[1], title + Text(63 - title.size(), QARN_T(' ')) + QARN_T("#"));
  std::vector<Text> expected = banner;
  expected.insert(expected.end(), OptionLines().begin(), OptionLines().end());
  EXPECT_EQ(console.output.out, expected);
  // Names the last line in full, as comparing with OptionLines() alone would pass whatever the
  // text said.
  EXPECT_EQ(console.output.out.back(),
            QARN_T("  takes back the last run on FolderPath that was not taken back"));
  // The banner alone, as it always was, without arguments.
  EXPECT_EQ(console.Run({}), kExitOk);
  EXPECT_EQ(console.output.out, banner);
}

}  // namespace
}  // namespace qarn
