#include "foresight.h"

#include <optional>

namespace qarn {

namespace {

// The system follows at most this many links in one path (Linux's
// MAXSYMLINKS) before it gives up with "Too many levels of symbolic links".
constexpr int kMaxLinks = 40;

bool IsDot(TextView part) { return part.empty() || part == QARN_T("."); }

}  // namespace

Foresight::Reached Foresight::Failed(Reached::Kind kind, OpResult error) {
  Reached reached;
  reached.kind = kind;
  reached.error = std::move(error);
  return reached;
}

Foresight::Foresight(Folder& folder) : folder_(folder) {
  nodes_.emplace_back();
  const EntryFacts itself = folder_.Inspect(QARN_T("."));
  if (itself.identity != FileIdentity{}) {
    byIdentity_[{itself.identity.volume, itself.identity.file}] = 0;
  } else {
    byPath_[Text()] = 0;
  }
}

Text Foresight::Child(const Text& folder, const Text& name) const {
  if (folder.empty()) return name;
  if (folder.back() == kSeparator) return folder + name;
  return folder + kSeparator + name;
}

std::size_t Foresight::NodeFor(const EntryFacts& facts, const Text& path) {
  const bool known = facts.identity != FileIdentity{};
  if (known) {
    auto it = byIdentity_.find({facts.identity.volume, facts.identity.file});
    if (it != byIdentity_.end()) return it->second;
  } else if (auto it = byPath_.find(path); it != byPath_.end()) {
    return it->second;
  }
  const std::size_t node = nodes_.size();
  nodes_.emplace_back().path = path;
  if (known) {
    byIdentity_[{facts.identity.volume, facts.identity.file}] = node;
  } else {
    byPath_[path] = node;
  }
  return node;
}

std::size_t Foresight::ParentOf(std::size_t node) {
  if (nodes_[node].made) return nodes_[node].parent;
  const Text path = Child(nodes_[node].path, QARN_T(".."));
  const EntryFacts parent = folder_.Inspect(path);
  return NodeFor(parent, path);
}

std::size_t Foresight::Made(const Text& key) {
  const std::size_t node = nodes_.size();
  Node& made = nodes_.emplace_back();
  made.made = true;
  made.parent = 0;
  nodes_[0].removed.erase(key);
  nodes_[0].added[key] = Added{true, node};
  return node;
}

// The entry `name` of a folder as the moves foretold have left it; a
// directory's node in `found`. Valid until the next call.
const EntryFacts& Foresight::Lookup(std::size_t node, TextView name, std::size_t& found) {
  const Node& folder = nodes_[node];
  if (auto it = folder.added.find(name); it != folder.added.end()) {
    looked_ = EntryFacts();
    if (it->second.made) {
      found = it->second.node;
      looked_.kind = EntryFacts::Kind::Directory;
      return looked_;
    }
    // A moved entry is what it was in the folder, which holds it still.
    looked_ = folder_.Inspect(it->first);
    looked_.foreignLink = false;
    return looked_;
  }
  if (folder.made || folder.removed.find(name) != folder.removed.end()) {
    looked_ = EntryFacts();
    return looked_;
  }
  Text inside;
  if (!folder.path.empty()) inside = Child(folder.path, Text(name));
  const TextView path = folder.path.empty() ? name : TextView(inside);
  // Folders and links are looked up again and again (each key, by each
  // file): the disk's answer is kept, as a preview changes nothing there.
  auto seen = seen_.find(path);
  if (seen == seen_.end()) {
    EntryFacts facts = folder_.Inspect(Text(path));
    if (facts.kind != EntryFacts::Kind::Directory && facts.kind != EntryFacts::Kind::Link) {
      looked_ = std::move(facts);
      return looked_;
    }
    seen = seen_.emplace(Text(path), std::move(facts)).first;
  }
  if (seen->second.kind == EntryFacts::Kind::Directory) found = NodeFor(seen->second, seen->first);
  return seen->second;
}

// Follows `path` from the folder `at` as the system would, links included;
// with `shared`, the link found under a name of the ordered folder itself
// is refused when a run would refuse it (Folder::Move), and so is each link
// it names in turn (SiblingOfLink).
Foresight::Reached Foresight::Walk(std::size_t at, TextView path, bool shared, int& links) {
  Reached reached;
  if (!path.empty() && path.front() == kSeparator) {
    const Text top(1, kSeparator);
    at = NodeFor(folder_.Inspect(top), top);
  }
  // The parts of the path, "." and empty ones left out, one ahead of the
  // one in hand so that the last is known.
  std::size_t begin = 0;
  const auto nextPart = [&path, &begin]() -> std::optional<TextView> {
    while (begin <= path.size()) {
      std::size_t end = path.find(kSeparator, begin);
      if (end == TextView::npos) end = path.size();
      const TextView part = path.substr(begin, end - begin);
      begin = end + 1;
      if (!IsDot(part)) return part;
    }
    return std::nullopt;
  };
  reached.kind = Reached::Kind::Directory;
  reached.node = at;
  for (std::optional<TextView> part = nextPart(); part;) {
    const TextView name = *part;
    part = nextPart();
    const bool last = !part;
    if (name == QARN_T("..")) {
      at = ParentOf(at);
      reached.node = at;
      continue;
    }
    std::size_t found = 0;
    const EntryFacts& facts = Lookup(at, name, found);
    switch (facts.kind) {
      case EntryFacts::Kind::Missing:
        if (!last) return Failed(Reached::Kind::Unknown, RefusalResult(Refusal::NotFound));
        reached.kind = Reached::Kind::Missing;
        reached.node = at;
        return reached;
      case EntryFacts::Kind::Unknown:
        reached.kind = Reached::Kind::Unknown;
        reached.error = facts.error;
        reached.countsAsDirectory = facts.countsAsDirectory;
        return reached;
      case EntryFacts::Kind::Other:
        if (!last) return Failed(Reached::Kind::Unknown, RefusalResult(Refusal::NotAFolder));
        reached.kind = Reached::Kind::File;
        reached.modifiedKnown = facts.modifiedKnown;
        reached.modified = facts.modified;
        return reached;
      case EntryFacts::Kind::Directory:
        at = found;
        reached.node = at;
        continue;
      case EntryFacts::Kind::Link:
        break;
    }
    if (shared && at == 0 && facts.foreignLink) {
      return Failed(Reached::Kind::Refused, {Status::AccessDenied, kForeignLinkReason});
    }
    if (++links > kMaxLinks) {
      return Failed(Reached::Kind::Unknown, RefusalResult(Refusal::TooManyLinks));
    }
    // A copy: the looks that follow may replace what `facts` refers to.
    const Text target = facts.linkTarget;
    const bool sibling = shared && at == 0 && !SiblingOfLink(target).empty();
    Reached reachedTarget = Walk(at, target, sibling, links);
    if (last) {
      reachedTarget.throughLink = true;
      return reachedTarget;
    }
    switch (reachedTarget.kind) {
      case Reached::Kind::Directory:
        at = reachedTarget.node;
        reached.node = at;
        continue;
      case Reached::Kind::Missing:
        return Failed(Reached::Kind::Unknown, RefusalResult(Refusal::NotFound));
      case Reached::Kind::File:
        return Failed(Reached::Kind::Unknown, RefusalResult(Refusal::NotAFolder));
      default:
        return reachedTarget;
    }
  }
  return reached;
}

EntryInfo Foresight::Examine(TextView name, EntryInfo onDisk) {
  std::size_t found = 0;
  if (Lookup(0, name, found).kind != EntryFacts::Kind::Link) return onDisk;
  int links = 0;
  const Reached target = Walk(0, name, false, links);
  EntryInfo info = std::move(onDisk);
  info.isDirectory = false;
  info.modifiedKnown = false;
  info.modifiedError.clear();
  switch (target.kind) {
    case Reached::Kind::Directory:
      info.isDirectory = true;
      break;
    case Reached::Kind::File:
      info.modifiedKnown = target.modifiedKnown;
      info.modified = target.modified;
      break;
    case Reached::Kind::Missing:
      info.modifiedError = RefusalResult(Refusal::NotFound).message;
      break;
    default:
      info.isDirectory = target.countsAsDirectory;
      info.modifiedError = target.error.message;
      break;
  }
  return info;
}

OpResult Foresight::Move(TextView name, const Text& key) {
  int links = 0;
  const Reached into = Walk(0, key, true, links);
  std::size_t node = 0;
  switch (into.kind) {
    case Reached::Kind::Refused:
    case Reached::Kind::Unknown:
      return into.error;
    case Reached::Kind::File:
      return RefusalResult(Refusal::NotAFolder);
    case Reached::Kind::Missing: {
      // Only a key whose own name is free is made; a link under it that
      // leads nowhere leaves the move failing as it found it.
      if (into.throughLink || into.node != 0) return RefusalResult(Refusal::NotFound);
      OpResult refused = folder_.ForeseeCreate(key);
      if (!refused.ok()) return refused;
      node = Made(key);
      OpResult moved = folder_.ForeseeMove(name, nullptr, false);
      if (!moved.ok()) return moved;
      break;
    }
    case Reached::Kind::Directory: {
      node = into.node;
      std::size_t found = 0;
      const EntryFacts& there = Lookup(node, name, found);
      if (there.kind == EntryFacts::Kind::Unknown) return there.error;
      const Text* path = nodes_[node].made ? nullptr : &nodes_[node].path;
      OpResult moved = folder_.ForeseeMove(name, path, there.kind != EntryFacts::Kind::Missing);
      if (!moved.ok()) return moved;
      break;
    }
  }
  nodes_[0].removed.emplace(name);
  nodes_[node].added.emplace(name, Added{});
  return {};
}

}  // namespace qarn
