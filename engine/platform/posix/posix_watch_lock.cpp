// The watches' locks on Linux: flock(2) on a file in the state folder, shared
// by the watches of a folder and taken alone by an undo of it. The kernel
// lets a flock go when the last descriptor of it closes, so a watch that is
// killed, or crashes, leaves no lock behind.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "posix_move.h"
#include "state_folder.h"
#include "watch_lock.h"

namespace qarn {

namespace {

class PosixFolderLock final : public FolderLock {
 public:
  /// Holds `fd`'s flock; removes `path`, when given, before letting go.
  explicit PosixFolderLock(int fd, std::string path = {}) : fd_(fd), path_(std::move(path)) {}
  ~PosixFolderLock() override {
    if (!path_.empty()) unlink(path_.c_str());
    if (fd_ >= 0) close(fd_);
  }
  PosixFolderLock(const PosixFolderLock&) = delete;
  PosixFolderLock& operator=(const PosixFolderLock&) = delete;

 private:
  int fd_;  // -1: nothing to hold
  std::string path_;
};

std::string LockName(const FileIdentity& folder) {
  char name[64];
  (void)std::snprintf(name, sizeof name, "watch-%llx-%llx.lock",
                      static_cast<unsigned long long>(folder.volume),
                      static_cast<unsigned long long>(folder.file));
  return name;
}

OpResult LockError(const std::string& path, int error) {
  return {Status::Other, "can't lock " + path + ": " + ResultFromErrno(error).message};
}

// Takes the flock of `fd` in `mode`, over signals; 0 or the errno.
int Flock(int fd, int mode) {
  while (flock(fd, mode) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Opens the file at `path` with `flags` and takes its flock in `mode`: 0,
// with the descriptor in `fd`, or the errno. An undo removes the file when
// it lets go, so a lock taken on a file no longer at `path` holds nothing,
// and the file there is opened anew.
int OpenLocked(const std::string& path, int flags, int mode, int& fd) {
  for (;;) {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    if (const int locked = Flock(fd, mode); locked != 0) {
      close(fd);
      fd = -1;
      return locked;
    }
    struct stat held, named;
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      return 0;
    }
    close(fd);
  }
}

class PosixWatchLocks final : public WatchLocks {
 public:
  explicit PosixWatchLocks(std::string folder) : folder_(std::move(folder)) {}

  std::unique_ptr<FolderLock> ForWatch(const FileIdentity& folder, OpResult& error) override {
    // Without a state folder there is no journal either, so no undo to keep
    // out.
    const std::string& state = folder_;
    if (state.empty()) return std::make_unique<PosixFolderLock>(-1);
    const std::string path = state + "/" + LockName(folder);
    if (const int made = MakeFolders(state); made != 0) {
      error = LockError(path, made);
      return nullptr;
    }
    int fd = -1;
    if (const int failed = OpenLocked(path, O_RDWR | O_CREAT, LOCK_SH, fd); failed != 0) {
      error = LockError(path, failed);
      return nullptr;
    }
    return std::make_unique<PosixFolderLock>(fd);
  }

  std::unique_ptr<FolderLock> ForUndo(const FileIdentity& folder, bool& watched,
                                      OpResult& error) override {
    watched = false;
    const std::string& state = folder_;
    if (state.empty()) return std::make_unique<PosixFolderLock>(-1);
    const std::string path = state + "/" + LockName(folder);
    int fd = -1;
    int failed = OpenLocked(path, O_RDWR | O_CREAT, LOCK_EX | LOCK_NB, fd);
    // A state folder the user may only read: a watch's file is there, or
    // no watch holds the folder.
    if (failed == EACCES || failed == EROFS) {
      failed = OpenLocked(path, O_RDONLY, LOCK_EX | LOCK_NB, fd);
    }
    if (failed == EWOULDBLOCK) {
      watched = true;
      return nullptr;
    }
    // No state folder (or a file in its place), or no lock file where none
    // can be made: no watch has taken the lock, as a watch makes both first.
    if (failed == ENOENT || failed == ENOTDIR) return std::make_unique<PosixFolderLock>(-1);
    if (failed != 0) {
      error = LockError(path, failed);
      return nullptr;
    }
    // Removed while held, so that undos leave no file behind; a watch that
    // opened it meanwhile opens the next one.
    return std::make_unique<PosixFolderLock>(fd, path);
  }

 private:
  const std::string folder_;  // empty: the user has none
};

}  // namespace

std::unique_ptr<WatchLocks> SystemWatchLocks(const Text& folder) {
  return std::make_unique<PosixWatchLocks>(folder);
}

}  // namespace qarn
