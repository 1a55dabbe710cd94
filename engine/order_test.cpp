#include "order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "counting_stop.h"
#include "fake_file_system.h"
#include "fake_journal_store.h"
#include "fake_taken_date_reader.h"
#include "progress_lines.h"
#include "run_error.h"

namespace qarn {
namespace {

// 2024-06-15 12:00:00 UTC.
constexpr std::int64_t kNow = 1718452800;
// Ages are counted back from kNow and not from the real time, so results do not depend on the day
// the tests run.
constexpr std::int64_t kDay = 86400;

// Both times get the same value, so the file has one age for the modification and the creation
// modes alike. The default of ten days is above every age limit the tests set (five days at most),
// so such a file passes unless a test gives it a later time.
FakeFileSystem::Entry File(const Text& content, std::int64_t modified = kNow - 10 * kDay) {
  return {FakeFileSystem::Kind::File, {modified, 0}, {modified, 0}, content};
}

// Members are initialised in the order they are declared, and fs is built from folder, so folder
// has to stay above it.
struct Fixture {
  Text folder = QARN_T("/work");
  FakeFileSystem fs{folder};
  FakeClock clock;
  DateSettings dates;
  LineRecorder sink;

  Fixture() { clock.now = {kNow, 0}; }

  // An empty folderPath stands for the fixture's own folder, so a run on an empty path cannot be
  // asked for here. The environment leaves journal, preview and filter at their defaults: files
  // are moved, no journal is written, and no file is held back by a filter.
  RunSummary Run(SortType type, std::int32_t olderThan = 0, const Text& folderPath = {},
                 Wording wording = Wording::Console) {
    OrderRequest request;
    request.FolderPath = folderPath.empty() ? folder : folderPath;
    request.FilesMask = QARN_T("*.*");
    request.SortType = type;
    request.OlderThan = olderThan;
    if (folderPath.empty()) request.FolderPath = folder;
    const RunEnvironment env{fs, clock, dates, wording};
    return OrderFolder(request, sink, env);
  }
};

Text Sep() { return Text(1, kSeparator); }
Text Join(const Text& a, const Text& b) { return a + kSeparator + b; }

// A file's line for the folder /work, up to the key's closing separator.
Text FileLine(const Text& name, const TChar* verb, const Text& key) {
  // With an empty key the two separators meet: where the separator is '/', the line for "notes."
  // sorted by extension names "/work//".
  return QARN_T("file: ") + name + verb + QARN_T("/work") + Sep() + key + Sep();
}

// A file already in place counts as tried, but neither as moved nor as not moved; hence five tried
// and none "not moved" in both modes.
TEST(OrderFolder, NameModesMoveEachFileIntoItsKeyAndReportIt) {
  struct Case {
    SortType type;
    std::vector<std::pair<Text, Text>> moved;   // name, key
    std::vector<std::pair<Text, Text>> stayed;  // name, key shown in the line
  };
  // Both modes get the same five names, and each leaves another one in place: "notes." has an
  // empty extension, ".profile" starts with a dot. By first character, Report.PDF and README share
  // the subfolder R, so the later of them goes into one that already exists.
  const std::vector<Case> cases = {
      {SortType::Extension,
       {{QARN_T("Report.PDF"), QARN_T("PDF")},
        {QARN_T("archive.tar.gz"), QARN_T("gz")},
        {QARN_T(".profile"), QARN_T("profile")},
        {QARN_T("README"), QARN_T("noExt")}},
       {{QARN_T("notes."), QARN_T("")}}},
      {SortType::FirstCharacter,
       {{QARN_T("Report.PDF"), QARN_T("R")},
        {QARN_T("archive.tar.gz"), QARN_T("a")},
        {QARN_T("README"), QARN_T("R")},
        {QARN_T("notes."), QARN_T("n")}},
       {{QARN_T(".profile"), QARN_T(".")}}},
  };
  for (const Case& c : cases) {
    Fixture f;
    for (const TChar* name : {QARN_T("Report.PDF"), QARN_T("archive.tar.gz"), QARN_T(".profile"),
                              QARN_T("README"), QARN_T("notes.")}) {
      // The content is the file's own name, so the check after the run also notices two files that
      // changed places, which a look at the paths alone would miss.
      f.fs.Add(name, File(name));
    }
    // A file whose key names the folder itself is where it belongs: no move
    // is asked for it (this one would fail with its own reason).
    for (const auto& [name, key] : c.stayed) f.fs.FailMove(name, Status::Other, QARN_T("asked"));
    const RunSummary summary = f.Run(c.type);

    EXPECT_EQ(summary.tried, 5);
    EXPECT_EQ(summary.notMoved, 0);
    for (const auto& [name, key] : c.moved) {
      ASSERT_TRUE(f.fs.At(Join(key, name))) << name;
      EXPECT_EQ(f.fs.At(Join(key, name))->content, name);
      EXPECT_FALSE(f.fs.At(name)) << name;
      const Text line = FileLine(name, QARN_T(" moved to: "), key);
      // Searched for among all lines, so this test does not depend on the order in which the files
      // are reported.
      EXPECT_NE(std::find(f.sink.lines.begin(), f.sink.lines.end(), line), f.sink.lines.end())
          << line;
    }
    for (const auto& [name, key] : c.stayed) {
      ASSERT_TRUE(f.fs.At(name)) << name;
      const Text line =
          FileLine(name, QARN_T(" not moved to: "), key) + QARN_T(" (already in that folder)");
      EXPECT_NE(std::find(f.sink.lines.begin(), f.sink.lines.end(), line), f.sink.lines.end())
          << line;
    }
    EXPECT_EQ(f.sink.lines.back(), QARN_T("Finished !"));
  }
}

// Windows' own files (desktop.ini gives a folder its name and icon in
// Explorer) stay where they are in every mode, with a line that says why,
// and count as no failure: in a run, a run with a journal, and a preview.
TEST(OrderFolder, ASystemFileStaysWhereItIsAndIsNoFailure) {
  struct Case {
    SortType type;
    bool journal;
    bool preview;
  };
  std::vector<Case> cases;
  for (const SortType type :
       {SortType::Extension, SortType::FirstCharacter, SortType::DateModified,
        SortType::YearModified, SortType::YearMonthModified, SortType::DateCreated,
        SortType::YearCreated, SortType::YearMonthCreated}) {
    cases.push_back({type, false, false});
    cases.push_back({type, true, false});
    cases.push_back({type, false, true});
  }
  for (const Case& c : cases) {
    Fixture f;
    FakeFileSystem::Entry desktop = File(QARN_T("desktop"));
    desktop.system = true;
    f.fs.Add(QARN_T("desktop.ini"), desktop);
    f.fs.Add(QARN_T("a.ini"), File(QARN_T("a")));
    FakeJournalStore journal;
    OrderRequest request{f.folder, QARN_T("*.*"), c.type, 0};
    RunEnvironment env{f.fs,     f.clock, f.dates, Wording::Console, c.journal ? &journal : nullptr,
                       c.preview};
    const RunSummary summary = OrderFolder(request, f.sink, env);

    const std::string what = std::to_string(static_cast<int>(c.type)) +
                             (c.journal ? " journal" : "") + (c.preview ? " preview" : "");
    EXPECT_EQ(summary.tried, 2) << what;
    EXPECT_EQ(summary.moved, 1) << what;
    EXPECT_EQ(summary.notMoved, 0) << what;
    EXPECT_TRUE(f.fs.At(QARN_T("desktop.ini"))) << what;
    ASSERT_EQ(f.sink.lines.size(), 4u) << what;
    // Both files have the same times: a date key is the other file's, the
    // last part of its line.
    Text key = f.sink.lines[2];
    key.pop_back();
    key.erase(0, key.rfind(kSeparator) + 1);
    if (c.type == SortType::FirstCharacter) key = QARN_T("d");
    EXPECT_EQ(
        f.sink.lines[1],
        FileLine(QARN_T("desktop.ini"),
                 c.preview ? QARN_T(" would not move to: ") : QARN_T(" not moved to: "), key) +
            QARN_T(" (system file)"))
        << what;
  }
}

TEST(OrderFolder, StartLineFollowsTheProgramsWording) {
  struct Case {
    SortType type;
    Wording wording;
    Text start;
  };
  const std::vector<Case> cases = {
      {SortType::Extension, Wording::Console, QARN_T("Processing, sort by file extention *.*...")},
      {SortType::YearModified, Wording::Console,
       QARN_T("Processing, sort by file modification year *.*...")},
      {SortType::YearModified, Wording::Window,
       QARN_T("Processing, sort by file modified year *.*...")},
      {SortType::YearMonthCreated, Wording::Window,
       QARN_T("Processing, sort by file year.month created *.*...")},
      {SortType::YearTaken, Wording::Console, QARN_T("Processing, sort by file year taken *.*...")},
      {SortType::YearTaken, Wording::Window, QARN_T("Processing, sort by file taken year *.*...")},
      {SortType::YearMonthTaken, Wording::Console,
       QARN_T("Processing, sort by file year.month taken *.*...")},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.Run(c.type, 0, {}, c.wording);
    EXPECT_EQ(f.sink.lines, (std::vector<Text>{c.start, QARN_T("Finished !")}));
  }
}

TEST(OrderFolder, PassesOverDirectoriesAndLinksToThemWithoutAskingTheirAge) {
  Fixture f;
  f.fs.Add(QARN_T("photos"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
  f.fs.Add(QARN_T("docs-link"), {FakeFileSystem::Kind::LinkToDirectory, {}, {}, {}});
  f.fs.Add(QARN_T("locked"), {FakeFileSystem::Kind::Unreadable, {}, {}, {}});
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  for (SortType type : {SortType::Extension, SortType::YearModified, SortType::DateCreated}) {
    // f is only the pattern: each sort type runs on a copy, because a run takes a.txt away and the
    // next one has to find it again.
    Fixture g;
    g.fs = f.fs;
    // An age limit would raise an error for an entry without a time if it were asked.
    g.Run(type, 5);
    EXPECT_TRUE(g.fs.At(QARN_T("photos")));
    EXPECT_TRUE(g.fs.At(QARN_T("docs-link")));
    EXPECT_TRUE(g.fs.At(QARN_T("locked")));
    EXPECT_FALSE(g.fs.At(QARN_T("a.txt")));
    // The start, a.txt and the finish. The directory, the link to one and the unreadable entry get
    // no line at all, not even one saying that they stayed.
    EXPECT_EQ(g.sink.lines.size(), 3u);
  }
}

TEST(OrderFolder, ANameTakenInTheSubfolderIsNeverReplaced) {
  Fixture f;
  f.fs.Add(QARN_T("txt"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
  f.fs.Add(Join(QARN_T("txt"), QARN_T("a.txt")), File(QARN_T("older")));
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("newer")));
  // Shows that a refused move does not keep the next file out of the same subfolder.
  f.fs.Add(QARN_T("b.txt"), File(QARN_T("b")));

  const RunSummary summary = f.Run(SortType::Extension);

  EXPECT_EQ(summary.tried, 2);
  EXPECT_EQ(summary.notMoved, 1);
  // The two files share a name, so only their contents tell which of them lies at which path.
  EXPECT_EQ(f.fs.At(QARN_T("a.txt"))->content, QARN_T("newer"));
  EXPECT_EQ(f.fs.At(Join(QARN_T("txt"), QARN_T("a.txt")))->content, QARN_T("older"));
  EXPECT_EQ(f.fs.At(Join(QARN_T("txt"), QARN_T("b.txt")))->content, QARN_T("b"));
  // The reason is taken from RefusalResult, so a change of its wording does not break this test.
  EXPECT_EQ(f.sink.lines[1], QARN_T("file: a.txt not moved to: /work") + Sep() + QARN_T("txt") +
                                 Sep() + QARN_T(" (") + RefusalResult(Refusal::NameTaken).message +
                                 QARN_T(")"));
}

TEST(OrderFolder, AFailedMoveIsReportedWithTheSystemsReasonAndTheRunGoesOn) {
  Fixture f;
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  f.fs.Add(QARN_T("b.txt"), File(QARN_T("b")));
  f.fs.FailMove(QARN_T("a.txt"), Status::AccessDenied, QARN_T("Permission denied"));

  const RunSummary summary = f.Run(SortType::Extension);

  EXPECT_EQ(summary.notMoved, 1);
  EXPECT_EQ(f.sink.lines[1], QARN_T("file: a.txt not moved to: /work") + Sep() + QARN_T("txt") +
                                 Sep() + QARN_T(" (Permission denied)"));
  // The failing file comes first, so this line is the proof that the run went on after it.
  EXPECT_EQ(f.sink.lines[2], QARN_T("file: b.txt moved to: /work") + Sep() + QARN_T("txt") + Sep());
  EXPECT_EQ(f.sink.lines[3], QARN_T("Finished !"));
}

TEST(OrderFolder, AFileBearingTheNameOfItsSubfolderStays) {
  Fixture f;
  // This name has no extension, so its own key is "noExt" too: the file would have to move into a
  // folder that bears its name.
  f.fs.Add(QARN_T("noExt"), File(QARN_T("plain")));
  f.fs.Add(QARN_T("README"), File(QARN_T("readme")));
  f.Run(SortType::Extension);
  // noExt cannot become a folder while the file lies there, so README stays too.
  EXPECT_EQ(f.fs.At(QARN_T("noExt"))->content, QARN_T("plain"));
  EXPECT_EQ(f.fs.At(QARN_T("README"))->content, QARN_T("readme"));
}

TEST(OrderFolder, TrailingSeparatorOnTheFolderShowsTwiceInLines) {
  Fixture f;
  // The run uses the path exactly as given, so the fake is rooted at the same spelling, closing
  // separator included. The line then shows that separator followed by the one the run puts before
  // the key.
  f.fs = FakeFileSystem(f.folder + kSeparator);
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  f.Run(SortType::Extension, 0, f.folder + kSeparator);
  EXPECT_EQ(f.sink.lines[1],
            QARN_T("file: a.txt moved to: /work") + Sep() + Sep() + QARN_T("txt") + Sep());
}

TEST(OrderFolder, AgeLimitCountsWholeDaysByTheSortTypesOwnTime) {
  struct Case {
    SortType type;
    std::int64_t modifiedAgo;
    std::int64_t createdAgo;
    std::int32_t olderThan;
    bool moved;
  };
  const std::int64_t minute = 60;
  const std::vector<Case> cases = {
      {SortType::Extension, 3 * kDay + minute, 0, 3, true},
      {SortType::Extension, 3 * kDay - minute, 99 * kDay, 3, false},
      {SortType::FirstCharacter, 3 * kDay + minute, 0, 3, true},
      {SortType::YearCreated, 0, 3 * kDay + minute, 3, true},
      {SortType::YearCreated, 99 * kDay, 3 * kDay - minute, 3, false},
      // A time ahead of the clock counts by its distance.
      {SortType::Extension, -3 * kDay - minute, 0, 3, true},
      {SortType::Extension, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.fs.Add(QARN_T("a.txt"), {FakeFileSystem::Kind::File,
                               {kNow - c.modifiedAgo, 0},
                               {kNow - c.createdAgo, 0},
                               QARN_T("a")});
    const RunSummary summary = f.Run(c.type, c.olderThan);
    EXPECT_EQ(!f.fs.At(QARN_T("a.txt")).has_value(), c.moved)
        << static_cast<int>(c.type) << " " << c.modifiedAgo << " " << c.createdAgo;
    // A file passed over by the age counts as too recent, not as tried.
    EXPECT_EQ(summary.tooRecent, c.moved ? 0 : 1);
    EXPECT_EQ(summary.tried, c.moved ? 1 : 0);
  }
}

// Leaves out the names it is told, records the ages it hears of, and asks
// the run to stop once it has been asked about `stopAfter` files.
class ScriptedFilter final : public RunFilter {
 public:
  std::set<Text> refused;
  // Far more than the files in these tests, so a filter left at its default does not stop a run.
  std::size_t stopAfter = 1000;
  std::vector<Text> asked;
  std::vector<std::pair<Text, std::int64_t>> tooYoung;

  bool Consider(TextView name) override {
    // The name is a view into the run's listing, which is gone once the run returns. The tests
    // read these vectors afterwards, so copies are kept.
    asked.emplace_back(name);
    return refused.count(Text(name)) == 0;
  }
  void TooYoung(TextView name, UnixTime comesOfAge) override {
    tooYoung.emplace_back(Text(name), comesOfAge.seconds);
  }
  // Counts the questions, not the moves: a refused file counts, while one that is too young does
  // not, as the run passes over it before it would ask.
  bool StopRequested() override { return asked.size() >= stopAfter; }
};

TEST(OrderFolder, AFilterLeavesFilesOutHearsOfYoungOnesAndStopsTheRun) {
  struct Case {
    const char* what;
    std::set<Text> refused;
    std::size_t stopAfter;
    std::vector<Text> left;  // paths after the run
    bool finished;
  };
  // In the second case a.txt is asked about and moved; before the next entry StopRequested finds
  // one name asked, which reaches stopAfter, and the run ends. Neither young.txt nor the files
  // after it are looked at.
  const std::vector<Case> cases = {
      {"a refused file stays, without a line",
       {QARN_T("b.txt")},
       1000,
       {QARN_T("b.txt"), QARN_T("young.txt"), QARN_T("txt"), Join(QARN_T("txt"), QARN_T("a.txt")),
        Join(QARN_T("txt"), QARN_T("c.txt"))},
       true},
      {"a stop ends the run after the file in hand",
       {},
       1,
       {QARN_T("b.txt"), QARN_T("c.txt"), QARN_T("young.txt"), QARN_T("txt"),
        Join(QARN_T("txt"), QARN_T("a.txt"))},
       false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
    // A day and a minute old against a limit of two days, so its age holds it back in a run that
    // gets as far as this file.
    f.fs.Add(QARN_T("young.txt"), File(QARN_T("y"), kNow - kDay - 60));
    f.fs.Add(QARN_T("b.txt"), File(QARN_T("b")));
    f.fs.Add(QARN_T("c.txt"), File(QARN_T("c")));
    ScriptedFilter filter;
    filter.refused = c.refused;
    filter.stopAfter = c.stopAfter;
    OrderRequest request{f.folder, QARN_T("*.*"), SortType::Extension, 2};
    RunEnvironment env{f.fs, f.clock, f.dates, Wording::Console};
    env.filter = &filter;
    const RunSummary summary = OrderFolder(request, f.sink, env);

    std::vector<Text> paths = f.fs.Paths();
    // Both sides are sorted, so the comparison is about which paths exist and not about the order
    // the fake returns them in.
    std::sort(paths.begin(), paths.end());
    std::vector<Text> left = c.left;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(paths, left) << c.what;
    EXPECT_EQ(summary.stopped, !c.finished) << c.what;
    EXPECT_EQ(!f.sink.lines.empty() && f.sink.lines.back() == FinishLine(), c.finished) << c.what;
    // Only moved files have lines; the too-young file is never asked about.
    EXPECT_EQ(f.sink.lines.size(),
              1 + static_cast<std::size_t>(summary.tried) + (c.finished ? 1 : 0))
        << c.what;
    EXPECT_EQ(std::count(filter.asked.begin(), filter.asked.end(), QARN_T("young.txt")), 0);
    // The stopped run ends before it reaches young.txt, so only a finished run has an age to
    // report.
    if (c.finished) {
      // Two whole days after its time (the even second at or below it).
      EXPECT_EQ(filter.tooYoung, (std::vector<std::pair<Text, std::int64_t>>{
                                     {QARN_T("young.txt"), kNow - kDay - 60 + 2 * kDay}}))
          << c.what;
    }
  }
}

TEST(OrderFolder, AStopEndsTheRunBetweenFilesWithTheJournalTellingEachMoveMade) {
  // With a journal and without: the moves go in batches with one, and a stop
  // must not leave a move written down and not made, nor made and not told.
  for (const bool journaled : {true, false}) {
    Fixture f;
    for (const TChar* name : {QARN_T("a.txt"), QARN_T("b.txt"), QARN_T("c.txt"), QARN_T("d.txt")})
      f.fs.Add(name, File(name));
    FakeJournalStore journals;
    // Asked before each entry of the listing, "." and ".." (listed first)
    // too: two files are moved.
    CountingStop stop(4);
    OrderRequest request{f.folder, QARN_T("*.*"), SortType::Extension, 0};
    RunEnvironment env{f.fs, f.clock, f.dates, Wording::Console};
    if (journaled) env.journal = &journals;
    env.stop = &stop;
    const RunSummary summary = OrderFolder(request, f.sink, env);

    EXPECT_TRUE(summary.stopped) << journaled;
    EXPECT_EQ(summary.moved, 2) << journaled;
    EXPECT_EQ(f.fs.Paths().size(), 5u) << journaled;  // two left, txt/ and two in it
    EXPECT_EQ(f.sink.lines.size(), 3u) << journaled;  // the start and two moves, no "Finished !"
    EXPECT_NE(f.sink.lines.back(), FinishLine()) << journaled;
    if (journaled) {
      const std::optional<JournalRun> run = LatestRun(journals, RunFolderOf(f.fs, f.folder));
      ASSERT_TRUE(run);
      ASSERT_EQ(run->moves.size(), 2u);
      for (const JournalRun::Move& move : run->moves) {
        EXPECT_FALSE(f.fs.At(move.name).has_value()) << move.name;
        EXPECT_TRUE(f.fs.At(Join(move.key, move.name)).has_value()) << move.name;
      }
    }
  }
}

// 2019-12-31 23:59:59 on the camera's clock.
DateParts NewYearsEve() { return {2019, 12, 31, 23, 59, 59, 0, 2}; }

TEST(OrderFolder, TakenModesKeyByTheDateTakenElseByTheModificationTime) {
  struct Case {
    SortType type;
    Text wallClock;  // key of the picture with a wall-clock date
    Text utc;        // of the video whose header says 2020-01-01 00:30 UTC
    Text none;       // of the file that tells no date: its modification time's
  };
  // Local time is two hours behind UTC: the video was taken on New Year's
  // Eve 22:30 here.
  const std::vector<Case> cases = {
      {SortType::DateTaken, QARN_T("12-31-19"), QARN_T("12-31-19"), QARN_T("6-5-24")},
      {SortType::YearTaken, QARN_T("2019"), QARN_T("2019"), QARN_T("2024")},
      {SortType::YearMonthTaken, QARN_T("2019-12"), QARN_T("2019-12"), QARN_T("2024-6")},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.clock.offsetSeconds = std::int64_t{-2} * 3600;
    for (const TChar* name : {QARN_T("a.jpg"), QARN_T("v.mp4"), QARN_T("notes.txt")}) {
      f.fs.Add(name, File(name));
    }
    FakeTakenDateReader reader;
    reader.dates[Join(f.folder, QARN_T("a.jpg"))] = NewYearsEve();
    reader.dates[Join(f.folder, QARN_T("v.mp4"))] = UnixTime{1577838600, 0};
    OrderRequest request{f.folder, QARN_T("*.*"), c.type, 0};
    RunEnvironment env{f.fs, f.clock, f.dates, Wording::Console};
    env.takenDates = &reader;
    OrderFolder(request, f.sink, env);

    EXPECT_TRUE(f.fs.At(Join(c.wallClock, QARN_T("a.jpg")))) << c.wallClock;
    EXPECT_TRUE(f.fs.At(Join(c.utc, QARN_T("v.mp4")))) << c.utc;
    EXPECT_TRUE(f.fs.At(Join(c.none, QARN_T("notes.txt")))) << c.none;
    EXPECT_EQ(reader.asked.size(), 3u);
  }
}

TEST(OrderFolder, TakenModesCountTheAgeFromTheDateTaken) {
  struct Case {
    const char* what;
    std::optional<TakenTime> taken;
    std::int64_t modifiedAgo;
    bool moved;
    std::int64_t comesOfAge;  // heard by the filter when not moved
  };
  const std::int64_t minute = 60;
  // Local time is UTC here.
  DateParts fourDaysAgo = DecodeDateTime(DateTimeFromUnix({kNow - 4 * kDay, 0}));
  DateParts twoDaysAgo = DecodeDateTime(DateTimeFromUnix({kNow - 2 * kDay, 0}));
  const std::vector<Case> cases = {
      {"taken long before it was written", fourDaysAgo, minute, true, 0},
      {"taken lately, written long ago", twoDaysAgo, 99 * kDay, false, kNow + kDay},
      {"a header's moment in UTC", UnixTime{kNow - 3 * kDay - minute, 0}, minute, true, 0},
      {"no date: by the modification time", std::nullopt, 3 * kDay + minute, true, 0},
      {"no date, written lately", std::nullopt, 2 * kDay, false, kNow + kDay},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.fs.Add(QARN_T("a.jpg"), File(QARN_T("a"), kNow - c.modifiedAgo));
    FakeTakenDateReader reader;
    if (c.taken) reader.dates[Join(f.folder, QARN_T("a.jpg"))] = *c.taken;
    ScriptedFilter filter;
    OrderRequest request{f.folder, QARN_T("*.*"), SortType::YearTaken, 3};
    RunEnvironment env{f.fs, f.clock, f.dates, Wording::Console};
    env.takenDates = &reader;
    env.filter = &filter;
    OrderFolder(request, f.sink, env);

    EXPECT_EQ(!f.fs.At(QARN_T("a.jpg")).has_value(), c.moved) << c.what;
    if (!c.moved) {
      EXPECT_EQ(filter.tooYoung,
                (std::vector<std::pair<Text, std::int64_t>>{{QARN_T("a.jpg"), c.comesOfAge}}))
          << c.what;
    }
  }
}

// Records lines and progress counts in the order they arrive.
class ProgressRecorder final : public LineSink {
 public:
  // Lines and counts go into one vector, because two would lose which of them came first.
  std::vector<Text> events;
  void Line(const Text& line) override { events.push_back(line); }
  void Progress(std::size_t handled, std::size_t total) override {
    events.push_back(AsciiText(std::to_string(handled) + "/" + std::to_string(total)));
  }
};

TEST(OrderFolder, CountsEveryListedEntryAsHandledBeforeTheFinishLine) {
  Fixture f;
  f.fs.Add(QARN_T("photos"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  ProgressRecorder recorder;
  OrderRequest request{f.folder, QARN_T("*.*"), SortType::Extension, 0};
  OrderFolder(request, recorder, {f.fs, f.clock, f.dates, Wording::Window});

  // The fake lists "." and ".." too: four entries in all.
  const std::vector<Text> expected = {
      QARN_T("Processing, sort by file extention *.*..."),
      QARN_T("0/4"),
      QARN_T("1/4"),
      QARN_T("2/4"),
      QARN_T("3/4"),
      QARN_T("file: a.txt moved to: /work") + Sep() + QARN_T("txt") + Sep(),
      QARN_T("4/4"),
      QARN_T("Finished !")};
  // A count goes out before each entry, which gives 0/4 to 3/4. The run finishes its pending moves
  // before it sends the closing count, so the line for a.txt has to stand ahead of 4/4.
  EXPECT_EQ(recorder.events, expected);

  // With an empty listing the loop over the entries is never entered. Just the closing count is
  // sent, between the start line and the finish line.
  ProgressRecorder empty;
  request.FilesMask = QARN_T("");  // matches nothing
  OrderFolder(request, empty, {f.fs, f.clock, f.dates, Wording::Window});
  EXPECT_EQ(empty.events[1], QARN_T("0/0"));
  EXPECT_EQ(empty.events.size(), 3u);
}

// Keeps each event's fields, so a front end's own texts can be built from them.
class EventRecorder final : public ProgressSink {
 public:
  // Holds copies, as the views in a FileOutcome are valid during the call only. The action is not
  // among the fields: a preview and a real run differ in it, so with it their records could not
  // compare equal.
  struct File {
    Text folder, name, key;
    Status status;
    Text reason;
    bool operator==(const File&) const = default;
  };
  // The mask inside a RunStart is a view into the request's text; the copy in masks stays valid
  // after the request is gone.
  std::vector<RunStart> starts;
  std::vector<Text> masks;
  std::vector<File> tried;
  // A count and not a flag, so that a finish sent twice shows up.
  int finished = 0;
  void Started(const RunStart& start) override {
    starts.push_back(start);
    masks.emplace_back(start.mask);
  }
  void Tried(const FileOutcome& file) override {
    tried.push_back({Text(file.folder), Text(file.name), Text(file.key), file.outcome.status,
                     file.outcome.message});
  }
  void Finished() override { ++finished; }
};

TEST(OrderFolder, EventsCarryTheStartAndEachFileWithItsKeyAndOutcome) {
  Fixture f;
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  f.fs.Add(QARN_T("b.pdf"), File(QARN_T("b")));
  f.fs.Add(QARN_T("notes."), File(QARN_T("n")));
  f.fs.FailMove(QARN_T("b.pdf"), Status::AccessDenied, QARN_T("Permission denied"));
  EventRecorder recorder;
  OrderRequest request{f.folder, QARN_T("*.*"), SortType::Extension, 0};
  OrderFolder(request, recorder, {f.fs, f.clock, f.dates, Wording::Window});

  ASSERT_EQ(recorder.starts.size(), 1u);
  EXPECT_EQ(recorder.starts[0].sortType, SortType::Extension);
  EXPECT_EQ(recorder.starts[0].wording, Wording::Window);
  EXPECT_EQ(recorder.masks[0], QARN_T("*.*"));
  // Listed in the order the files were added. A successful move carries an empty reason, while the
  // other two carry the text that a front end would show.
  const std::vector<EventRecorder::File> expected = {
      {f.folder, QARN_T("a.txt"), QARN_T("txt"), Status::Ok, {}},
      {f.folder, QARN_T("b.pdf"), QARN_T("pdf"), Status::AccessDenied, QARN_T("Permission denied")},
      // An empty key names the folder itself: the file is where it belongs.
      {f.folder, QARN_T("notes."), QARN_T(""), Status::InPlace, QARN_T("already in that folder")},
  };
  EXPECT_EQ(recorder.tried, expected);
  EXPECT_EQ(recorder.finished, 1);
}

// What a preview foretells must be what the run then does, on a folder where
// the outcome of one file depends on what the files before it did.
TEST(OrderFolder, APreviewForetellsTheRunsOutcomesAndChangesNothing) {
  Fixture f;
  const auto dir = [] {
    return FakeFileSystem::Entry{FakeFileSystem::Kind::Directory, {}, {}, {}};
  };
  // The order of these calls is part of the test. x.md needs a folder "md" while md is still a
  // file, so its move fails; with md added first, md would have gone to noExt and x.md would have
  // moved.
  f.fs.Add(QARN_T("txt"), dir());
  f.fs.Add(Join(QARN_T("txt"), QARN_T("a.txt")), File(QARN_T("in txt")));
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));        // its name is taken in txt
  f.fs.Add(QARN_T("b.txt"), File(QARN_T("b")));        // into the existing txt
  f.fs.Add(QARN_T("x.md"), File(QARN_T("x")));         // md is a file that only moves later
  f.fs.Add(QARN_T("pdf"), File(QARN_T("pdf")));        // moves to noExt, freeing "pdf"
  f.fs.Add(QARN_T("c.pdf"), File(QARN_T("c")));        // so pdf is created for it
  f.fs.Add(QARN_T("d.pdf"), File(QARN_T("d")));        // and used again
  f.fs.Add(QARN_T("README"), File(QARN_T("readme")));  // into noExt, created for "pdf"
  f.fs.Add(QARN_T("notes."), File(QARN_T("notes")));   // already in place
  f.fs.Add(QARN_T("md"), File(QARN_T("md")));
  f.fs.Add(QARN_T("docs"), dir());
  // A link to a folder serves as the subfolder: the move goes through it.
  f.fs.Add(QARN_T("jpg"), {FakeFileSystem::Kind::LinkToDirectory, {}, {}, {}});
  f.fs.Add(QARN_T("p.jpg"), File(QARN_T("p")));
  Fixture real;
  // Copied before either run, so the preview and the real run start from equal folders.
  real.fs = f.fs;
  const auto before = f.fs.Contents();

  // Checks inside that the run came to its finish, then returns the summary with the per-file
  // records, so that both runs can be compared field by field.
  const auto run = [](Fixture& fixture, bool preview, JournalStore* journal) {
    EventRecorder recorder;
    OrderRequest request{fixture.folder, QARN_T("*.*"), SortType::Extension, 0};
    RunEnvironment env{fixture.fs,       fixture.clock, fixture.dates,
                       Wording::Console, journal,       preview};
    const RunSummary summary = OrderFolder(request, recorder, env);
    EXPECT_EQ(recorder.finished, 1);
    return std::make_pair(summary, recorder.tried);
  };
  FakeJournalStore journal;
  // The preview is handed a journal store although it must not use it: without one, the check at
  // the end that no journal was written would prove nothing.
  const auto [foreseen, foretold] = run(f, true, &journal);
  const auto [done, happened] = run(real, false, nullptr);

  // Equal in order as well as in content: name, key, status and reason have to agree for each file
  // that was tried.
  EXPECT_EQ(foretold, happened);
  EXPECT_EQ(foreseen.tried, done.tried);
  EXPECT_EQ(foreseen.moved, done.moved);
  EXPECT_EQ(foreseen.notMoved, done.notMoved);
  // The fixture holds each kind of outcome at least once.
  // A structured binding is captured through a name of its own: clang
  // before 16 cannot capture one.
  const auto count = [&tries = happened](Status status) {
    return std::count_if(tries.begin(), tries.end(),
                         [&](const EventRecorder::File& file) { return file.status == status; });
  };
  // The seven are b.txt, pdf, c.pdf, d.pdf, README, md and p.jpg. Of the other three tries, a.txt
  // finds its name taken, x.md finds a file where its folder would be, and "notes." is in place.
  // The folders txt and docs and the link jpg are not tried.
  EXPECT_EQ(count(Status::Ok), 7);
  EXPECT_EQ(count(Status::AlreadyExists), 1);
  EXPECT_EQ(count(Status::NotFound), 1);
  EXPECT_EQ(count(Status::InPlace), 1);

  // The snapshot was taken before the preview, so a subfolder made or a file moved by it would
  // show here.
  EXPECT_EQ(f.fs.Contents(), before);
  EXPECT_TRUE(journal.files.empty());
}

TEST(OrderFolder, APreviewsLinesSayWouldMove) {
  Fixture f;
  f.fs.Add(QARN_T("txt"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
  f.fs.Add(Join(QARN_T("txt"), QARN_T("a.txt")), File(QARN_T("in txt")));
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  f.fs.Add(QARN_T("b.txt"), File(QARN_T("b")));
  OrderRequest request{f.folder, QARN_T("*.*"), SortType::Extension, 0};
  // The last two values are the journal, of which there is none, and the preview flag.
  OrderFolder(request, f.sink, {f.fs, f.clock, f.dates, Wording::Console, nullptr, true});
  const Text txt = QARN_T("/work") + Sep() + QARN_T("txt") + Sep();
  EXPECT_EQ(f.sink.lines,
            (std::vector<Text>{QARN_T("Processing, sort by file extention *.*..."),
                               QARN_T("file: a.txt would not move to: ") + txt + QARN_T(" (") +
                                   RefusalResult(Refusal::NameTaken).message + QARN_T(")"),
                               QARN_T("file: b.txt would move to: ") + txt, QARN_T("Finished !")}));
}

// A link's target may be a file that a move before takes away: the preview
// follows the link through what the moves before it changed, as the run
// finds it, and ends where the run ends.
TEST(OrderFolder, APreviewFollowsALinkToAFileAMoveBeforeTookAway) {
  struct Case {
    SortType type;
    bool ends;  // the link's time is needed, and cannot be read once its file moved
  };
  // By year, b.pdf moves first, and the link's time can then no longer be read, so the run ends
  // with one file tried. By extension no time is needed: the link goes by its own name, and both
  // files are tried.
  for (const Case& c : {Case{SortType::YearModified, true}, Case{SortType::Extension, false}}) {
    // Builds a new folder on each call, since the real run moves b.pdf and the preview has to
    // start with it in place.
    const auto run = [&c](bool preview) {
      Fixture f;
      f.fs.Add(QARN_T("b.pdf"), File(QARN_T("b")));
      f.fs.Add(QARN_T("link.txt"), {FakeFileSystem::Kind::LinkToFile, {}, {}, QARN_T("b.pdf")});
      EventRecorder recorder;
      OrderRequest request{f.folder, QARN_T("*.*"), c.type, 0};
      // Stays empty when the run comes to its end, so it also tells which way the run ended.
      // Otherwise it keeps the error's detail up to the last ": ".
      Text error;
      try {
        OrderFolder(request, recorder,
                    {f.fs, f.clock, f.dates, Wording::Console, nullptr, preview});
      } catch (const RunError& ended) {
        // Without the system's words: the in-memory folder has its own.
        error = ended.detail().substr(0, ended.detail().rfind(QARN_T(": ")));
      }
      return std::make_tuple(recorder.tried, recorder.finished, error);
    };
    const auto foretold = run(true);
    // Compares the files tried, the number of finishes and the error text at once, so the preview
    // has to stop at the same file and for the same cause.
    EXPECT_EQ(foretold, run(false));
    EXPECT_EQ(std::get<0>(foretold).size(), c.ends ? 1U : 2U);
    EXPECT_EQ(std::get<2>(foretold).empty(), !c.ends);
  }
}

TEST(OrderFolder, AnUnreadableModificationTimeEndsTheRunKeepingEarlierMoves) {
  struct Case {
    SortType type;
    std::int32_t olderThan;
    bool ends;
  };
  const std::vector<Case> cases = {
      {SortType::Extension, 1, true},
      {SortType::Extension, 0, false},    // no age limit: no time is read
      {SortType::DateModified, 0, true},  // the key needs the time
      {SortType::YearCreated, 1, false},  // the link's own creation time serves
  };
  for (const Case& c : cases) {
    Fixture f;
    f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
    // The link has no modification time to give, but its creation time lies ten days back, which
    // is above the one-day limit of the YearCreated case.
    f.fs.Add(QARN_T("dangling"),
             {FakeFileSystem::Kind::DanglingLink, {}, {kNow - 10 * kDay, 0}, QARN_T("link")});
    f.fs.Add(QARN_T("c.txt"), File(QARN_T("c")));
    if (c.ends) {
      try {
        f.Run(c.type, c.olderThan);
        // Reached only when Run returned normally; the checks in the handler would then be skipped
        // without a word.
        ADD_FAILURE() << "no error for sort type " << static_cast<int>(c.type);
      } catch (const RunError& error) {
        EXPECT_EQ(error.message(), QARN_T("Invalid argument to date encode"));
        EXPECT_NE(error.detail().find(QARN_T("/work") + Sep() + QARN_T("dangling")), Text::npos);
      }
      // This move may still be waiting in a batch when the link raises the error. The run finishes
      // the moves it has started before it passes the error on, so a.txt is gone from the folder,
      // while c.txt, which comes after the link, is not reached.
      EXPECT_FALSE(f.fs.At(QARN_T("a.txt")));
      EXPECT_TRUE(f.fs.At(QARN_T("dangling")));
      EXPECT_TRUE(f.fs.At(QARN_T("c.txt")));
      EXPECT_NE(f.sink.lines.back(), QARN_T("Finished !"));
    } else {
      f.Run(c.type, c.olderThan);
      // The link itself moves as a file would; sorted by extension it goes to noExt, as its name
      // has no dot.
      EXPECT_FALSE(f.fs.At(QARN_T("dangling")));
      EXPECT_EQ(f.sink.lines.back(), QARN_T("Finished !"));
    }
  }
}

TEST(OrderFolder, AFolderThatCannotBeReadEndsTheRunWithItsReason) {
  struct Case {
    const char* what;
    bool failOpen;
  };
  // Opening the folder and listing it are separate steps, and either can fail. Both have to end in
  // the same message, with the words of the step that failed as the detail.
  for (const Case& c : {Case{"open", true}, Case{"list", false}}) {
    Fixture f;
    f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
    if (c.failOpen) {
      f.fs.FailOpen(Status::AccessDenied, QARN_T("Permission denied"));
    } else {
      f.fs.FailListing(Status::Other, QARN_T("Input/output error"));
    }
    try {
      f.Run(SortType::Extension);
      ADD_FAILURE() << c.what << ": the run reported success";
    } catch (const RunError& error) {
      EXPECT_EQ(error.message(), QARN_T("Can't read folder /work")) << c.what;
      EXPECT_EQ(error.detail(),
                c.failOpen ? QARN_T("Permission denied") : QARN_T("Input/output error"));
    }
    // The start line went out; "Finished !" did not; nothing moved.
    EXPECT_EQ(f.sink.lines.size(), 1u) << c.what;
    EXPECT_EQ(f.fs.Paths(), std::vector<Text>{QARN_T("a.txt")}) << c.what;
  }
}

}  // namespace
}  // namespace qarn
