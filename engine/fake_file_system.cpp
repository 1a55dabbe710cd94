/*
 * Keeps a folder tree in memory, as an ordered map from the path relative to one root folder to an
 * entry, and answers file system calls from it. Tests fill it with Add and plan failures with the
 * Fail methods, then read the outcome through At, Paths and Contents. OpenFolder hands out a
 * FakeFolder, which works on relative paths and takes the shared mutex around its use of the
 * entries. The methods of FakeFileSystem take full paths where Inside translates them, and they do
 * not lock, so they must not overlap with a FakeFolder's work on another thread.
 */
#include "fake_file_system.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace qarn {

namespace {

// "a/b/c" gives "a/b", while a name without a separator gives the empty path, which stands for the
// root folder.
Text ParentOf(const Text& path) {
  const std::size_t sep = path.rfind(kSeparator);
  return sep == Text::npos ? Text() : path.substr(0, sep);
}

// "." stands for the folder itself, as the run writes it for an empty key.
Text Normalize(const Text& path) {
  // "./a" becomes "a" and "." the empty path. Only one leading dot is taken off, and dots further
  // inside stay.
  if (path == QARN_T(".")) return {};
  const Text dotPrefix = Text(QARN_T(".")) + kSeparator;
  if (path.rfind(dotPrefix, 0) == 0) return path.substr(dotPrefix.size());
  return path;
}

}  // namespace

// The view of the root folder that a run works through. Its changes go straight into the maps of
// the FakeFileSystem, so several of these folders see the same state.
class FakeFolder final : public Folder {
 public:
  explicit FakeFolder(FakeFileSystem& fs) : fs_(fs) {}

  OpResult List(const Text& mask, NameList& names) override {
    const std::lock_guard<std::mutex> lock(*fs_.mutex_);
    names = NameList();
    if (!fs_.listResult_.ok()) return fs_.listResult_;
    // An empty mask succeeds with no names at all, not even the two dot entries.
    if (mask.empty()) return {};
    names.Add(QARN_T("."));
    names.Add(QARN_T(".."));
    // order_ holds top-level names in the order they were added, not sorted as the map is. A name
    // stays there after its entry moved away, so each is looked up again and skipped when gone.
    for (const Text& name : fs_.order_) {
      // The fake knows only "everything" and exact names; wildcards are
      // the platform's business and tested there.
      const bool all = mask == QARN_T("*") || mask == QARN_T("*.*");
      auto it = fs_.entries_.find(name);
      if (it == fs_.entries_.end() || !(all || name == mask)) continue;
      // As readdir tells it: a regular file, or something else. No file
      // number: the run asks each entry's status.
      const bool file = it->second.kind == FakeFileSystem::Kind::File && !it->second.system;
      names.Add(name, file ? ListedKind::File : ListedKind::Other, 0);
    }
    return {};
  }

  // Describes the entry itself, except that a link to a file reports its target's modification
  // time. Where that time cannot be told, modifiedError says why or the kind is Unreadable, and
  // the creation time of an existing entry is still given.
  EntryInfo Examine(TextView name) override {
    const std::lock_guard<std::mutex> lock(*fs_.mutex_);
    EntryInfo info;
    auto it = fs_.entries_.find(Text(name));
    if (it == fs_.entries_.end()) {
      info.modifiedError = QARN_T("No such file or directory");
      return info;
    }
    const FakeFileSystem::Entry& entry = it->second;
    info.creationKnown = true;
    info.creationIsBirth = fs_.birthTimes;
    // Without birth times the modification time stands in, and creationIsBirth tells the caller
    // which of the two it got.
    info.creation = fs_.birthTimes ? entry.creation : entry.modified;
    info.identity = {1, entry.id};
    info.size = entry.content.size();
    info.system = entry.system;
    switch (entry.kind) {
      case FakeFileSystem::Kind::Directory:
      case FakeFileSystem::Kind::LinkToDirectory:
        info.isDirectory = true;
        break;
      case FakeFileSystem::Kind::DanglingLink:
        info.modifiedError = QARN_T("No such file or directory");
        return info;
      case FakeFileSystem::Kind::LinkToFile: {
        // A link's content is the target's path relative to the root, used as a map key as it
        // stands.
        auto target = fs_.entries_.find(entry.content);
        if (target == fs_.entries_.end()) {
          info.modifiedError = QARN_T("No such file or directory");
          return info;
        }
        info.modifiedKnown = true;
        info.modified = target->second.modified;
        return info;
      }
      case FakeFileSystem::Kind::Unreadable:
        info.isDirectory = true;
        return info;
      case FakeFileSystem::Kind::File:
        break;
    }
    info.modifiedKnown = true;
    info.modified = entry.modified;
    return info;
  }

