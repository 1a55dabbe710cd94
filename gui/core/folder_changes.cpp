/*
 * Runs a blocking folder watch on a thread of its own and turns each burst of reports into one
 * call of a callback. Watch and SetPaused decide on the caller's thread whether a watch runs.
 * Start opens it and launches the gathering loop; Stop ends the loop before the watch goes.
 */
#include "folder_changes.h"

#include <algorithm>
#include <utility>

namespace qarn::gui {
namespace {

std::int64_t NowMs(Clock& clock) {
  const UnixTime now = clock.Now();
  return now.seconds * 1000 + now.nanoseconds / 1000000;
}

}  // namespace

void GatherChanges(FolderWatch& watch, const WatchTimes& times, Clock& clock,
                   const std::function<void()>& changed) {
  for (;;) {
    WaitResult waited = watch.Wait(-1);
    if (waited.end == WaitEnd::Stop) return;
    if (waited.end == WaitEnd::FolderGone) {
      changed();
      return;
    }
    if (waited.end != WaitEnd::Changed) continue;  // woken for nothing
    const std::int64_t first = NowMs(clock);
    std::int64_t last = first;
    for (;;) {
      const std::int64_t now = NowMs(clock);
      // Each change moves the deadline, but the first one caps it: with times of 1000 and 5000,
      // changes at 100 and 900 give min(1900, 5100) = 1900.
      const std::int64_t due = std::min(last + times.quietMs, first + times.gatherMs);
      if (now >= due) break;
      waited = watch.Wait(due - now);
      if (waited.end == WaitEnd::Stop) return;
      if (waited.end == WaitEnd::FolderGone) break;
      if (waited.end == WaitEnd::Changed) last = NowMs(clock);
    }
    changed();
    if (waited.end == WaitEnd::FolderGone) return;
  }
}

FolderChanges::FolderChanges(Changed changed, OpenWatch open, Clock& clock, WatchTimes times)
    : changed_(std::move(changed)), open_(std::move(open)), clock_(clock), times_(times) {}

FolderChanges::~FolderChanges() { Stop(); }

FolderChanges::OpenWatch FolderChanges::DefaultOpen() {
  return [](const Text& folder, StopSource& stop, OpResult& error) {
    return WatchFolder(folder, stop, error, WatchFor::AnyChange);
  };
}

void FolderChanges::Watch(const Text& folder) {
  // Joins the old thread first, as assigning to a std::thread that is still joinable ends the
  // program.
  Stop();
  folder_ = folder;
  if (!paused_) Start();
}

void FolderChanges::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused_) {
    Stop();
    return;
  }
  Start();
  // Called after Start, so that a change made during the reading is caught by the new watch.
  if (!folder_.empty()) changed_();
}

void FolderChanges::Start() {
  if (folder_.empty()) return;
  OpResult error;
  stop_ = MakeManualStop(error);
  // A folder that cannot be watched (unreadable, gone, or the system's
  // watches used up) is still read when shown and on F5.
  if (stop_) watch_ = open_(folder_, *stop_, error);
  if (!watch_) return;
  thread_ = std::thread([this] { GatherChanges(*watch_, times_, clock_, changed_); });
}

void FolderChanges::Stop() {
  if (thread_.joinable()) {
    stop_->RequestStop();
    // The loop uses `*watch_`, so it must have ended before the reset. The watch was opened with
    // `*stop_` and so goes before it.
    thread_.join();
  }
  watch_.reset();
  stop_.reset();
}

}  // namespace qarn::gui
