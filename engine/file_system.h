// What the ordering run needs of the platform's file system (names relative
// to one open folder, the folder being ordered), and what the window's folder
// views need besides (whole folders listed, entries moved by path).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "date_time.h"
#include "name_list.h"
#include "text.h"

namespace qarn {

/// `InPlace` and `SystemFile` are no failures of the system, and nothing was
/// asked of the file system: the file is already in the folder its key names
/// (the key names the ordered folder itself), or it is one of the files
/// Windows keeps for itself (EntryInfo::system), which stays where it is.
enum class Status {
  Ok,
  AlreadyExists,
  NotFound,
  CrossDevice,
  Unsupported,
  AccessDenied,
  Other,
  InPlace,
  SystemFile
};

/// Outcome of a file operation: a status and, when it failed, the system's
/// own description of the error.
struct OpResult {
  Status status = Status::Ok;
  Text message;

  bool ok() const { return status == Status::Ok; }
  /// A file that stayed for a reason other than being where it belongs.
  bool failed() const {
    return status != Status::Ok && status != Status::InPlace && status != Status::SystemFile;
  }
};

/// An entry's identity: the device (the volume serial number on Windows) and
/// the file's number on it (the inode, or the file index).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;

  bool operator==(const FileIdentity&) const = default;
};

/// What one status call tells about an entry of the folder.
struct EntryInfo {
  /// The directory test: true for a directory or a link to one whose target
  /// can be opened; also true when the attributes cannot be read for a reason
  /// other than the entry (or a folder on its path) not existing.
  bool isDirectory = false;

  /// The last-write time, links followed. Unknown when it cannot be read;
  /// `modifiedError` then holds the system's description.
  bool modifiedKnown = false;
  UnixTime modified;
  Text modifiedError;

  /// The entry's own creation time (a link is not followed): the birth time
  /// where the file system records one, else the last-write time of the
  /// entry itself. Unknown when the entry has gone.
  bool creationKnown = false;
  UnixTime creation;
  /// The creation time is the file system's own record of the entry's birth
  /// (statx's birth time, Windows' creation time), which no rename, edit or
  /// later change alters; false where it stands in with the last-write time.
  bool creationIsBirth = false;
  /// The entry itself (a link is not followed), as far as the status call
  /// tells it: its identity (`file` 0 when the platform gives none) and
  /// size. Known together with the creation time.
  FileIdentity identity;
  std::uint64_t size = 0;

  /// The entry carries Windows' system attribute, as desktop.ini, which
  /// gives a folder its name and icon in Explorer, and Thumbs.db do: moved,
  /// such a file no longer does its work. Known with the creation time;
  /// never on Linux.
  bool system = false;
};

/// What a look at a path finds, without changing anything: nothing, a
/// directory, something else, or no answer (the reason is handed back).
enum class PathKind { Missing, Directory, Other, Unknown };

/// The refusals a preview foretells, in the words the platform's own refusal
/// would have: a name already taken, a subfolder whose name is taken by
/// something that is no folder, a path that leads nowhere, and links that
/// lead to one another for ever.
enum class Refusal { NameTaken, NotAFolder, NotFound, TooManyLinks };
OpResult RefusalResult(Refusal refusal);

/// The name in the same folder that a link's target names: the target
/// without any leading "./", when what is left holds no separator and names
/// an entry; empty otherwise.
TextView SiblingOfLink(TextView target);

/// Why a run does not move a file through a link that another user made in a
/// shared folder (Folder::Move).
inline constexpr const TChar* kForeignLinkReason =
    QARN_T("a link of another user in a shared folder");