  // Takes no lock, because CreateDirectory and Move call it while holding the mutex, and locking a
  // std::mutex twice on one thread is undefined. The empty path, the root, is always a folder.
  bool IsDirectory(const Text& relativePath) const {
    const Text path = Normalize(relativePath);
    if (path.empty()) return true;
    auto it = fs_.entries_.find(path);
    return it != fs_.entries_.end() && (it->second.kind == FakeFileSystem::Kind::Directory ||
                                        it->second.kind == FakeFileSystem::Kind::LinkToDirectory);
  }

  OpResult CreateDirectory(const Text& relativePath) override {
    const std::lock_guard<std::mutex> lock(*fs_.mutex_);
    const Text path = Normalize(relativePath);
    // Anything at the path counts as existing, a file as well as a folder, and so does the root
    // itself.
    if (path.empty() || fs_.entries_.count(path) != 0) {
      return {Status::AlreadyExists, QARN_T("File exists")};
    }
    // Makes one level only: "a/b" needs "a" to be there already.
    if (!IsDirectory(ParentOf(path)))
      return {Status::NotFound, QARN_T("No such file or directory")};
    // A new folder of its own: a number and a birth time no folder had.
    const std::uint64_t id = ++fs_.lastId_;
    // The number is also the generation, so a folder removed and made again at the same path can
    // be told from the first.
    fs_.entries_[path] = {
        FakeFileSystem::Kind::Directory, {}, {static_cast<std::int64_t>(id), 0}, {}, id, id};
    return {};
  }

  std::size_t MovesInFlight() override { return fs_.movesInFlight_; }

  // Moves a single entry, without anything below it, and keeps its number. The order of the checks
  // decides which error is told when several apply: a planned failure comes first, even for a name
  // that does not exist.
  OpResult Move(TextView nameView, const Text& relativeTarget) override {
    const Text name(nameView);
    if (fs_.movesInFlight_ > 1) {
      // With several moves in flight each waits 0 to 900 microseconds, in steps of 150 picked by
      // its name, so that moves can finish in another order than they began. The wait comes before
      // the lock, since inside it the moves would only queue up.
      std::this_thread::sleep_for(std::chrono::microseconds(std::hash<Text>()(name) % 7 * 150));
    }
    const std::lock_guard<std::mutex> lock(*fs_.mutex_);
    if (auto failing = fs_.failingMoves_.find(name); failing != fs_.failingMoves_.end()) {
      return failing->second;
    }
    const Text target = Normalize(relativeTarget);
    auto it = fs_.entries_.find(name);
    if (it == fs_.entries_.end()) return {Status::NotFound, QARN_T("No such file or directory")};
    // Refusals in the platform's own words, as a preview foretells them.
    if (fs_.entries_.count(target) != 0) return RefusalResult(Refusal::NameTaken);
    const Text parent = ParentOf(target);
    // A parent that exists but is no folder is told apart from one that is missing, which the next
    // check reports.
    if (!parent.empty() && fs_.entries_.count(parent) != 0 && !IsDirectory(parent)) {
      return RefusalResult(Refusal::NotAFolder);
    }
    if (!IsDirectory(parent)) return {Status::NotFound, QARN_T("No such file or directory")};
    // Inserting into the map leaves `it` valid, so the entry can be copied first and its old place
    // erased after.
    fs_.entries_[target] = it->second;
    fs_.entries_.erase(it);
    return {};
  }

  // A missing entry is an answer of its own and leaves `error` alone. Only a link that leads
  // nowhere, when followed, gives Unknown with an error.
  PathKind Look(const Text& relativePath, bool followLink, OpResult& error) override {
    const std::lock_guard<std::mutex> lock(*fs_.mutex_);
    const Text path = Normalize(relativePath);
    if (path.empty()) return PathKind::Directory;
    auto it = fs_.entries_.find(path);
    if (it == fs_.entries_.end()) return PathKind::Missing;
    switch (it->second.kind) {
      case FakeFileSystem::Kind::Directory:
        return PathKind::Directory;
      case FakeFileSystem::Kind::LinkToDirectory:
        return followLink ? PathKind::Directory : PathKind::Other;
      case FakeFileSystem::Kind::DanglingLink:
        if (!followLink) return PathKind::Other;
        error = {Status::NotFound, QARN_T("No such file or directory")};
        return PathKind::Unknown;
      // Files, links to files and unreadable entries are Other whether links are followed or not.
      default:
        return PathKind::Other;
    }
  }

