#include "folder_changes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "fake_file_system.h"
#include "scratch_folder.h"

namespace qarn::gui {
namespace {

// 2024-06-15 12:00:00 UTC, in milliseconds.
constexpr std::int64_t kStartMs = 1718452800000;

// A folder whose changes come at set moments of a clock that the waits
// themselves move on: no test waits in real time.
class ScriptedWatch final : public FolderWatch {
 public:
  struct Step {
    std::int64_t atMs;  // from the start
    WaitEnd end;
  };

  ScriptedWatch(FakeClock& clock, std::deque<Step> steps)
      : clock_(clock), steps_(std::move(steps)) {
    SetNowMs(kStartMs);
  }

  std::int64_t NowMs() const {
    return clock_.now.seconds * 1000 + clock_.now.nanoseconds / 1000000 - kStartMs;
  }

  WaitResult Wait(std::int64_t timeoutMs) override {
    WaitResult result;
    if (steps_.empty()) {
      // The script is over: a wait without end is the window's stop.
      if (timeoutMs < 0) {
        result.end = WaitEnd::Stop;
        return result;
      }
      SetNowMs(kStartMs + NowMs() + timeoutMs);
      return result;
    }
    const Step step = steps_.front();
    if (timeoutMs >= 0 && NowMs() + timeoutMs < step.atMs) {
      SetNowMs(kStartMs + NowMs() + timeoutMs);
      return result;
    }
    steps_.pop_front();
    SetNowMs(kStartMs + std::max(step.atMs, NowMs()));
    result.end = step.end;
    return result;
  }
  bool StopRequested() override { return false; }
  EntryState Look(TextView /*name*/) override { return {}; }
  Hold HoldAgainstWriters(TextView /*name*/) override { return Hold::Unknown; }
  void Release() override {}
  Text GoneReason() override { return {}; }

 private:
  void SetNowMs(std::int64_t ms) {
    clock_.now = {ms / 1000, static_cast<std::int32_t>(ms % 1000 * 1000000)};
  }

