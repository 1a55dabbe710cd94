// A watch and an undo of one folder keep out of each other's way: the watch
// would order again, within seconds, what the undo puts back. A watch holds
// its folder's lock for as long as it runs, and the system lets the lock go
// when the process ends, however it ends; an undo of the folder is refused
// while a watch holds it. The locks are files in the user's state folder,
// named after the folder's identity, so every spelling of a folder, and a
// link to it, meets the same lock.
#pragma once

#include <memory>

#include "file_system.h"

namespace qarn {

/// A lock held for as long as the object lives.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

class WatchLocks {
 public:
  virtual ~WatchLocks() = default;
  /// The lock of a watch of the folder `folder`; any number of watches hold
  /// it at once. Waits while an undo of the folder is under way. None, with
  /// the reason in `error`, when it cannot be taken.
  virtual std::unique_ptr<FolderLock> ForWatch(const FileIdentity& folder, OpResult& error) = 0;
  /// The lock of an undo of `folder`, which keeps watches of it from
  /// starting until the undo ends. None when a watch holds the folder
  /// (`watched` set), or when it cannot be taken (the reason in `error`).
  virtual std::unique_ptr<FolderLock> ForUndo(const FileIdentity& folder, bool& watched,
                                              OpResult& error) = 0;
};

/// The locks in the user's state folder `folder`, beside the journals;
/// empty `folder`: the user has none, and with no journal there is no undo
/// to keep out.
std::unique_ptr<WatchLocks> SystemWatchLocks(const Text& folder);

}  // namespace qarn