  std::optional<std::uint64_t> DirectoryGeneration(const Text& relativePath) override {
    const std::lock_guard<std::mutex> lock(*fs_.mutex_);
    auto it = fs_.entries_.find(Normalize(relativePath));
    // Generation 0 means that the entry has none to tell.
    if (it == fs_.entries_.end() || it->second.generation == 0) return std::nullopt;
    return it->second.generation;
  }

  // A link to a file, or one that leads nowhere, names its target by its
  // content; a link to a folder is told as the folder it leads to.
  EntryFacts Inspect(const Text& relativePath) override {
    {
      // The lock ends with this block, before the base class's Inspect runs: should that call a
      // locking method of this folder, it would otherwise block on the mutex held here.
      const std::lock_guard<std::mutex> lock(*fs_.mutex_);
      auto it = fs_.entries_.find(Normalize(relativePath));
      if (it != fs_.entries_.end() && !it->second.content.empty() &&
          (it->second.kind == FakeFileSystem::Kind::LinkToFile ||
           it->second.kind == FakeFileSystem::Kind::DanglingLink)) {
        EntryFacts facts;
        facts.kind = EntryFacts::Kind::Link;
        facts.linkTarget = it->second.content;
        return facts;
      }
    }
    return Folder::Inspect(relativePath);
  }

  OpResult RemoveEmptyDirectory(const Text& relativePath) override {
    const std::lock_guard<std::mutex> lock(*fs_.mutex_);
    const Text path = Normalize(relativePath);
    auto it = fs_.entries_.find(path);
    if (it == fs_.entries_.end()) return {Status::NotFound, QARN_T("No such file or directory")};
    if (it->second.kind != FakeFileSystem::Kind::Directory) {
      return {Status::Other, QARN_T("Not a directory")};
    }
    // Searching from "a/" rather than taking the entry after "a" matters, because a sibling such
    // as "a-b" sorts between "a" and "a/x". The first key not below the prefix shows whether
    // anything lies inside.
    const Text prefix = path + kSeparator;
    auto inside = fs_.entries_.lower_bound(prefix);
    if (inside != fs_.entries_.end() && inside->first.rfind(prefix, 0) == 0) {
      return {Status::Other, QARN_T("Directory not empty")};
    }
    fs_.entries_.erase(it);
    return {};
  }

 private:
  // Not owned: the FakeFileSystem must outlive the folders it opened.
  FakeFileSystem& fs_;
};

// An entry without a number gets a fresh one, and a given number is kept. The parent is not
// checked, and only top-level names enter order_, which List reads.
void FakeFileSystem::Add(const Text& relativePath, Entry entry) {
  if (entry.id == 0) entry.id = ++lastId_;
  entries_[relativePath] = std::move(entry);
  if (relativePath.find(kSeparator) == Text::npos) order_.push_back(relativePath);
}

// Holds for each later FakeFolder::Move of that source name, not just the next one. MoveEntry does
// not consult it.
void FakeFileSystem::FailMove(const Text& name, Status status, Text message) {
  failingMoves_[name] = {status, std::move(message)};
}

void FakeFileSystem::FailOpen(Status status, Text message) {
  openResult_ = {status, std::move(message)};
}

// Affects List and, for the root folder only, ListFolder.
void FakeFileSystem::FailListing(Status status, Text message) {
  listResult_ = {status, std::move(message)};
}