/// One entry as a preview looks at it, without following it if it is a link:
/// enough to follow paths through the folder as a run would find them once
/// the moves before have changed it.
struct EntryFacts {
  enum class Kind { Missing, Directory, Link, Other, Unknown };
  Kind kind = Kind::Missing;
  /// Unknown: why it cannot be looked at, and whether a run's directory
  /// test reads that answer as a directory (see EntryInfo::isDirectory).
  OpResult error;
  bool countsAsDirectory = false;
  /// A directory's, so that it is known again under another path; both
  /// numbers 0 where the platform cannot tell.
  FileIdentity identity;
  /// A link's target, as stored.
  Text linkTarget;
  /// A link that a run does not follow to a subfolder when the link lies in
  /// the ordered folder itself (see Folder::Move).
  bool foreignLink = false;
  /// Other: its last-write time, where it could be read.
  bool modifiedKnown = false;
  UnixTime modified;
};

/// An open folder. Relative paths may hold the separator (a key does not on
/// Linux, but may on Windows) and are never absolute. A `name` is a view
/// into a NameList and so is followed by a NUL. The last part of a path is
/// an entry's name as listed, the parts before it a key's subfolders; the
/// path names a subfolder itself in CreateDirectory, RemoveEmptyDirectory,
/// ExamineSubfolder, DirectoryGeneration, and Look of a path of one part.
class Folder {
 public:
  virtual ~Folder() = default;

  /// Fills `names` with the entries whose names match `mask`, in the
  /// platform's order; "." and ".." included where the platform yields them;
  /// with their kind and file number where the listing tells them.
  /// Fails when the folder cannot be read; a mask that matches nothing is
  /// no failure.
  virtual OpResult List(const Text& mask, NameList& names) = 0;

  /// One status call on the entry `name`.
  virtual EntryInfo Examine(TextView name) = 0;
  /// One status call on the subfolder `key` names, as CreateDirectory reads
  /// it (where the platform reads a name it makes otherwise than one it
  /// lists: Windows drops a trailing dot).
  virtual EntryInfo ExamineSubfolder(const Text& key) { return Examine(key); }

  /// Creates the one directory `relativePath`; its parent must exist.
  virtual OpResult CreateDirectory(const Text& relativePath) = 0;

  /// Moves the entry `name` to `relativeTarget`; fails rather than replace
  /// anything that exists under the target name. In a shared folder (one
  /// every user may write, with the sticky bit) a link that names the
  /// target's subfolder is followed only when it belongs to the user running
  /// or to the folder's owner, as the kernel does with fs.protected_symlinks;
  /// else the move fails with kForeignLinkReason.
  virtual OpResult Move(TextView name, const Text& relativeTarget) = 0;
  /// Looks at `relativePath` as a move through it or onto it would find it:
  /// with `followLink`, a last link is followed and one whose target cannot
  /// be reached is Unknown with the reason; without, the link itself is
  /// looked at. `error` says why when the answer is Unknown.
  virtual PathKind Look(const Text& relativePath, bool followLink, OpResult& error) = 0;
  /// Looks at `relativePath` (relative to the folder, or absolute) without
  /// following a last link. By default as Look does with links followed:
  /// no link is told as one.
  virtual EntryFacts Inspect(const Text& relativePath);
  /// What a move of `name` into the folder `into` (a path as Inspect takes
  /// it; none for a subfolder the run made itself) would be refused for,
  /// with `nameTaken` when the name is taken there: the refusals of the
  /// platform, in its order, for the rights of the user running. Ok when
  /// none applies.
  virtual OpResult ForeseeMove(TextView name, const Text* into, bool nameTaken);
  /// What would refuse creating the subfolder `relativePath`; ok when
  /// nothing would.
  virtual OpResult ForeseeCreate(const Text& /*relativePath*/) { return {}; }
  /// Removes the directory `relativePath` if it is empty; fails otherwise.
  virtual OpResult RemoveEmptyDirectory(const Text& relativePath) = 0;
  /// The generation of the directory `relativePath` (a link is not
  /// followed): a number the file system gives each new entry besides its
  /// file number, so that a new one under a freed number is told apart
  /// where no birth time is. Nothing where the file system keeps none.
  virtual std::optional<std::uint64_t> DirectoryGeneration(const Text& /*relativePath*/) {
    return std::nullopt;
  }
  /// The volume the folder lies on, as FileIdentity::volume names it: with
  /// a file number from the listing it makes a file's identity. 0 where the
  /// listing gives no file numbers, or none that last.
  virtual std::uint64_t Volume() { return 0; }
  /// How many moves a run keeps under way at once: 1 where the system
  /// answers each call at once, more where each waits for a network. Above
  /// 1, Move is called from that many threads at once, for distinct names.
  virtual std::size_t MovesInFlight() { return 1; }
};

