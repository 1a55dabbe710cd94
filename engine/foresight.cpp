#include "foresight.h"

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
  nodes_[0].added[key] = Added{true, node, {}};
  return node;
}

// The entry `name` of a folder as the moves foretold have left it; a
// directory's node in `found`.
EntryFacts Foresight::Lookup(std::size_t node, const Text& name, std::size_t& found) {
  const Node& folder = nodes_[node];
  if (auto it = folder.added.find(name); it != folder.added.end()) {
    if (it->second.made) {
      found = it->second.node;
      EntryFacts facts;
      facts.kind = EntryFacts::Kind::Directory;
      return facts;
    }
    // A moved entry is what it was in the folder, which holds it still.
    EntryFacts facts = folder_.Inspect(it->second.origin);
    facts.foreignLink = false;
    return facts;
  }
  if (folder.made || folder.removed.count(name) != 0) return {};
  const Text path = Child(folder.path, name);
  EntryFacts facts = folder_.Inspect(path);
  if (facts.kind == EntryFacts::Kind::Directory) found = NodeFor(facts, path);
  return facts;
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
  std::vector<Text> parts;
  for (std::size_t begin = 0; begin <= path.size();) {
    std::size_t end = path.find(kSeparator, begin);
    if (end == TextView::npos) end = path.size();
    const TextView part = path.substr(begin, end - begin);
    if (!IsDot(part)) parts.emplace_back(part);
    begin = end + 1;
  }
  reached.kind = Reached::Kind::Directory;
  reached.node = at;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (parts[i] == QARN_T("..")) {
      at = ParentOf(at);
      reached.node = at;
      continue;
    }
    std::size_t found = 0;
    const EntryFacts facts = Lookup(at, parts[i], found);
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
    const bool sibling = shared && at == 0 && !SiblingOfLink(facts.linkTarget).empty();
    Reached target = Walk(at, facts.linkTarget, sibling, links);
    if (last) {
      target.throughLink = true;
      return target;
    }
    switch (target.kind) {
      case Reached::Kind::Directory:
        at = target.node;
        reached.node = at;
        continue;
      case Reached::Kind::Missing:
        return Failed(Reached::Kind::Unknown, RefusalResult(Refusal::NotFound));
      case Reached::Kind::File:
        return Failed(Reached::Kind::Unknown, RefusalResult(Refusal::NotAFolder));
      default:
        return target;
    }
  }
  return reached;
}

EntryInfo Foresight::Examine(TextView name, EntryInfo onDisk) {
  std::size_t found = 0;
  const Text own(name);
  if (Lookup(0, own, found).kind != EntryFacts::Kind::Link) return onDisk;
  int links = 0;
  const Reached target = Walk(0, own, false, links);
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
  const Text file(name);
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
      const EntryFacts there = Lookup(node, file, found);
      if (there.kind == EntryFacts::Kind::Unknown) return there.error;
      const Text* path = nodes_[node].made ? nullptr : &nodes_[node].path;
      OpResult moved = folder_.ForeseeMove(name, path, there.kind != EntryFacts::Kind::Missing);
      if (!moved.ok()) return moved;
      break;
    }
  }
  nodes_[0].removed.insert(file);
  nodes_[node].added[file] = Added{false, 0, file};
  return {};
}

}  // namespace qarn
