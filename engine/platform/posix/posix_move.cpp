#include "posix_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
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
int SysExists(int fd, const char* path) {
  struct stat st;
  if (fstatat(fd, path, &st, AT_SYMLINK_NOFOLLOW) == 0) return 1;
  return errno == ENOENT ? 0 : -1;
}
int SysRename(int fd, const char* from, const char* to) { return renameat(fd, from, fd, to); }

// The file system does not know the no-replace flag.
bool FlagRefused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// The file system has no hard links (vfat, exfat and some network shares), or
// refuses this one.
bool LinksRefused(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

}  // namespace

const MoveCalls& SystemMoveCalls() {
  static const MoveCalls calls = {SysRenameNoReplace, SysLink, SysUnlink, SysExists, SysRename};
  return calls;
}

OpResult ResultFromErrno(int error) {
  Status status = Status::Other;
  switch (error) {
    case EEXIST:
    case ENOTEMPTY: status = Status::AlreadyExists; break;
    case ENOENT:
    case ENOTDIR: status = Status::NotFound; break;
    case EXDEV: status = Status::CrossDevice; break;
    case EACCES:
    case EPERM:
    case EROFS: status = Status::AccessDenied; break;
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP: status = Status::Unsupported; break;
    default: break;
  }
  return {status, std::strerror(error)};
}

OpResult MoveNoReplace(const MoveCalls& calls, int fd, const char* from, const char* to) {
  if (calls.renameNoReplace(fd, from, to) == 0) return {};
  int error = errno;
  if (!FlagRefused(error)) return ResultFromErrno(error);

  if (calls.link(fd, from, to) == 0) {
    if (calls.unlink(fd, from) == 0) return {};
    error = errno;
    // Leave the file where it was rather than under two names.
    calls.unlink(fd, to);
    return ResultFromErrno(error);
  }
  error = errno;
  if (!LinksRefused(error)) return ResultFromErrno(error);

  const int exists = calls.exists(fd, to);
  if (exists != 0) return ResultFromErrno(exists > 0 ? EEXIST : errno);
  if (calls.rename(fd, from, to) == 0) return {};
  return ResultFromErrno(errno);
}

}  // namespace qarn
