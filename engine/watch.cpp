#include "watch.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

#include "run_error.h"

namespace qarn {

namespace {

std::int64_t Ms(UnixTime t) { return t.seconds * 1000 + t.nanoseconds / 1000000; }

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min();

// A file that changed or was left for later, and when it may move.
struct Waiting {
  std::int64_t lastEventMs = kNever;
  // Unknown until the file is looked at, after the folder went quiet.
  std::optional<std::int64_t> readyMs;
  // Left to a writer (or to one that could not be ruled out): when to ask
  // again whether it is still written. A close reported in the folder comes
  // sooner; a writer through a hard link elsewhere, or on Windows, closes
  // without a report.
  std::optional<std::int64_t> writersAgainMs;
};

using WaitingFiles = std::map<Text, Waiting, std::less<>>;

class Watcher final : public RunFilter, public ProgressSink {
 public:
  Watcher(const OrderRequest& request, const WatchTimes& times, const RunEnvironment& env,
          ProgressSink& sink, FolderWatch& watch)
      : request_(request), times_(times), env_(env), sink_(sink), watch_(watch) {
    env_.filter = this;
  }

  void Run() {
    if (OrderOnce()) return;
    for (;;) {
      if (watch_.StopRequested()) return;
      const std::int64_t now = NowMs();
      const std::optional<std::int64_t> due = NextRunMs(now);
      if (due && *due <= now) {
        if (OrderOnce()) return;
        continue;
      }
      const WaitResult waited = watch_.Wait(due ? *due - now : -1);
      switch (waited.end) {
        case WaitEnd::Stop:
          return;
        case WaitEnd::FolderGone:
          throw RunError(QARN_T("Stopped watching ") + request_.FolderPath, waited.reason);
        case WaitEnd::Changed:
          Record(waited);
          break;
        case WaitEnd::TimedOut:
          break;
      }
    }
  }

 private:
  // RunFilter: a file moves only when no one has it open for writing and
  // it has not changed for the settle time. The file stays held against
  // writers from this check until its move was tried (Tried below): no
  // program opens it for writing meanwhile (on Linux such an open waits
  // for the move, on Windows it fails).
  bool Consider(TextView name) override {
    watch_.Release();
    const auto known = waiting_.find(name);
    const std::int64_t lastEvent = known != waiting_.end() ? known->second.lastEventMs : kNever;
    const std::int64_t now = NowMs();
    if (Written(name)) {
      deferred_.insert_or_assign(Text(name),
                                 Waiting{lastEvent, std::nullopt, now + times_.settleMs});
      return false;
    }
    const EntryState state = watch_.Look(name);
    if (!state.exists || state.isDirectory) {
      // Gone since the listing (a download renamed to its final name, say):
      // nothing to report; its new name is a change of its own.
      watch_.Release();
      return false;
    }
    const std::int64_t ready = ReadyMs(state, lastEvent, now);
    if (ready > now) {
      watch_.Release();
      deferred_.insert_or_assign(Text(name), Waiting{lastEvent, ready, false});
      return false;
    }
    return true;
  }

  void TooYoung(TextView /*name*/, UnixTime comesOfAge) override {
    const std::int64_t at = Ms(comesOfAge);
    if (!birthdayMs_ || at < *birthdayMs_) birthdayMs_ = at;
  }

  bool StopRequested() override { return watch_.StopRequested(); }

  // ProgressSink: the run's events go to the watch's own sink unchanged.
  void Started(const RunStart& start) override { sink_.Started(start); }
  void Tried(const FileOutcome& file) override {
    watch_.Release();
    sink_.Tried(file);
  }
  void Finished() override { sink_.Finished(); }
  void Progress(std::size_t handled, std::size_t total) override { sink_.Progress(handled, total); }

  std::int64_t NowMs() { return Ms(env_.clock.Now()); }

  // Open for writing, or not known not to be: a file that cannot be told
  // waits as one being written. Held against writers when false.
  bool Written(TextView name) {
    const Hold hold = watch_.HoldAgainstWriters(name);
    return hold == Hold::OpenForWriting || hold == Hold::Unknown;
  }

