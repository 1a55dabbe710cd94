// The journal of runs: what a run is about to move is written down before it
// is moved, so that the run can be taken back, even after the program was
// killed in the middle of it.
//
// One file per run in the user's state folder. A run writes its moves down a
// batch at a time: the records of the next moves are collected, handed to the
// system in one write (after which they survive the program being killed),
// and only then are those moves made. Every kMovesPerSync moves a sync of the
// journal to the disk is begun. A file that was written down but never moved
// is still at its old name, and the undo recognises it there and leaves it
// alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "sort_type.h"
#include "text.h"

namespace qarn {

/// An open journal file, written at its end only.
class JournalFile {
 public:
  virtual ~JournalFile() = default;
  /// Hands `bytes` to the system: once this returns they survive the
  /// program's end, if not a power cut.
  virtual OpResult Write(std::string_view bytes) = 0;
  /// Makes what was written survive a power cut. A file may do so in the
  /// background: the call then waits only for the sync asked for before, and
  /// hands back that one's failure, so what a power cut may take is at most
  /// what was written since the sync before the last.
  virtual OpResult Sync() = 0;
  /// Waits for a sync still under way; its failure, if it failed.
  virtual OpResult Settle() { return {}; }
};

/// The folder that keeps the journals.
class JournalStore {
 public:
  virtual ~JournalStore() = default;
  /// The folder's path, for messages.
  virtual Text Location() = 0;
  /// Creates the journal `name`, and the folders above it as needed; never
  /// replaces a file.
  virtual std::unique_ptr<JournalFile> Create(const std::string& name, OpResult& error) = 0;
  /// The names of the files in the folder; empty when it does not exist.
  virtual std::vector<std::string> Names() = 0;
  /// Reads up to `limit` bytes from the start of the journal `name`.
  virtual OpResult Read(const std::string& name, std::size_t limit, std::string& bytes) = 0;
  /// Renames a journal, never replacing.
  virtual OpResult Rename(const std::string& from, const std::string& to) = 0;
  virtual OpResult Remove(const std::string& name) = 0;
  /// The current time in microseconds since 1970 and the process id, which
  /// name the journal of a run started now.
  virtual std::uint64_t NowMicroseconds() = 0;
  virtual std::uint64_t ProcessId() = 0;
};

/// The journals in the user's state folder `folder`, as the program found
/// it (user_state_folder.h); empty `folder`: the user has none, and no run
/// can be written down.
std::unique_ptr<JournalStore> SystemJournalStore(const Text& folder);

/// Every this many moves a sync of the journal to the disk is begun: a power
/// cut may lose the record of the moves since the sync before the last, at
/// most twice this many. A sync takes every move made so far with it on most
/// file systems, so the run does not wait for it, and the end of a run is not
/// synced.
inline constexpr std::size_t kMovesPerSync = 8192;

/// A run moving one file at a time writes its moves down this many at a
/// time, in one write, before making the first of them: a write for each
/// move would cost a run more than the moves' records themselves. After a
/// kill at most this many moves are written down and not made.
inline constexpr std::size_t kMovesPerBatch = 256;
static_assert(kMovesPerSync % kMovesPerBatch == 0, "a sync comes at the end of a batch");

/// How long journals are kept: a new run removes those older than this, and
/// all but the newest kMaxJournals.
inline constexpr std::uint64_t kJournalDays = 30;
inline constexpr std::size_t kMaxJournals = 100;

/// How a journal knows the folder of a run: by its identity where its file
/// system keeps lasting numbers, else by its absolute path; the path as given
/// names it in messages, and stands for it in journals written before the
/// absolute path was.
struct RunFolder {
  Text path;
  std::optional<FileIdentity> identity;
  std::optional<Text> absolutePath;
};
RunFolder RunFolderOf(FileSystem& fileSystem, const Text& path);

/// What a journal's creation time of an entry is: not written down
/// (journals of earlier versions), the birth time, or the last-write time
/// where the file system tells no birth time.
enum class CreationKind { Unrecorded, Birth, Modified };

/// The file of the journal as a run sees it. Nothing is written until the
/// first move: a run that moves nothing leaves no journal.
///
/// What is written down is collected and handed to the system by Commit();
/// a move must not be made before the Commit() after its WillMove().
class RunJournal {
 public:
  RunJournal(JournalStore& store, const RunFolder& folder, SortType sortType);
  RunJournal(const RunJournal&) = delete;
  RunJournal& operator=(const RunJournal&) = delete;
  ~RunJournal();