/// One entry of a folder as the window's folder views show it. The name is
/// valid during the call it is handed to only.
struct FolderEntry {
  TextView name;
  /// A directory, or a link to one. False when the entry cannot be looked
  /// at (it went away after the listing, say).
  bool isDirectory = false;
  /// The file system keeps the entry compressed.
  bool compressed = false;
  /// Size in bytes and last-write time; of what a link leads to where the
  /// platform follows links, of the link itself when its target is missing.
  std::uint64_t size = 0;
  UnixTime modified;
};

/// Which entries a folder listing hands on.
enum class ListScope {
  Everything,
  /// Directories and links to them only; entries the listing itself tells to
  /// be something else cost no status call.
  FoldersOnly,
};

/// Takes one entry of a listing; returns false to end the listing there.
using EntryVisitor = std::function<bool(const FolderEntry& entry)>;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Opens the folder at `path`, exactly as given; nullptr when it cannot be
  /// opened, and `error` then says why.
  virtual std::unique_ptr<Folder> OpenFolder(const Text& path, OpResult& error) = 0;

  /// The directory test (see EntryInfo::isDirectory) on a path as given.
  virtual bool IsDirectory(const Text& path) = 0;

  /// Which folder or file `path` names, links followed, so that two
  /// spellings of one folder can be told to be the same; nothing when the
  /// path cannot be opened.
  virtual std::optional<FileIdentity> IdentityOf(const Text& path) = 0;
  /// Whether the file system `path` lies on keeps its file numbers across
  /// renames and over time, so that an identity found now names the same
  /// entry later.
  virtual bool KeepsFileNumbers(const Text& /*path*/) { return true; }
  /// The absolute path of the folder or file `path` names, with links,
  /// "." and ".." resolved, so that a folder whose file system keeps no
  /// lasting numbers is still told apart from another one of the same
  /// spelling; nothing when it cannot be told.
  virtual std::optional<Text> AbsolutePathOf(const Text& /*path*/) { return std::nullopt; }

  // What the window's folder views do besides a run: show whole folders, and
  // move or rename entries by dragging and editing. The real file systems
  // allow these calls from several threads at once. Stand-ins that serve a
  // run only may leave them: they then fail as Unsupported.

  /// Hands each entry of the folder at `path` with its status to `visit`, in
  /// the platform's order, "." and ".." left out, until `visit` returns
  /// false. Fails when the folder cannot be read.
  virtual OpResult ListFolder(const Text& path, ListScope scope, const EntryVisitor& visit);

  /// Moves or renames the entry at `from` to the path `to`, both as given,
  /// and fails rather than replace anything that exists at `to`.
  virtual OpResult MoveEntry(const Text& from, const Text& to);
};

/// The clock and the time zone.
class Clock {
 public:
  virtual ~Clock() = default;

  /// The current time.
  virtual UnixTime Now() = 0;

  /// The local calendar fields of a moment, with the offset from UTC in
  /// force at that moment (daylight saving time included), within the
  /// range of date-time values.
  virtual DateParts LocalParts(UnixTime moment) = 0;
};

/// The identity a journal knows a folder by: none where the file system
/// does not keep its numbers, and the folder is found by its spelling.
std::optional<FileIdentity> LastingIdentityOf(FileSystem& fileSystem, const Text& path);

/// The platform's real file system and clock.
FileSystem& SystemFileSystem();
Clock& SystemClock();

}  // namespace qarn
