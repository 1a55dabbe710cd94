// The watches' locks on Linux: flock(2) on a file in the state folder, shared
// by the watches of a folder and taken alone by an undo of it. The kernel
// lets a flock go when the last descriptor of it closes, so a watch that is
// killed, or crashes, leaves no lock behind.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "posix_move.h"
#include "state_folder.h"
#include "watch_lock.h"

namespace qarn {

namespace {

class PosixFolderLock final : public FolderLock {
 public:
  explicit PosixFolderLock(int fd) : fd_(fd) {}
  ~PosixFolderLock() override {
    if (fd_ >= 0) close(fd_);
  }
  PosixFolderLock(const PosixFolderLock&) = delete;
  PosixFolderLock& operator=(const PosixFolderLock&) = delete;

 private:
  int fd_;  // -1: nothing to hold
};

std::string LockName(const FileIdentity& folder) {
  char name[64];
  std::snprintf(name, sizeof name, "watch-%llx-%llx.lock",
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

class PosixWatchLocks final : public WatchLocks {
 public:
  std::unique_ptr<FolderLock> ForWatch(const FileIdentity& folder, OpResult& error) override {
    // Without a state folder there is no journal either, so no undo to keep
    // out.
    const std::string state = StateFolder();
    if (state.empty()) return std::make_unique<PosixFolderLock>(-1);
    const std::string path = state + "/" + LockName(folder);
    if (const int made = MakeFolders(state); made != 0) {
      error = LockError(path, made);
      return nullptr;
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = LockError(path, errno);
      return nullptr;
    }
    if (const int locked = Flock(fd, LOCK_SH); locked != 0) {
      close(fd);
      error = LockError(path, locked);
      return nullptr;
    }
    return std::make_unique<PosixFolderLock>(fd);
  }

  std::unique_ptr<FolderLock> ForUndo(const FileIdentity& folder, bool& watched,
                                      OpResult& error) override {
    watched = false;
    const std::string state = StateFolder();
    if (state.empty()) return std::make_unique<PosixFolderLock>(-1);
    const std::string path = state + "/" + LockName(folder);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A state folder the user may only read: a watch's file is there, or
    // no watch holds the folder.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // No state folder, or no lock file where none can be made: no watch
      // has taken the lock (a watch makes both first).
      if (errno == ENOENT) return std::make_unique<PosixFolderLock>(-1);
      error = LockError(path, errno);
      return nullptr;
    }
    if (const int locked = Flock(fd, LOCK_EX | LOCK_NB); locked != 0) {
      close(fd);
      if (locked == EWOULDBLOCK) {
        watched = true;
      } else {
        error = LockError(path, locked);
      }
      return nullptr;
    }
    return std::make_unique<PosixFolderLock>(fd);
  }
};

}  // namespace

WatchLocks& SystemWatchLocks() {
  static PosixWatchLocks locks;
  return locks;
}

}  // namespace qarn
