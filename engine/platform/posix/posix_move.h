// Moving a file on Linux without ever replacing an existing entry.
#pragma once

#include <sys/stat.h>

#include <atomic>

#include "file_system.h"

namespace qarn {

/// The system calls the move is made of, so tests can make a file system
/// refuse one of them, or let another program act between two of them.
struct MoveCalls {
  int (*renameNoReplace)(int fd, const char* from, const char* to);  // renameat2, RENAME_NOREPLACE
  int (*link)(int fd, const char* from, const char* to);             // linkat, links not followed
  int (*unlink)(int fd, const char* path);                           // unlinkat of a non-directory
  int (*status)(int fd, const char* path, struct stat* info);        // fstatat, links not followed
  int (*rename)(int fd, const char* from, const char* to);  // plain renameat, which may replace
};

const MoveCalls& SystemMoveCalls();

/// What a file system refused once and will refuse again: the moves of one
/// run into one folder then skip the call. Only answers that hold for the
/// whole file system are kept (the flag unknown, hard links not supported),
/// never one about a single file, such as a link the kernel refuses for
/// another user's file. Moves on several threads share it.
struct MoveRefusals {
  std::atomic<bool> noReplaceFlag{false};
  std::atomic<bool> hardLinks{false};
  /// The file system shows the two names of a hard link as two files (sshfs):
  /// they are then told to be one by their size, times, mode and owner.
  bool linksLookApart = false;
};

/// Whether a file system of this type (statfs's f_type) keeps a file's inode
/// number when it is renamed and over time. FAT and exFAT make their numbers
/// up from where an entry lies, and FUSE file systems (exfat-fuse, sshfs,
/// ...) hand out numbers of their own that a later run may see differently,
/// and sshfs even one number to each name of a hard link; there an undo
/// knows a file by its size and time instead, and a move by hard link its
/// two names by what the file system reports of the file. 0: not known.
bool KeepsFileNumbersOfType(unsigned long type);

/// Moves `from` to `to`, both relative to the folder `fd`, never replacing:
/// 1. renameat2 with RENAME_NOREPLACE, atomic;
/// 2. where the file system refuses that flag, linkat then unlinkat. The link
///    fails when the name exists, and a name is only removed once a status
///    call has just shown the other name to be the same file: should another
///    program put a file under the old name meanwhile, both are kept and the
///    move reports kReplacedDuringMove;
/// 3. where it has no hard links either (or refuses this one), a check that
///    the target is free and a plain rename. This last step is not atomic: an
///    entry created under the target name between the check and the rename
///    would be replaced.
/// With `refusals`, what the file system refused before is not asked again,
/// and what it refuses now is kept for the next moves.
OpResult MoveNoReplace(const MoveCalls& calls, int fd, const char* from, const char* to,
                       MoveRefusals* refusals = nullptr);

/// The reason given when another program renamed a file onto the old name
/// between the link and the unlink: the file that was moved is under the new
/// name, the other program's file under the old one.
inline constexpr const char* kReplacedDuringMove =
    "replaced by another file during the move; both kept, the earlier one in the subfolder";

/// Status and the system's description of an errno value.
OpResult ResultFromErrno(int error);

}  // namespace qarn
