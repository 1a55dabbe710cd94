// What a preview tells of a run without changing anything: the run's own
// steps played against the folder as it lies on disk, changed in memory by
// the moves foretold before (subfolders made, files taken away from the
// folder and put into subfolders). Paths are followed through it as the
// system would follow them once those moves were made, links included, so
// that a link to a file that an earlier move takes away, or a link named
// after a key that leads to a subfolder made earlier, tells the preview
// what it tells the run.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "file_system.h"

namespace qarn {

class Foresight {
 public:
  explicit Foresight(Folder& folder);

  /// The status a run would get for the listed entry `name` at its turn,
  /// from `onDisk`, the one the folder gives now: only a link's target can
  /// differ, when a move before took it away or made it.
  EntryInfo Examine(TextView name, EntryInfo onDisk);

  /// What the move of `name` into the subfolder `key` would give; when it
  /// would move, the folder in memory is changed as the move would.
  OpResult Move(TextView name, const Text& key);

 private:
  // Looks names up in the sets below without copying them.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(TextView text) const { return std::hash<TextView>{}(text); }
  };
  // What a folder's name holds now: a subfolder the run makes (its node),
  // or an entry moved there, which had the same name in the folder.
  struct Added {
    bool made = false;
    std::size_t node = 0;
  };
  // A folder that paths went through: the ordered folder (0), folders on
  // disk, and the subfolders the run would make.
  struct Node {
    Text path;  // on disk: relative to the folder ("" for itself) or absolute
    bool made = false;
    std::size_t parent = 0;  // of a made one
    std::unordered_map<Text, Added, TextHash, std::equal_to<>> added;
    std::unordered_set<Text, TextHash, std::equal_to<>> removed;
  };
  // What a path leads to.
  struct Reached {
    enum class Kind { Missing, Directory, File, Unknown, Refused } kind = Kind::Missing;
    std::size_t node = 0;  // Directory; Missing: the folder the last name is missing from
    bool throughLink = false;
    OpResult error;                  // Unknown, Refused
    bool countsAsDirectory = false;  // Unknown: as the run's directory test reads it
    bool modifiedKnown = false;      // File
    UnixTime modified;
  };

  static Reached Failed(Reached::Kind kind, OpResult error);
  const EntryFacts& Lookup(std::size_t node, TextView name, std::size_t& found);
  Reached Walk(std::size_t at, TextView path, bool shared, int& links);
  std::size_t NodeFor(const EntryFacts& facts, const Text& path);
  std::size_t ParentOf(std::size_t node);
  std::size_t Made(const Text& key);
  Text Child(const Text& folder, const Text& name) const;

  Folder& folder_;
  std::vector<Node> nodes_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> byIdentity_;
  std::map<Text, std::size_t> byPath_;
  std::map<Text, EntryFacts, std::less<>> seen_;
  EntryFacts looked_;  // Lookup's answer when it is not one of seen_
};

}  // namespace qarn
