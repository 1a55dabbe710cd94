#include "posix_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qarn {

namespace {

int SysRenameNoReplace(int fd, const char* from, const char* to) {
  return renameat2(fd, from, fd, to, RENAME_NOREPLACE);
}
int SysLink(int fd, const char* from, const char* to) { return linkat(fd, from, fd, to, 0); }
int SysUnlink(int fd, const char* path) { return unlinkat(fd, path, 0); }
int SysStatus(int fd, const char* path, struct stat* info) {
  return fstatat(fd, path, info, AT_SYMLINK_NOFOLLOW);
}
int SysRename(int fd, const char* from, const char* to) { return renameat(fd, from, fd, to); }

// Whether the file system that `path` (relative to `fd`) lies on shows a
// hard link's two names as two files; asked only where no folder's move
// learnt it beforehand, such as a journal renamed in the state folder.
bool LinksLookApartAt(int fd, const char* path) {
  const int opened = openat(fd, path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) return false;
  struct statfs info {};
  const bool known = fstatfs(opened, &info) == 0;
  close(opened);
  return known && !KeepsFileNumbersOfType(static_cast<unsigned long>(info.f_type));
}

// The file system does not know the no-replace flag.
bool FlagRefused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// The file system has no hard links (vfat, exfat and some network shares), or
// refuses this one (fs.protected_hardlinks for another user's file, a folder).
bool LinksRefused(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Of those, the answers of a file system that has no hard links at all. EPERM
// is left out: the kernel gives it for one file it will not link, too.
bool LinksUnsupported(int error) { return error == EOPNOTSUPP || error == ENOSYS; }

// sshfs shows the two names of a hard link as two files, each with its own
// inode number and a link count of 1 (as its manual says): there, one file
// under two names is told by what the server reports of it instead.
bool SameFile(const struct stat& a, const struct stat& b, bool linksLookApart) {
  if (!linksLookApart) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  return a.st_dev == b.st_dev && a.st_mode == b.st_mode && a.st_size == b.st_size &&
         a.st_uid == b.st_uid && a.st_gid == b.st_gid && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Takes away the name `path` only while it still names `linked`: a file that
// another program renamed onto it meanwhile is theirs and stays.
void RemoveNameIfStill(const MoveCalls& calls, int fd, const char* path, const struct stat& linked,
                       bool linksLookApart) {
  struct stat now {};
  if (calls.status(fd, path, &now) == 0 && SameFile(now, linked, linksLookApart)) {
    calls.unlink(fd, path);
  }
}

// The second half of the move by hard link: the file now has both names, and
// the old one goes. Other programs may rename files onto either name at any
// time (a browser finishing "x.part" -> "x"), so a name is only taken away
// right after a status call showed the other name to hold the same file;
// whatever else is found, both names stay. `source` is the file the old name
// held before the link.
OpResult RemoveOldName(const MoveCalls& calls, int fd, const char* from, const char* to,
                       const struct stat& source, bool linksLookApart) {
  struct stat target {};
  struct stat current {};
  const bool targetSeen = calls.status(fd, to, &target) == 0;
  const int targetError = errno;
  if (calls.status(fd, from, &current) != 0) {
    // Another program renamed or deleted the file after the link: our new name
    // goes too, rather than keep the file here as well or bring it back.
    const int error = errno;
    if (targetSeen && SameFile(target, source, linksLookApart)) {
      RemoveNameIfStill(calls, fd, to, target, linksLookApart);
    }
    return ResultFromErrno(error);
  }
  // When the new name cannot be looked up any more (its folder was renamed
  // away right after the link), a link count higher than before the link
  // still shows that the file has a second name, so removing the old one
  // cannot lose it.
  const bool sameFile =
      targetSeen ? SameFile(current, target, linksLookApart)
                 : SameFile(current, source, linksLookApart) && current.st_nlink > source.st_nlink;
  if (sameFile) {
    if (calls.unlink(fd, from) == 0) return {};
    // Leave the file where it was rather than under two names.
    const int error = errno;
    if (targetSeen) RemoveNameIfStill(calls, fd, to, target, linksLookApart);
    return ResultFromErrno(error);
  }
  if (!targetSeen) return ResultFromErrno(targetError);
  // The old name still holds our file, so another program's file took the new
  // name from our link.
  if (SameFile(current, source, linksLookApart)) return ResultFromErrno(EEXIST);
  return {Status::Other, kReplacedDuringMove};
}

// Without hard links only a plain rename is left, which replaces. The check
// that the name is free comes straight before it, so that the moment in which
// a file created there by another program would be replaced is as short as
// two system calls in a row.
OpResult CheckAndRename(const MoveCalls& calls, int fd, const char* from, const char* to) {
  struct stat existing {};
  if (calls.status(fd, to, &existing) == 0) return ResultFromErrno(EEXIST);
  if (errno != ENOENT) return ResultFromErrno(errno);
  if (calls.rename(fd, from, to) == 0) return {};
  return ResultFromErrno(errno);
}

}  // namespace

const MoveCalls& SystemMoveCalls() {
  static const MoveCalls calls = {SysRenameNoReplace, SysLink, SysUnlink, SysStatus, SysRename};
  return calls;
}

OpResult ResultFromErrno(int error) {
  Status status = Status::Other;
  switch (error) {
    case EEXIST:
    case ENOTEMPTY:
      status = Status::AlreadyExists;
      break;
    case ENOENT:
    case ENOTDIR:
      status = Status::NotFound;
      break;
    case EXDEV:
      status = Status::CrossDevice;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      status = Status::AccessDenied;
      break;
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
      status = Status::Unsupported;
      break;
    default:
      break;
  }
  return {status, std::strerror(error)};
}

bool KeepsFileNumbersOfType(unsigned long type) {
  constexpr unsigned long kMsdos = 0x4d44;
  constexpr unsigned long kExfat = 0x2011bab0;
  constexpr unsigned long kFuse = 0x65735546;
  return type != 0 && type != kMsdos && type != kExfat && type != kFuse;
}

OpResult MoveNoReplace(const MoveCalls& calls, int fd, const char* from, const char* to,
                       MoveRefusals* refusals) {
  int error = 0;
  if (refusals == nullptr || !refusals->noReplaceFlag.load(std::memory_order_relaxed)) {
    if (calls.renameNoReplace(fd, from, to) == 0) return {};
    error = errno;
    if (!FlagRefused(error)) return ResultFromErrno(error);
    if (refusals != nullptr) refusals->noReplaceFlag.store(true, std::memory_order_relaxed);
  }
  if (refusals == nullptr || !refusals->hardLinks.load(std::memory_order_relaxed)) {
    struct stat source {};
    if (calls.status(fd, from, &source) != 0) return ResultFromErrno(errno);
    if (calls.link(fd, from, to) == 0) {
      const bool apart = refusals != nullptr ? refusals->linksLookApart : LinksLookApartAt(fd, to);
      return RemoveOldName(calls, fd, from, to, source, apart);
    }
    error = errno;
    if (!LinksRefused(error)) return ResultFromErrno(error);
    if (refusals != nullptr && LinksUnsupported(error)) {
      refusals->hardLinks.store(true, std::memory_order_relaxed);
    }
  }
  return CheckAndRename(calls, fd, from, to);
}

}  // namespace qarn
