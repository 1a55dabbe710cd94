// Moving a file on Linux without ever replacing an existing entry.
#pragma once

#include "file_system.h"

namespace qarn {

/// The system calls the move is made of, so tests can make a file system
/// refuse one of them.
struct MoveCalls {
  int (*renameNoReplace)(int fd, const char* from, const char* to);  // renameat2 with RENAME_NOREPLACE
  int (*link)(int fd, const char* from, const char* to);             // linkat, links not followed
  int (*unlink)(int fd, const char* path);                           // unlinkat of a non-directory
  int (*exists)(int fd, const char* path);  // 1 when an entry exists, 0 when not, -1 on error
  int (*rename)(int fd, const char* from, const char* to);  // plain renameat, which may replace
};

const MoveCalls& SystemMoveCalls();

/// Moves `from` to `to`, both relative to the folder `fd`, never replacing:
/// 1. renameat2 with RENAME_NOREPLACE, atomic;
/// 2. where the file system refuses that flag, linkat then unlinkat, also
///    atomic in what it never replaces (the link fails when the name exists);
/// 3. where it has no hard links either, a check that the target is free and
///    a plain rename. This last step is not atomic: an entry created under the
///    target name between the check and the rename would be replaced.
OpResult MoveNoReplace(const MoveCalls& calls, int fd, const char* from, const char* to);

/// Status and the system's description of an errno value.
OpResult ResultFromErrno(int error);

}  // namespace qarn
