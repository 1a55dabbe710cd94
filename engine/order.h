// The ordering run: one pass over a folder that moves each qualifying file
// into the subfolder its key names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "date_settings.h"
#include "file_system.h"
#include "journal.h"
#include "sort_type.h"
#include "taken_date.h"
#include "text.h"

namespace qarn {

struct OrderRequest {
  Text FolderPath;  // used exactly as given: never normalised, no separator added or removed
  Text FilesMask;
  qarn::SortType SortType = qarn::SortType::None;
  std::int32_t OlderThan = 0;  // whole days; 0 lets every file pass
};

/// Which program's start-line wording a run uses.
enum class Wording { Console, Window };

/// The start of a run: what it orders, and the wording of the program that
/// started it.
struct RunStart {
  qarn::SortType sortType;
  TextView mask;
  Wording wording;
};

/// What was done with a file: moved by a run, foretold by a preview, or
/// moved back out of its subfolder by an undo.
enum class Action { Move, Preview, MoveBack };

/// One file whose move was tried. The views are valid during the call only.
struct FileOutcome {
  TextView folder;          // the request's FolderPath
  TextView name;            // the file's name in it
  TextView key;             // the subfolder it was to go to; empty names the folder itself
  const OpResult& outcome;  // ok when the file moved; else why not, in the system's words
  Action action = Action::Move;
};

/// A line of a run's journal that an undo could not read. The views are
/// valid during the call only.
struct UnreadJournalLine {
  TextView journal;      // the journal's path
  std::size_t line = 0;  // counting from 1
  TextView reason;
};

/// Takes the events of a run as they happen; each front end writes its own
/// text from them (progress_lines.h has the texts both programs show).
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;

  virtual void Started(const RunStart& start) = 0;
  /// After the move of a file was tried, whatever its outcome.
  virtual void Tried(const FileOutcome& file) = 0;
  /// The run went through the whole listing; not sent when an error ended it.
  virtual void Finished() = 0;

  /// How many of the listed entries the run has handled so far, out of
  /// `total`: called before each entry and once more after the last, so a
  /// front end can show a progress indicator. Sinks that need no count
  /// ignore it.
  virtual void Progress(std::size_t /*handled*/, std::size_t /*total*/) {}

  /// An undo could not read a line of the run's journal: it takes back what
  /// it could read, and leaves the run to be taken back again.
  virtual void NotRead(const UnreadJournalLine& /*line*/) {}
};

/// Narrows a run down to some of its files, and lets it be stopped between
/// files: the watch mode moves only files that have stopped changing, and
/// learns when a file too young for the age limit comes of age.
class RunFilter {
 public:
  virtual ~RunFilter() = default;

  /// Asked right before the move of `name` is tried (its age, if any,
  /// passed); false leaves the file where it is, without a line.
  virtual bool Consider(TextView name) = 0;
  /// The age limit passed over `name`; it comes of age at `comesOfAge`.
  virtual void TooYoung(TextView /*name*/, UnixTime /*comesOfAge*/) {}
  /// Asked before each file: true ends the run there, after the file in
  /// hand, without "Finished !".
  virtual bool StopRequested() { return false; }
};

/// Ends a run early from outside it: a window's Cancel. Unlike a filter, it
/// leaves the run's moves going as fast as they would without it.
class RunStop {
 public:
  virtual ~RunStop() = default;
  /// Asked before each file: true ends the run there, without "Finished !",
  /// once the moves it has written down in its journal are made (a few
  /// hundred at most, so that the journal tells exactly what was moved).
  virtual bool StopRequested() = 0;
};

/// What a run works with besides its request.
struct RunEnvironment {
  FileSystem& fileSystem;
  Clock& clock;
  const DateSettings& dateSettings;
  Wording wording;
  /// Where a run writes down its moves before making them; none: no journal.
  JournalStore* journal = nullptr;
  /// Tells what the run would do, and changes nothing: no subfolder is
  /// created, no file moved, no journal written.
  bool preview = false;
  /// Narrows the run down; none: every file the request names.
  RunFilter* filter = nullptr;
  /// Lets the run be ended early; none: it goes through the listing.
  RunStop* stop = nullptr;
  /// How many moves the run keeps under way at once whatever the folder's
  /// file system (1: one at a time, as on a local disk); 0: as many as the
  /// file system calls for (Folder::MovesInFlight).
  std::size_t movesInFlight = 0;
  /// Reads the dates pictures and videos were taken, for the sort types
  /// that use them; none: the system's reader (SystemTakenDateReader).
  TakenDateReader* takenDates = nullptr;
};

/// What a completed run did: files it tried to move, and of those the ones
/// that did not move.
struct RunSummary {
  int tried = 0;
  int notMoved = 0;
  int moved = 0;
  /// An undo's: the lines of the journal it could not read.
  int notRead = 0;
  /// The files the age limit passed over.
  int tooRecent = 0;
  /// The filter or the stop asked the run to stop before the end of the
  /// listing.
  bool stopped = false;
};

/// Orders the folder by request.SortType (which must not be None).
/// Throws RunError when a file's time cannot be read, or the journal cannot
/// be written; moves made before stay.
RunSummary OrderFolder(const OrderRequest& request, ProgressSink& sink, const RunEnvironment& env);

}  // namespace qarn
