// An in-memory folder for testing the run's logic without touching a disk.
// Paths are relative to the one folder the fake holds; subfolders are entries
// whose paths hold the separator.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "file_system.h"
#include "order.h"
#include "progress_lines.h"

namespace qarn {

class FakeFileSystem final : public FileSystem {
 public:
  /// A LinkToFile names its target, a file of the folder, by its content.
  enum class Kind { File, Directory, LinkToDirectory, LinkToFile, DanglingLink, Unreadable };

  struct Entry {
    Kind kind = Kind::File;
    UnixTime modified;
    UnixTime creation;
    Text content;                  // identifies a file, so tests can tell files apart after moves
    std::uint64_t id = 0;          // its file number; Add gives each entry its own
    std::uint64_t generation = 0;  // a folder's generation; 0: none kept
    bool system = false;           // Windows' system attribute (EntryInfo::system)
  };

  /// Whether the status call tells birth times, as on ext4, XFS, Btrfs and
  /// tmpfs; without, the creation time it tells is the last-write time.
  bool birthTimes = true;

  /// The folder's path. OpenFolder answers for it alone; IsDirectory,
  /// IdentityOf, ListFolder and MoveEntry for it and the paths inside it.
  explicit FakeFileSystem(Text folderPath) : folderPath_(std::move(folderPath)) {}

  /// Adds an entry; top-level entries are listed in the order they were added.
  void Add(const Text& relativePath, Entry entry);

  /// Makes the next moves of `name` fail with `status` and `message`.
  void FailMove(const Text& name, Status status, Text message);

  /// Makes its folder ask for `moves` moves under way at once (Folder::
  /// MovesInFlight); each move then waits a little, longer for some names
  /// than for others, so that moves end in another order than they started.
  void SetMovesInFlight(std::size_t moves) { movesInFlight_ = moves; }

  /// Makes opening (or else listing) the folder fail with `status` and `message`.
  void FailOpen(Status status, Text message);
  void FailListing(Status status, Text message);

  /// The entry at a relative path, if any.
  std::optional<Entry> At(const Text& relativePath) const;

  /// Every path, sorted.
  std::vector<Text> Paths() const;

  /// Everything the folder holds, sorted by path: path, kind, content and
  /// file number; two snapshots are equal when nothing changed.
  using Snapshot = std::vector<std::tuple<Text, int, Text, std::uint64_t>>;
  Snapshot Contents() const;

  std::unique_ptr<Folder> OpenFolder(const Text& path, OpResult& error) override;
  bool IsDirectory(const Text& path) override;
  std::optional<FileIdentity> IdentityOf(const Text& path) override;
  std::optional<Text> AbsolutePathOf(const Text& path) override;
  OpResult ListFolder(const Text& path, ListScope scope, const EntryVisitor& visit) override;
  OpResult MoveEntry(const Text& from, const Text& to) override;

 private:
  friend class FakeFolder;
  /// The relative path of a path inside the folder (empty for the folder
  /// itself); nothing for a path outside it.
  std::optional<Text> Inside(const Text& path) const;
  bool IsFolderAt(const Text& relativePath) const;

  Text folderPath_;
  std::map<Text, Entry> entries_;
  std::vector<Text> order_;
  std::map<Text, OpResult> failingMoves_;
  std::uint64_t lastId_ = 1;  // 1 is the folder's own number
  OpResult openResult_;
  OpResult listResult_;
  std::size_t movesInFlight_ = 1;
  // Moves on the run's threads and the run's other calls take turns.
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();  // copies share it
};

/// A clock set by the test; local time is UTC shifted by a fixed offset.
class FakeClock final : public Clock {
 public:
  UnixTime now;
  std::int64_t offsetSeconds = 0;

  UnixTime Now() override { return now; }
  DateParts LocalParts(UnixTime moment) override {
    return DecodeDateTime(DateTimeFromUnix({moment.seconds + offsetSeconds, moment.nanoseconds}));
  }
};

/// Collects progress lines.
class LineRecorder final : public LineSink {
 public:
  std::vector<Text> lines;
  void Line(const Text& line) override { lines.push_back(line); }
};

}  // namespace qarn
