// What the watch mode needs of the platform: the folder's change
// notifications, a stop request handed in by the program that watches, and
// what the settle test reads of a file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "date_time.h"
#include "file_system.h"
#include "native_wait.h"
#include "text.h"

namespace qarn {

/// What ends a watch from outside it: the console's Ctrl+C and termination
/// request, or a window's own (another folder chosen, the window closed).
/// A wait of the watch wakes at once when a stop is requested, without
/// polling for it.
class StopSource {
 public:
  virtual ~StopSource() = default;
  /// True once a stop was requested; safe to ask often.
  virtual bool StopRequested() = 0;
  /// Readable (a descriptor) or signalled (a handle) once a stop was
  /// requested, and from then on; owned by the source, which outlives the
  /// watches it stops.
  virtual WaitHandle Handle() = 0;
};

/// Why a wait ended.
enum class WaitEnd { Changed, TimedOut, Stop, FolderGone };

struct WaitResult {
  WaitEnd end = WaitEnd::TimedOut;
  /// Changed: entries that were created, written, closed after writing,
  /// renamed into the folder or given other times. A name may repeat.
  std::vector<Text> names;
  /// Changed: more changes came than the system could queue, so any file
  /// may have changed.
  bool lostTrack = false;
  /// FolderGone: what happened to the folder ("removed", "moved", ...).
  Text reason;
};

/// One entry as the settle test sees it; links are not followed.
struct EntryState {
  bool exists = false;
  bool isDirectory = false;
  /// The last change of the entry: its contents, size, name or times.
  UnixTime changed;
};

/// Whether a file could be held against writers.
enum class Hold {
  Held,            // no one has it open for writing, and no one can open it so until Release
  OpenForWriting,  // another program has it open for writing
  NoWriterSeen,    // not held: not a regular file (a link...), or one that cannot be held
                   // and for whose writers only the programs the system shows were searched
  Unknown,         // the platform cannot tell whether a program writes it
};

class FolderWatch {
 public:
  virtual ~FolderWatch() = default;

  /// Waits until the folder reports changes, a stop is requested, the folder
  /// goes, or `timeoutMs` milliseconds pass (-1: no limit). Costs nothing
  /// while it waits.
  virtual WaitResult Wait(std::int64_t timeoutMs) = 0;

  /// True once a stop was requested; safe to ask often.
  virtual bool StopRequested() = 0;

  /// The entry `name` of the folder.
  virtual EntryState Look(TextView name) = 0;

  /// Tries to hold the file `name` so that no program can open it for
  /// writing until Release; at most one file is held at a time.
  virtual Hold HoldAgainstWriters(TextView name) = 0;
  virtual void Release() = 0;

  /// Empty while the folder watched is still there; else what became of it.
  /// Asked after each run: a folder removed while a run had it open may go
  /// unreported.
  virtual Text GoneReason() = 0;
};

/// What a watch reports as a change.
enum class WatchFor {
  /// What a run cares about: entries that arrive or are written.
  Arrivals,
  /// Also entries that leave (removed, or renamed away) and subfolders made:
  /// what a list of the folder shows.
  AnyChange,
};

/// Starts watching the folder at `path` (as given) until `stop` asks for a
/// stop; `stop` must outlive the watch. Nullptr when the folder cannot be
/// watched, and `error` says why.
std::unique_ptr<FolderWatch> WatchFolder(const Text& path, StopSource& stop, OpResult& error,
                                         WatchFor what = WatchFor::Arrivals);

}  // namespace qarn
