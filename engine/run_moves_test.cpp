#include "run_moves.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_file_system.h"
#include "fake_journal_store.h"
#include "run_error.h"

namespace qarn {
namespace {

constexpr std::int64_t kNow = 1718452800;  // 2024-06-15 12:00:00 UTC
constexpr std::int64_t kYear = std::int64_t{365} * 86400;

// Every event of a run, in the order the sink got them.
class EventRecorder final : public ProgressSink {
 public:
  std::vector<Text> events;
  void Started(const RunStart&) override { events.push_back(QARN_T("started")); }
  void Tried(const FileOutcome& file) override {
    events.push_back(Text(file.name) + QARN_T(" -> ") + Text(file.key) + QARN_T(": ") +
                     (file.outcome.ok() ? Text(QARN_T("moved")) : file.outcome.message));
  }
  void Finished() override { events.push_back(QARN_T("finished")); }
  void Progress(std::size_t handled, std::size_t total) override {
    events.push_back(QARN_T("progress ") + ToText(handled) + QARN_T("/") + ToText(total));
  }

 private:
  static Text ToText(std::size_t n) {
    const std::string digits = std::to_string(n);
    return Text(digits.begin(), digits.end());
  }
};

// What a run told and left: its events (and the error that ended it), the
// folder's paths, and the moves and subfolders its journal holds.
struct Outcome {
  std::vector<Text> events;
  std::vector<Text> paths;
  std::vector<Text> journalMoves;
  std::vector<Text> journalFolders;
  RunSummary summary;

  bool operator==(const Outcome& other) const {
    return events == other.events && paths == other.paths && journalMoves == other.journalMoves &&
           journalFolders == other.journalFolders && summary.moved == other.summary.moved &&
           summary.notMoved == other.summary.notMoved && summary.tried == other.summary.tried;
  }
};

void PrintTo(const Outcome& o, std::ostream* out) {
  for (const Text& e : o.events) *out << std::string(e.begin(), e.end()) << "\n";
  *out << "moves in journal: " << o.journalMoves.size() << "\n";
}

FakeFileSystem::Entry File(std::int64_t modified = kNow) {
  return {FakeFileSystem::Kind::File, {modified, 0}, {modified, 0}, QARN_T("x")};
}

// A folder with what makes moves differ: files into a few subfolders, some
// existing, one a file; a name already taken in its subfolder; moves the
// system refuses; files in place; a folder; names that differ by letter case.
void Populate(FakeFileSystem& fs, bool unreadableInTheMiddle, bool linkToMovedFile) {
  fs.Add(QARN_T("txt"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
  fs.Add(QARN_T("pdf"), File());  // a file where a subfolder would go
  fs.Add(Text(QARN_T("txt")) + kSeparator + QARN_T("f7.txt"), File());
  const TChar* extensions[] = {QARN_T("txt"), QARN_T("jpg"), QARN_T("pdf"), QARN_T("png")};
  for (int i = 0; i < 80; ++i) {
    const std::string number = std::to_string(i);
    const Text name =
        QARN_T("f") + Text(number.begin(), number.end()) + QARN_T(".") + extensions[i % 4];
    fs.Add(name, File(kNow - (i % 3) * kYear));
    if (i % 11 == 5) fs.FailMove(name, Status::AccessDenied, QARN_T("Permission denied"));
    if (i == 40) {
      fs.Add(QARN_T("notes."), File());
      fs.Add(QARN_T("folder"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
      fs.Add(QARN_T("Case.jpg"), File());
      fs.Add(QARN_T("case.jpg"), File());
      if (unreadableInTheMiddle) {
        fs.Add(QARN_T("locked.jpg"), {FakeFileSystem::Kind::DanglingLink, {}, {}, {}});
      }
      // Its time is that of a file moved just before it: gone by its turn.
      if (linkToMovedFile) {
        fs.Add(QARN_T("to-f40.txt"), {FakeFileSystem::Kind::LinkToFile, {}, {}, name});
      }
    }
  }
}

Outcome RunWith(std::size_t movesInFlight, SortType type, bool unreadableInTheMiddle,
                bool linkToMovedFile) {
  FakeFileSystem fs(QARN_T("/work"));
  Populate(fs, unreadableInTheMiddle, linkToMovedFile);
  fs.SetMovesInFlight(movesInFlight);
  FakeClock clock;
  clock.now = {kNow, 0};
  DateSettings dates;
  FakeJournalStore journals;
  EventRecorder sink;
  OrderRequest request;
  request.FolderPath = QARN_T("/work");
  request.FilesMask = QARN_T("*");
  request.SortType = type;
  const RunEnvironment env{fs, clock, dates, Wording::Console, &journals};
  Outcome outcome;
  try {
    outcome.summary = OrderFolder(request, sink, env);
  } catch (const RunError& error) {
    sink.events.push_back(QARN_T("error: ") + error.message() + QARN_T(" ") + error.detail());
  }
  outcome.events = sink.events;
  outcome.paths = fs.Paths();
  if (const std::optional<JournalRun> run =
          LatestRun(journals, {request.FolderPath, std::nullopt, std::nullopt})) {
    for (const JournalRun::Move& move : run->moves) {
      outcome.journalMoves.push_back(move.key + kSeparator + move.name);
    }
    for (const JournalRun::Created& made : run->created) outcome.journalFolders.push_back(made.key);
  }
  return outcome;
}

// Moves under way side by side tell, move and write down exactly what one
// move at a time does: the same events in the same order, the same files
// moved, the same journal; an error that ends the run ends it at the same
// file.
TEST(RunMoves, SeveralUnderWayAtOnceGiveWhatOneAtATimeGives) {
  struct Case {
    const char* what;
    SortType type;
    bool unreadableInTheMiddle;
    bool linkToMovedFile;
  };
  const std::vector<Case> cases = {
      {"by extension", SortType::Extension, false, false},
      {"by year", SortType::YearModified, false, false},
      {"ended by an unreadable time", SortType::YearModified, true, false},
      {"a link whose file moved before it", SortType::YearModified, false, true},
  };
  for (const Case& c : cases) {
    const Outcome alone = RunWith(1, c.type, c.unreadableInTheMiddle, c.linkToMovedFile);
    ASSERT_GT(alone.journalMoves.size(), 20u) << c.what;
    for (const std::size_t inFlight : {2u, 8u}) {
      EXPECT_EQ(RunWith(inFlight, c.type, c.unreadableInTheMiddle, c.linkToMovedFile), alone)
          << c.what << ", " << inFlight << " under way";
    }
  }
}

}  // namespace
}  // namespace qarn
