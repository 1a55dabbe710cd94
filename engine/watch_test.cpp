#include "watch.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include "fake_file_system.h"
#include "progress_lines.h"
#include "run_error.h"

namespace qarn {
namespace {

// 2024-06-15 12:00:00 UTC, in milliseconds.
constexpr std::int64_t kStartMs = 1718452800000;
constexpr std::int64_t kDayMs = 86400000;

// A folder whose changes arrive at set moments of a clock that the waits
// themselves move on: no test waits in real time.
class ScriptedWatch final : public FolderWatch {
 public:
  struct Step {
    std::int64_t atMs;             // when it happens
    std::function<void()> change;  // what it does to the folder
    WaitResult result;
  };

  ScriptedWatch(FakeFileSystem& fs, FakeClock& clock) : fs_(fs), clock_(clock) {}

  std::deque<Step> steps;
  std::map<Text, std::int64_t> changedMs;  // the change time of each file
  std::map<Text, Hold> holds;              // what holding each file tells; else Held
  std::vector<std::int64_t> waits;         // the timeout of each wait
  std::vector<std::int64_t> looks;         // when each file was looked at

  std::int64_t NowMs() const {
    return clock_.now.seconds * 1000 + clock_.now.nanoseconds / 1000000;
  }
  void SetNowMs(std::int64_t ms) {
    clock_.now = {ms / 1000, static_cast<std::int32_t>(ms % 1000 * 1000000)};
  }

  WaitResult Wait(std::int64_t timeoutMs) override {
    waits.push_back(timeoutMs);
    if (steps.empty()) {
      // The script is over: a wait without end is stopped.
      WaitResult stop;
      stop.end = WaitEnd::Stop;
      if (timeoutMs < 0) return stop;
      SetNowMs(NowMs() + timeoutMs);
      return {};
    }
    Step& step = steps.front();
    if (timeoutMs >= 0 && NowMs() + timeoutMs < step.atMs) {
      SetNowMs(NowMs() + timeoutMs);
      return {};
    }
    SetNowMs(std::max(step.atMs, NowMs()));
    if (step.change) step.change();
    WaitResult result = step.result;
    steps.pop_front();
    return result;
  }
  bool StopRequested() override { return false; }
  EntryState Look(TextView name) override {
    looks.push_back(NowMs());
    EntryState state;
    const std::optional<FakeFileSystem::Entry> entry = fs_.At(Text(name));
    if (!entry) return state;
    state.exists = true;
    state.isDirectory = entry->kind == FakeFileSystem::Kind::Directory;
    const std::int64_t ms = changedMs.count(Text(name)) ? changedMs.at(Text(name)) : 0;
    state.changed = {ms / 1000, static_cast<std::int32_t>(ms % 1000 * 1000000)};
    return state;
  }
  Hold HoldAgainstWriters(TextView name) override {
    const auto hold = holds.find(Text(name));
    return hold != holds.end() ? hold->second : Hold::Held;
  }
  void Release() override {}
  Text GoneReason() override { return {}; }

 private:
  FakeFileSystem& fs_;
  FakeClock& clock_;
};

// Writes each line with the moment it was written.
class TimedOutput final : public LineSink {
 public:
  explicit TimedOutput(const ScriptedWatch& watch) : watch_(watch) {}
  std::vector<std::pair<std::int64_t, Text>> lines;
  void Line(const Text& line) override { lines.emplace_back(watch_.NowMs() - kStartMs, line); }

  /// When each file line was written, relative to the start.
  std::map<Text, std::int64_t> FileLines() const {
    std::map<Text, std::int64_t> files;
    for (const auto& [at, line] : lines) {
      if (line.rfind(QARN_T("file: "), 0) == 0) files[line] = at;
    }
    return files;
  }
  int Runs() const {
    int runs = 0;
    for (const auto& line : lines) runs += line.second.rfind(QARN_T("Processing"), 0) == 0;
    return runs;
  }

