// What the user running may do in the folder being ordered: the kernel's
// rules for a move, told without making it (for a preview), and the rule a
// run keeps itself about links in a shared folder.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>

#include "file_system.h"

namespace qarn {

/// The ordered folder as its rules need it, read once when it is opened.
struct FolderRights {
  uid_t user = 0;   // the effective user running
  uid_t owner = 0;  // the folder's
  bool sticky = false;
  /// Sticky and writable by every user, as /tmp: another user may put
  /// links in it.
  bool shared = false;
};

FolderRights RightsOf(int folderFd);

/// The kernel's rule of fs.protected_symlinks, kept whatever that setting:
/// in a shared folder a link is followed only when it belongs to the user
/// running or to the folder's owner. Applied to the entry `key` of the
/// folder and to each link of the folder it names in turn (SiblingOfLink):
/// the move's reason when one of them may not be followed, else ok.
OpResult SharedLinkRefusal(int folderFd, const FolderRights& rights, const Text& key);

/// The entry at `path` (relative to the folder, or absolute), a last link
/// not followed.
EntryFacts InspectAt(int folderFd, const FolderRights& rights, const Text& path);

/// The kernel's refusals of a move and of a new subfolder, in the order it
/// checks them (do_renameat2, may_delete, may_create), for the user running.
class MoveForesight {
 public:
  MoveForesight(int folderFd, const FolderRights& rights);
  OpResult Move(const char* name, const Text* into, bool nameTaken);
  OpResult Create();

 private:
  OpResult MayChange(const Text& path);

  int fd_;
  FolderRights rights_;
  bool readOnly_ = false;
  std::optional<std::uint64_t> mount_;
  bool ownsEverything_ = false;       // CAP_FOWNER
  std::map<Text, OpResult> changes_;  // MayChange's answers
  std::map<Text, bool> devices_;      // whether a folder lies on another file system
};

}  // namespace qarn
