// What keeps both windows' folder lists up to date with their folder on disk
// (files that arrive in a Downloads folder, files another program removes):
// the engine's folder watch on a thread of its own, its changes gathered
// with the watch mode's times, so that a burst of thousands brings one
// reading. The view marshals the call to its own thread and reads the
// folder afresh there.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "file_system.h"
#include "folder_watch.h"
#include "manual_stop.h"
#include "text.h"
#include "watch.h"

namespace qarn::gui {

/// Waits on `watch` and calls `changed` once per burst of changes: once the
/// folder has been quiet for `times.quietMs`, or `times.gatherMs` after the
/// burst's first change at the latest, and at once when the folder goes.
/// Returns when a stop is requested or the folder has gone.
void GatherChanges(FolderWatch& watch, const WatchTimes& times, Clock& clock,
                   const std::function<void()>& changed);

class FolderChanges {
 public:
  /// Called on the watching thread, or on the caller's when resuming; the
  /// view brings it to its own thread. May come until the destructor
  /// returns, never after.
  using Changed = std::function<void()>;
  /// How a folder is watched: the engine's WatchFolder, or a test's script.
  using OpenWatch = std::function<std::unique_ptr<FolderWatch>(const Text& folder, StopSource& stop,
                                                               OpResult& error)>;

  explicit FolderChanges(Changed changed, OpenWatch open = DefaultOpen(),
                         Clock& clock = SystemClock(), WatchTimes times = {});
  /// Stops the watch and waits for its thread to end.
  ~FolderChanges();
  FolderChanges(const FolderChanges&) = delete;
  FolderChanges& operator=(const FolderChanges&) = delete;

  /// Follows `folder` in place of the folder followed before; none when
  /// empty. The watch is open when this returns, so that nothing that
  /// arrives after it goes unseen: a view starts it before reading.
  void Watch(const Text& folder);

  /// While paused nothing is watched, so that a run of the window's own
  /// costs nothing here; on resuming, one change is reported, as the folder
  /// may have changed meanwhile.
  void SetPaused(bool paused);

  /// The engine's watch, told of every change a list shows.
  static OpenWatch DefaultOpen();

 private:
  void Start();
  void Stop();

  Changed changed_;
  OpenWatch open_;
  Clock& clock_;
  WatchTimes times_;
  Text folder_;
  bool paused_ = false;
  std::unique_ptr<ManualStop> stop_;
  std::unique_ptr<FolderWatch> watch_;
  std::thread thread_;
};

}  // namespace qarn::gui