 private:
  const ScriptedWatch& watch_;
};

struct Fixture {
  FakeFileSystem fs{QARN_T("/in")};
  FakeClock clock;
  DateSettings dates;
  ScriptedWatch watch{fs, clock};
  TimedOutput out{watch};
  WatchTimes times;  // settle 5 s, quiet 1 s, gather 5 s

  Fixture() { watch.SetNowMs(kStartMs); }

  // A file that arrives at `atMs` (relative to the start).
  void Arrive(const Text& name, std::int64_t atMs, std::int64_t modifiedMs = kStartMs) {
    WaitResult changed;
    changed.end = WaitEnd::Changed;
    changed.names = {name};
    watch.steps.push_back(
        {kStartMs + atMs,
         [this, name, atMs, modifiedMs] {
           fs.Add(
               name,
               {FakeFileSystem::Kind::File, {modifiedMs / 1000, 0}, {modifiedMs / 1000, 0}, name});
           watch.changedMs[name] = kStartMs + atMs;
         },
         changed});
  }

  void Run(std::int32_t olderThan = 0) {
    const OrderRequest request{QARN_T("/in"), QARN_T("*.*"), SortType::Extension, olderThan};
    const RunEnvironment env{fs, clock, dates, Wording::Console};
    WatchAndOrder(request, times, env, out, watch);
  }
};

Text Moved(const Text& name, const Text& key) {
  return QARN_T("file: ") + name + QARN_T(" moved to: /in") + kSeparator + key + kSeparator;
}

TEST(WatchAndOrder, AFileMovesOnceItHasSettledAndAStopEndsTheWatch) {
  Fixture f;
  f.fs.Add(QARN_T("old.txt"), {FakeFileSystem::Kind::File, {}, {}, QARN_T("o")});
  f.Arrive(QARN_T("new.pdf"), 2000);
  f.Run();
  // The first run at once; the new file 5 s after its change.
  EXPECT_EQ(f.out.FileLines(), (std::map<Text, std::int64_t>{
                                   {Moved(QARN_T("old.txt"), QARN_T("txt")), 0},
                                   {Moved(QARN_T("new.pdf"), QARN_T("pdf")), 7000},
                               }));
  EXPECT_EQ(f.out.Runs(), 2);
  // Then nothing to wait for: a wait without a timer.
  EXPECT_EQ(f.watch.waits.back(), -1);
}

TEST(WatchAndOrder, FilesArrivingInABurstGoInOneRun) {
  // Also after a change that named no file (the folder's own times), which
  // must not leave the next burst ungathered.
  for (const bool folderChangedBefore : {false, true}) {
    Fixture f;
    if (folderChangedBefore) {
      WaitResult folderItself;
      folderItself.end = WaitEnd::Changed;
      f.watch.steps.push_back({kStartMs + 500, nullptr, folderItself});
    }
    // One file every 100 ms for 3 s: no run before the folder is quiet.
    for (int i = 0; i < 30; ++i) {
      f.Arrive(AsciiText("f" + std::to_string(i) + ".jpg"), 10000 + i * 100);
    }
    f.Run();
    EXPECT_EQ(f.out.FileLines().size(), 30u);
    // The first run, and one more once the last file settled: the earlier
    // ones wait for the later.
    EXPECT_EQ(f.out.Runs(), 2) << folderChangedBefore;
    for (const auto& [line, at] : f.out.FileLines()) EXPECT_EQ(at, 17900) << line;
    // No file is looked at while they still arrive, nor before the folder
    // has been quiet for a second.
    for (const std::int64_t at : f.watch.looks) {
      EXPECT_FALSE(at > kStartMs && at < kStartMs + 13900) << at - kStartMs;
    }
  }
}

TEST(WatchAndOrder, AFileLeftToAWriterIsAskedAboutAgainEachSettleTimeWithoutARun) {
  struct Case {
    const char* what;
    Hold whileOpen;      // what holding it tells until its writer closes it
    bool closeReported;  // by an event in the folder
    std::int64_t movedAtMs;
    int runs;
  };
  const Case cases[] = {
      // The close counts as a change, after which the file must stay
      // unchanged for the settle time.
      {"open for writing, its close reported", Hold::OpenForWriting, true, 23000, 3},
      // A writer through a hard link from elsewhere, or on Windows: the file
      // moves at the first asking after its close.
      {"open for writing, its close unreported", Hold::OpenForWriting, false, 20000, 3},
      {"writers unknown, its close unreported", Hold::Unknown, false, 20000, 3},
      {"writers unknown, its close reported", Hold::Unknown, true, 23000, 3},
      // Not held, but no writer found: it moves as a held file does.
      {"no writer seen", Hold::NoWriterSeen, false, 5000, 2},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.Arrive(QARN_T("download.iso"), 0);
    f.watch.holds[QARN_T("download.iso")] = c.whileOpen;
    f.watch.changedMs[QARN_T("download.iso")] = kStartMs - 60000;
    // Its writer closes it 18 s later, without writing (so no change time).
    WaitResult closed;
    if (c.closeReported) {
      closed.end = WaitEnd::Changed;
      closed.names = {QARN_T("download.iso")};
    }
    f.watch.steps.push_back({kStartMs + 18000, [&f] { f.watch.holds.clear(); }, closed});
    f.Run();
    const auto files = f.out.FileLines();
    EXPECT_EQ(files.size(), 1u) << c.what;
    if (files.size() == 1) {
      EXPECT_EQ(files.begin()->second, c.movedAtMs) << c.what;
    }
    // The first run, the one 5 s after it arrived that left it, and the one
    // that moved it; the askings in between, every 5 s, write nothing.
    EXPECT_EQ(f.out.Runs(), c.runs) << c.what;
  }
}

TEST(WatchAndOrder, AFileTooYoungMovesWhenItComesOfAgeWithoutAnotherChange) {
  Fixture f;
  // Modified one day ago less 10 s, changed long ago: it comes of age 10 s on.
  const std::int64_t modified = kStartMs - kDayMs + 10000;
  f.fs.Add(QARN_T("scan.pdf"),
           {FakeFileSystem::Kind::File, {modified / 1000, 0}, {modified / 1000, 0}, QARN_T("s")});
  f.watch.changedMs[QARN_T("scan.pdf")] = kStartMs - 3600000;
  f.Run(1);
  const auto files = f.out.FileLines();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_GE(files.begin()->second, 10000);
  EXPECT_LE(files.begin()->second, 10100);
  EXPECT_EQ(f.out.Runs(), 2);
}

TEST(WatchAndOrder, TheFolderGoingAwayEndsTheWatchWithAnError) {
  Fixture f;
  WaitResult gone;
  gone.end = WaitEnd::FolderGone;
  gone.reason = QARN_T("the folder was removed");
  f.watch.steps.push_back({kStartMs + 1000, nullptr, gone});
  try {
    f.Run();
    ADD_FAILURE() << "the watch went on";
  } catch (const RunError& error) {
    EXPECT_EQ(error.message(), QARN_T("Stopped watching /in"));
    EXPECT_EQ(error.detail(), QARN_T("the folder was removed"));
  }
}

TEST(WatchAndOrder, ChangesLostToAFullQueueStillBringARun) {
  Fixture f;
  WaitResult lost;
  lost.end = WaitEnd::Changed;
  lost.lostTrack = true;
  f.watch.steps.push_back(
      {kStartMs + 1000,
       [&f] {
         f.fs.Add(QARN_T("a.txt"), {FakeFileSystem::Kind::File, {}, {}, QARN_T("a")});
         f.watch.changedMs[QARN_T("a.txt")] = kStartMs;
       },
       lost});
  f.Run();
  EXPECT_EQ(f.out.FileLines().count(Moved(QARN_T("a.txt"), QARN_T("txt"))), 1u);
}

}  // namespace
}  // namespace qarn