  /// Writes down a move the run is about to make: the file `name` with its
  /// status `info` into the subfolder `key`. Creates the journal file with
  /// the first move, and throws RunError, saying where and why, when it
  /// cannot. Returns the move's number in the journal, counting from 0.
  std::size_t WillMove(TextView name, const Text& key, const EntryInfo& info);
  /// Hands what was written down to the system; begins a sync every
  /// kMovesPerSync moves. Throws RunError, saying where and why, when the
  /// journal cannot be written: the moves written down since the last
  /// Commit() are then not to be made.
  void Commit();
  /// The move written down last was not made.
  void MoveFailed();
  /// The move numbered `move` was not made: moves written down after it
  /// (a batch, or moves under way at once) may be waiting.
  void MoveFailed(std::size_t move);
  /// Writes down, and commits, that the run is about to create the
  /// subfolder `key`, so that a run killed right after creating it leaves
  /// nothing behind.
  void WillCreateFolder(const Text& key);
  /// The subfolder written down last was not created, or was removed again
  /// (committed at once).
  void FolderNotCreated();
  /// The subfolder written down last was created, and is `info` now
  /// (committed at once): the undo removes it only while it is still that
  /// folder.
  void FolderCreated(const EntryInfo& info, std::optional<std::uint64_t> generation);
  /// The run has ended after moving `moved` files; a journal of no move is
  /// removed. Throws RunError when the journal cannot be completed.
  void Close(int moved);

 private:
  void Open();
  /// Room for `bytes` more at the end of what waits for the next Commit().
  char* Reserve(std::size_t bytes);
  void Append(std::string_view bytes);

  JournalStore& store_;
  std::string header_;
  std::string waiting_;          // written down, not yet handed to the system
  std::size_t waitingSize_ = 0;  // the part of waiting_ in use
  std::string name_;
  std::unique_ptr<JournalFile> file_;
  std::size_t unsynced_ = 0;
  std::size_t moves_ = 0;  // written down so far
};

/// A line of a journal that could not be read, and why.
struct UnreadLine {
  std::size_t line = 0;  // counting from 1
  Text reason;
};

/// One run as its journal tells it.
struct JournalRun {
  std::string name;  // the journal's file name
  Text folderPath;
  std::optional<FileIdentity> folder;
  std::optional<Text> absolutePath;  // nothing in journals of earlier versions
  SortType sortType = SortType::None;
  std::uint64_t startedMicroseconds = 0;
  struct Move {
    Text name;
    Text key;
    FileIdentity identity;  // file 0: unknown
    std::uint64_t size = 0;
    bool creationKnown = false;
    UnixTime creation;
    CreationKind creationKind = CreationKind::Unrecorded;
  };
  struct Created {
    Text key;
    /// The folder as it was right after the run created it; nothing in
    /// journals of earlier versions, or when the run was ended before it
    /// could tell.
    bool known = false;
    FileIdentity identity;  // file 0: unknown
    UnixTime creation;
    CreationKind creationKind = CreationKind::Unrecorded;
    std::optional<std::uint64_t> generation;
  };
  std::vector<Move> moves;       // in the order the run made them
  std::vector<Created> created;  // subfolders the run created, in order
  /// Why the journal cannot be read at all (the file, or its header): then
  /// it tells neither its folder nor its moves, and only its name (its start
  /// time) is known. Empty when its header was read.
  Text unreadable;
  /// The lines after the header that could not be read, in order; the moves
  /// and subfolders they held are missing above. A last line cut off (by a
  /// kill or a power cut in the middle of a write) is no such line.
  std::vector<UnreadLine> unread;

  /// All of the journal was read.
  bool Whole() const { return unreadable.empty() && unread.empty(); }
};

/// The newest run on the folder (by identity where both are known, else by
/// its absolute path where both are known, else by its spelling) that was
/// not taken back; nothing when there is none. Runs are ordered by a number
/// each journal's name carries, one more than any journal in the store has,
/// so that a clock set back does not reorder them; journals of earlier
/// versions, which carry none, by their start time, before all others. A
/// journal that cannot be read may be that of this folder's newest run: when
/// one is newer than the run found, it is handed back instead (`unreadable`
/// set), and no run older than it is taken for the newest. A journal with
/// nothing written in it (the run was killed before its first write, which
/// comes before its first move) is no run.
/// With `movesToo` false, only the journal's header is read.
std::optional<JournalRun> LatestRun(JournalStore& store, const RunFolder& folder,
                                    bool movesToo = true);

/// The path of a run's journal, for messages.
Text JournalPath(JournalStore& store, const JournalRun& run);

/// Marks a run as taken back.
OpResult MarkUndone(JournalStore& store, const JournalRun& run);

// The journal's way of writing a name: every unit that is no printable
// character of ASCII, and "%", becomes an escape; on Linux bytes above 127
// stay as they are, so a name's bytes are kept exactly.
std::string EscapeUnits(TextView text);
std::optional<Text> UnescapeUnits(std::string_view escaped);

}  // namespace qarn