  FakeClock& clock_;
  std::deque<Step> steps_;
};

struct GatherCase {
  const char* what;
  std::deque<ScriptedWatch::Step> steps;
  std::vector<std::int64_t> reads;  // when the list is read again
};

TEST(GatherChanges, ReadsOncePerBurstWithTheWatchModesTimes) {
  constexpr WaitEnd kChanged = WaitEnd::Changed;
  const std::vector<GatherCase> cases = {
      {"one change: read once the folder has been quiet a second", {{100, kChanged}}, {1100}},
      {"a burst: read once, a second after its last change",
       {{100, kChanged}, {600, kChanged}, {1500, kChanged}},
       {2500}},
      {"changes that never stop: read five seconds after the first, and again after the rest",
       {{100, kChanged},
        {900, kChanged},
        {1700, kChanged},
        {2500, kChanged},
        {3300, kChanged},
        {4100, kChanged},
        {4900, kChanged},
        {5700, kChanged},
        {6500, kChanged}},
       {5100, 7500}},
      {"two bursts apart: read after each", {{100, kChanged}, {4000, kChanged}}, {1100, 5000}},
      {"a wake without news is no change",
       {{100, WaitEnd::TimedOut}, {300, kChanged}, {800, WaitEnd::TimedOut}},
       {1300}},
      {"the folder goes: read at once, and the watch ends",
       {{100, kChanged}, {400, WaitEnd::FolderGone}, {2000, kChanged}},
       {400}},
      {"gone without a change before", {{100, WaitEnd::FolderGone}}, {100}},
      {"stopped in a burst: nothing read, as the list shows another folder or a run",
       {{100, kChanged}, {300, WaitEnd::Stop}, {2000, kChanged}},
       {}},
  };
  for (const GatherCase& c : cases) {
    FakeClock clock;
    ScriptedWatch watch(clock, c.steps);
    std::vector<std::int64_t> reads;
    GatherChanges(watch, WatchTimes{}, clock, [&] { reads.push_back(watch.NowMs()); });
    EXPECT_EQ(reads, c.reads) << c.what;
  }
}

// The calls of a FolderChanges, as a view's thread would get them.
class Calls {
 public:
  FolderChanges::Changed Changed() {
    return [this] {
      {
        const std::lock_guard lock(mutex_);
        ++count_;
      }
      arrived_.notify_all();
    };
  }
  /// Waits until `count` calls came in all; the timeout is only against
  /// hanging.
  bool WaitFor(int count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return count_ >= count; });
  }
  int Count() {
    const std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  int count_ = 0;
};

// A watch that reports nothing until it is stopped.
class QuietWatch final : public FolderWatch {
 public:
  explicit QuietWatch(StopSource& stop) : stop_(stop) {}
  WaitResult Wait(std::int64_t /*timeoutMs*/) override {
    // Not a verdict: only how soon the stop is seen.
    while (!stop_.StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    WaitResult result;
    result.end = WaitEnd::Stop;
    return result;
  }
  bool StopRequested() override { return stop_.StopRequested(); }
  EntryState Look(TextView /*name*/) override { return {}; }
  Hold HoldAgainstWriters(TextView /*name*/) override { return Hold::Unknown; }
  void Release() override {}
  Text GoneReason() override { return {}; }

 private:
  StopSource& stop_;
};

TEST(FolderChanges, WatchesOneFolderAtATimeAndNothingWhilePaused) {
  std::vector<Text> opened;
  Calls calls;
  {
    FolderChanges changes(calls.Changed(), [&](const Text& folder, StopSource& stop, OpResult&) {
      opened.push_back(folder);
      return std::make_unique<QuietWatch>(stop);
    });
    changes.Watch(QARN_T("a"));
    changes.Watch(QARN_T("b"));  // stops the watch of a, or this would hang
    EXPECT_EQ(opened, (std::vector<Text>{QARN_T("a"), QARN_T("b")}));

    // A run of the window's own: nothing is watched, nothing read.
    changes.SetPaused(true);
    changes.SetPaused(true);
    EXPECT_EQ(calls.Count(), 0);
    changes.Watch(QARN_T("c"));
    EXPECT_EQ(opened.size(), 2u);
    // After it, c is watched, and read once.
    changes.SetPaused(false);
    EXPECT_EQ(opened.back(), QARN_T("c"));
    EXPECT_EQ(calls.Count(), 1);

    changes.Watch({});
    EXPECT_EQ(opened.size(), 3u);
  }
  EXPECT_EQ(calls.Count(), 1);
}

TEST(FolderChanges, AFolderThatCannotBeWatchedIsOnlyReadWhenAsked) {
  Calls calls;
  FolderChanges changes(calls.Changed(), [](const Text&, StopSource&, OpResult& error) {
    error = {Status::AccessDenied, Text(QARN_T("refused"))};
    return std::unique_ptr<FolderWatch>();
  });
  changes.Watch(QARN_T("locked"));
  changes.SetPaused(true);
  changes.SetPaused(false);
  EXPECT_EQ(calls.Count(), 1);
}

TEST(FolderChanges, FilesThatArriveOrLeaveARealFolderAreSeen) {
  testing::ScratchFolder folder;
  folder.Write("old.txt", "old");
  Calls calls;
  FolderChanges changes(calls.Changed());
  changes.Watch(folder.path().native());

  folder.Write("new.txt", "new");
  ASSERT_TRUE(calls.WaitFor(1)) << "an arrival went unseen";
  std::filesystem::remove(folder.path() / "old.txt");
  ASSERT_TRUE(calls.WaitFor(2)) << "a removal went unseen";
  std::filesystem::create_directory(folder.path() / "sub");
  ASSERT_TRUE(calls.WaitFor(3)) << "a new subfolder went unseen";
}

}  // namespace
}  // namespace qarn::gui