  std::int64_t ReadyMs(const EntryState& state, std::int64_t lastEvent, std::int64_t now) const {
    // A change time ahead of the clock (a network share's clock) counts as now.
    const std::int64_t changed = std::min(Ms(state.changed), now);
    return std::max(changed, lastEvent) + times_.settleMs;
  }

  // One run over the folder; true when it was stopped.
  bool OrderOnce() {
    deferred_.clear();
    birthdayMs_.reset();
    const RunSummary summary = OrderFolder(request_, *this, env_);
    watch_.Release();
    if (Text gone = watch_.GoneReason(); !gone.empty()) {
      throw RunError(QARN_T("Stopped watching ") + request_.FolderPath, gone);
    }
    // The run looked at every file: the ones it left for later are all
    // that wait now.
    waiting_ = std::move(deferred_);
    deferred_.clear();
    lostTrack_ = false;
    firstEventMs_.reset();
    lastEventMs_.reset();
    return summary.stopped;
  }

  void Record(const WaitResult& waited) {
    // A change of the folder itself (its times, say) names no file.
    if (waited.names.empty() && !waited.lostTrack) return;
    const std::int64_t now = NowMs();
    for (const Text& name : waited.names) waiting_[name] = Waiting{now, std::nullopt, std::nullopt};
    lostTrack_ = lostTrack_ || waited.lostTrack;
    if (!firstEventMs_) firstEventMs_ = now;
    lastEventMs_ = now;
  }

  // When the next run is due, if any run is; or, earlier, when files left to
  // their writers are to be asked about again (a run is due when the moment
  // returned is not later than now).
  std::optional<std::int64_t> NextRunMs(std::int64_t now) {
    std::int64_t gate = kNever;
    if (lastEventMs_) {
      // Changes still coming: look at nothing until they pause, so that a
      // burst of thousands of files costs a few runs.
      gate = std::min(*lastEventMs_ + times_.quietMs, *firstEventMs_ + times_.gatherMs);
      if (now < gate) return gate;
      // Every change so far is now among the waiting files (looked at
      // below); the next change starts a gathering of its own.
      firstEventMs_.reset();
      lastEventMs_.reset();
    }
    std::optional<std::int64_t> due;
    auto consider = [&due](std::int64_t at) {
      if (!due || at < *due) due = at;
    };
    if (lostTrack_) consider(now);
    // Files that arrived together settle together: the run waits for the
    // last of them, but no longer than gatherMs past the first.
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> last;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      Waiting& file = it->second;
      if (file.writersAgainMs && *file.writersAgainMs <= now) {
        // Asked outside a run: a run now would only write its lines.
        const bool written = Written(it->first);
        watch_.Release();
        if (written) {
          file.writersAgainMs = now + times_.settleMs;
        } else {
          file.writersAgainMs.reset();  // looked at below
        }
      }
      if (file.writersAgainMs) {
        consider(*file.writersAgainMs);
        ++it;
        continue;
      }
      if (!file.readyMs) {
        const EntryState state = watch_.Look(it->first);
        if (!state.exists || state.isDirectory) {
          it = waiting_.erase(it);
          continue;
        }
        file.readyMs = ReadyMs(state, file.lastEventMs, now);
      }
      first = std::min(first.value_or(*file.readyMs), *file.readyMs);
      last = std::max(last.value_or(*file.readyMs), *file.readyMs);
      ++it;
    }
    if (first) consider(std::min(*last, *first + times_.gatherMs));
    // A little past the moment, so that the run finds the file of age.
    if (birthdayMs_) consider(*birthdayMs_ + 20);
    if (due) return std::max(*due, gate);
    return due;
  }

  const OrderRequest& request_;
  const WatchTimes times_;
  RunEnvironment env_;
  ProgressSink& sink_;
  FolderWatch& watch_;

  WaitingFiles waiting_;   // between runs
  WaitingFiles deferred_;  // during a run: the files it left for later
  bool lostTrack_ = false;
  std::optional<std::int64_t> firstEventMs_;
  std::optional<std::int64_t> lastEventMs_;
  std::optional<std::int64_t> birthdayMs_;
};

}  // namespace

void WatchAndOrder(const OrderRequest& request, const WatchTimes& times, const RunEnvironment& env,
                   ProgressSink& sink, FolderWatch& watch) {
  Watcher watcher(request, times, env, sink, watch);
  watcher.Run();
}

}  // namespace qarn