// Looks up the exact key without taking off a leading "./", and returns a copy that later changes
// do not touch.
std::optional<FakeFileSystem::Entry> FakeFileSystem::At(const Text& relativePath) const {
  auto it = entries_.find(relativePath);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

std::vector<Text> FakeFileSystem::Paths() const {
  std::vector<Text> paths;
  for (const auto& [path, entry] : entries_) paths.push_back(path);
  return paths;
}

// Leaves out times and generations. A file moved away and back therefore gives the same contents
// again, since its number travels with it.
FakeFileSystem::Snapshot FakeFileSystem::Contents() const {
  Snapshot contents;
  for (const auto& [path, entry] : entries_) {
    contents.emplace_back(path, static_cast<int>(entry.kind), entry.content, entry.id);
  }
  return contents;
}

// Only the exact root path can be opened. A wrong path is reported before a failure planned by
// FailOpen.
std::unique_ptr<Folder> FakeFileSystem::OpenFolder(const Text& path, OpResult& error) {
  if (path != folderPath_) {
    error = {Status::NotFound, QARN_T("No such file or directory")};
    return nullptr;
  }
  if (!openResult_.ok()) {
    error = openResult_;
    return nullptr;
  }
  return std::make_unique<FakeFolder>(*this);
}

// With the root "r", "r/a/b" gives "a/b" and "r" the empty path. "rx" and "r/" give nothing, as
// the separator must match and a name must follow it.
std::optional<Text> FakeFileSystem::Inside(const Text& path) const {
  if (path == folderPath_) return Text();
  const Text prefix = folderPath_ + kSeparator;
  if (path.size() > prefix.size() && path.rfind(prefix, 0) == 0) {
    return path.substr(prefix.size());
  }
  return std::nullopt;
}

// Expects a path already relative to the root. A link to a folder counts as one, an unreadable
// entry does not.
bool FakeFileSystem::IsFolderAt(const Text& relativePath) const {
  if (relativePath.empty()) return true;
  auto it = entries_.find(relativePath);
  return it != entries_.end() &&
         (it->second.kind == Kind::Directory || it->second.kind == Kind::LinkToDirectory);
}

bool FakeFileSystem::IsDirectory(const Text& path) {
  const std::optional<Text> inside = Inside(path);
  if (!inside) return false;
  // An entry whose attributes cannot be read counts as a directory.
  auto it = entries_.find(*inside);
  return IsFolderAt(*inside) || (it != entries_.end() && it->second.kind == Kind::Unreadable);
}

// Visits direct children in the map's order, without dot entries. The visitor must not remove the
// entry it is shown, because the loop still stands on it.
OpResult FakeFileSystem::ListFolder(const Text& path, ListScope scope, const EntryVisitor& visit) {
  const std::optional<Text> inside = Inside(path);
  if (!inside || !IsFolderAt(*inside)) {
    return {Status::NotFound, QARN_T("No such file or directory")};
  }
  if (inside->empty() && !listResult_.ok()) return listResult_;
  for (const auto& [relative, entry] : entries_) {
    // For "a" this lets "a/b" through and skips both "a/b/c" and "a" itself.
    if (ParentOf(relative) != *inside) continue;
    FolderEntry shown;
    // Skips the folder's path and its separator: in "a/b" the name starts at 2.
    const std::size_t nameStart = inside->empty() ? 0 : inside->size() + 1;
    shown.name = TextView(relative).substr(nameStart);
    shown.isDirectory = IsFolderAt(relative);
    shown.size = entry.content.size();
    shown.modified = entry.modified;
    if (scope == ListScope::FoldersOnly && !shown.isDirectory) continue;
    // A visitor that answers false ends the listing early, which still counts as success.
    if (!visit(shown)) break;
  }
  return {};
}

OpResult FakeFileSystem::MoveEntry(const Text& from, const Text& to) {
  const std::optional<Text> source = Inside(from);
  const std::optional<Text> target = Inside(to);
  if (!source || !target || source->empty() || entries_.count(*source) == 0) {
    return {Status::NotFound, QARN_T("No such file or directory")};
  }
  // The root and any taken path are refused as targets, so moving an entry onto itself fails as
  // well.
  if (target->empty() || entries_.count(*target) != 0) {
    return {Status::AlreadyExists, QARN_T("File exists")};
  }
  const Text below = *source + kSeparator;
  // A folder cannot go into itself, as "a" to "a/b" would ask.
  if (target->rfind(below, 0) == 0) return {Status::Other, QARN_T("Invalid argument")};
  if (!IsFolderAt(ParentOf(*target))) {
    return {Status::NotFound, QARN_T("No such file or directory")};
  }
  // The entry moves with everything below it.
  std::map<Text, Entry> moved;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->first == *source || it->first.rfind(below, 0) == 0) {
      // Swaps the leading part of the key: moving "a" to "x/c" turns "a/b" into "x/c/b". Whole
      // entries are copied, so their numbers stay.
      moved[*target + it->first.substr(source->size())] = it->second;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  entries_.insert(moved.begin(), moved.end());
  return {};
}

// The first number is the same for everything here, so identities differ by the second alone. The
// root has the fixed number 1.
std::optional<FileIdentity> FakeFileSystem::IdentityOf(const Text& path) {
  const std::optional<Text> inside = Inside(path);
  if (!inside) return std::nullopt;
  if (inside->empty()) return FileIdentity{1, 1};
  // Files and folders go by their number wherever they move; the fake
  // follows no link, so a link has none to give.
  const auto it = entries_.find(*inside);
  if (it == entries_.end() ||
      (it->second.kind != Kind::File && it->second.kind != Kind::Directory)) {
    return std::nullopt;
  }
  return FileIdentity{1, it->second.id};
}

// Answers for the root folder alone; a path below it gives nothing, even when the entry exists.
std::optional<Text> FakeFileSystem::AbsolutePathOf(const Text& path) {
  if (path != folderPath_) return std::nullopt;
  return folderPath_;
}

}  // namespace qarn
