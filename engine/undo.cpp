#include "undo.h"

#include <algorithm>

#include "run_error.h"

namespace qarn {

namespace {

// Whether `now` is the file the run moved. Where the platform tells file
// numbers, they decide: an edited file is still the same file. Elsewhere
// the creation time and the size stand in for them.
bool IsTheFileMoved(const JournalRun::Move& move, const EntryInfo& now) {
  if (!now.creationKnown || now.isDirectory) return false;
  if (move.identity.file != 0 && now.identity.file != 0) return move.identity == now.identity;
  if (move.size != now.size || !move.creationKnown) return false;
  return move.creation.seconds == now.creation.seconds &&
         move.creation.nanoseconds == now.creation.nanoseconds;
}

}  // namespace

Text GoneReason() { return QARN_T("no longer in its subfolder"); }
Text ReplacedReason() { return QARN_T("another file has taken its place in its subfolder"); }

std::optional<RunSummary> UndoLastRun(const Text& folderPath, ProgressSink& sink,
                                      FileSystem& fileSystem, JournalStore& journals) {
  const std::optional<FileIdentity> identity = LastingIdentityOf(fileSystem, folderPath);
  std::optional<JournalRun> run = LatestRun(journals, folderPath, identity);
  if (!run) return std::nullopt;
  // It may be this folder's newest run: none before it is taken back.
  if (!run->unreadable.empty()) {
    throw RunError(QARN_T("Can't read the journal ") + JournalPath(journals, *run),
                   run->unreadable);
  }

  OpResult opened;
  std::unique_ptr<Folder> folder = fileSystem.OpenFolder(folderPath, opened);
  if (!folder) throw RunError(QARN_T("Can't read folder ") + folderPath, opened.message);

  RunSummary summary;
  const std::size_t total = run->moves.size();
  const OpResult gone{Status::NotFound, GoneReason()};
  const OpResult replaced{Status::Other, ReplacedReason()};
  Text from;
  // Last move first: a name that a later move freed, or a subfolder that a
  // later move needed, is back to what it was before an earlier file needs it.
  for (std::size_t done = 0; done < total; ++done) {
    sink.Progress(done, total);
    const JournalRun::Move& move = run->moves[total - 1 - done];
    from.assign(move.key).append(1, kSeparator).append(move.name);
    const EntryInfo atTarget = folder->Examine(from);
    OpResult result;
    if (!IsTheFileMoved(move, atTarget)) {
      // Still at its old name: the run was ended before moving it, its move
      // failed, or an undo ended early had moved it back already.
      if (IsTheFileMoved(move, folder->Examine(move.name))) continue;
      result = atTarget.creationKnown ? replaced : gone;
    } else {
      // A subfolder the run created under the file's old name holds nothing
      // once the files after it have gone back.
      if (std::find(run->created.begin(), run->created.end(), move.name) != run->created.end()) {
        folder->RemoveEmptyDirectory(move.name);
      }
      result = folder->Move(from, move.name);
    }
    ++summary.tried;
    if (result.ok()) {
      ++summary.moved;
    } else {
      ++summary.notMoved;
    }
    sink.Tried({folderPath, move.name, move.key, result, Action::MoveBack});
  }
  sink.Progress(total, total);
  // Emptied subfolders of the run's own go; one that holds anything stays.
  for (auto key = run->created.rbegin(); key != run->created.rend(); ++key) {
    folder->RemoveEmptyDirectory(*key);
  }
  if (!run->unread.empty()) {
    // The run stays the newest not taken back: each undo says so again, and
    // takes back no run before it.
    const Text path = JournalPath(journals, *run);
    for (const UnreadLine& line : run->unread) {
      ++summary.notRead;
      sink.NotRead({path, line.line, line.reason});
    }
  } else {
    const OpResult marked = MarkUndone(journals, *run);
    if (!marked.ok()) {
      throw RunError(QARN_T("Can't mark the run as taken back in ") + journals.Location(),
                     marked.message);
    }
  }
  sink.Finished();
  return summary;
}

}  // namespace qarn
