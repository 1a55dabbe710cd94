// Taking a run back: each file the run moved goes back to its old name, if
// it is still the file the run moved and the old name is free; subfolders
// the run created go when they are empty. Nothing is ever replaced.
#pragma once

#include <optional>

#include "journal.h"
#include "order.h"

namespace qarn {

/// Takes back the newest run on `folderPath` that was not taken back, and
/// sends each file tried to `sink` (Action::MoveBack), each line of the
/// journal that could not be read (NotRead), then Finished. A run whose
/// journal was not all read is not marked as taken back. Nothing when there
/// is no such run: then nothing is touched. Throws RunError, touching
/// nothing, when the folder cannot be opened or a journal that may be the
/// newest run's cannot be read (its header or the file); and when the run
/// cannot be marked. An undo that was ended early is finished by the next
/// one: files already back are left out. `stop`, when given, is asked
/// before each file: an undo it ends is not marked as taken back, sends no
/// Finished, and returns with `stopped` set.
std::optional<RunSummary> UndoLastRun(const Text& folderPath, ProgressSink& sink,
                                      FileSystem& fileSystem, JournalStore& journals,
                                      RunStop* stop = nullptr);

/// The reasons an undo gives for a file it leaves where it is.
Text GoneReason();
Text ReplacedReason();

}  // namespace qarn
