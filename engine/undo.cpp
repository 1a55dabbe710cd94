#include "undo.h"

#include <algorithm>

#include "run_error.h"

namespace qarn {

namespace {

bool SameTime(const UnixTime& a, const UnixTime& b) {
  return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

// Whether `now` is born when the entry written down was: a file system
// hands a freed file number to the next new entry (ext4 does at once), so
// the number alone may name a newcomer. The birth time survives renames and
// edits; where there is none, the size and the last-write time stand in,
// which a move leaves alone and an edit changes (the ctime a rename changes
// too), so an edited file then counts as another.
bool BornAlike(CreationKind kind, const UnixTime& creation, std::uint64_t size,
               const EntryInfo& now) {
  switch (kind) {
    case CreationKind::Unrecorded:
      return true;
    case CreationKind::Birth:
      return now.creationIsBirth && SameTime(creation, now.creation);
    case CreationKind::Modified:
      return !now.creationIsBirth && size == now.size && SameTime(creation, now.creation);
  }
  return false;
}

// Whether `now` is the file the run moved. Where the platform tells file
// numbers, they and the birth time decide: an edited file is still the same
// file. Elsewhere the creation time and the size stand in for them.
bool IsTheFileMoved(const JournalRun::Move& move, const EntryInfo& now) {
  if (!now.creationKnown || now.isDirectory) return false;
  if (move.identity.file != 0 && now.identity.file != 0) {
    return move.identity == now.identity &&
           (!move.creationKnown || BornAlike(move.creationKind, move.creation, move.size, now));
  }
  if (move.size != now.size || !move.creationKnown) return false;
  return SameTime(move.creation, now.creation);
}

// Whether `now` (with its generation) is the subfolder the run created, as
// far as what was written down tells: journals of earlier versions tell
// nothing, and a folder's last-write time changes with what it holds, so
// only its number, its birth time and its generation count. Where none is
// known, the folder counts as the run's, as before.
bool IsTheFolderMade(const JournalRun::Created& made, const EntryInfo& now,
                     std::optional<std::uint64_t> generation) {
  const bool byNumber = made.known && made.identity.file != 0;
  const bool byBirth = made.known && made.creationKind == CreationKind::Birth;
  if (!byNumber && !byBirth) return true;
  if (!now.creationKnown || !now.isDirectory) return false;
  if (byNumber && made.identity != now.identity) return false;
  if (made.generation && made.generation != generation) return false;
  return !byBirth || (now.creationIsBirth && SameTime(made.creation, now.creation));
}

bool IsTheFolderMade(Folder& folder, const JournalRun::Created& made) {
  return IsTheFolderMade(made, folder.ExamineSubfolder(made.key),
                         made.generation ? folder.DirectoryGeneration(made.key) : std::nullopt);
}

// Removes the subfolder `key` the run created if it is empty and still the
// one it created; anything else is left as it is.
void RemoveIfMade(Folder& folder, const JournalRun& run, const Text& key) {
  for (const JournalRun::Created& made : run.created) {
    if (made.key != key) continue;
    if (IsTheFolderMade(folder, made)) folder.RemoveEmptyDirectory(key);
    return;
  }
}

}  // namespace

Text GoneReason() { return QARN_T("no longer in its subfolder"); }
Text ReplacedReason() { return QARN_T("another file has taken its place in its subfolder"); }

std::optional<RunSummary> UndoLastRun(const Text& folderPath, ProgressSink& sink,
                                      FileSystem& fileSystem, JournalStore& journals,
                                      RunStop* stop) {
  std::optional<JournalRun> run = LatestRun(journals, RunFolderOf(fileSystem, folderPath));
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
    if (stop != nullptr && stop->StopRequested()) {
      summary.stopped = true;
      break;
    }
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
      RemoveIfMade(*folder, *run, move.name);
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
  // An undo ended early is finished by the next one; the subfolders that
  // still hold its files stay until then.
  if (summary.stopped) return summary;
  sink.Progress(total, total);
  // Emptied subfolders of the run's own go; one that holds anything stays.
  for (auto made = run->created.rbegin(); made != run->created.rend(); ++made) {
    if (IsTheFolderMade(*folder, *made)) {
      folder->RemoveEmptyDirectory(made->key);
    }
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
