// The watch mode on Linux: inotify on the folder, the stop source's
// descriptor beside it, and read leases to tell whether a file is open for
// writing (where no lease can be had, the open files that /proc shows).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "folder_watch.h"

namespace qarn {

namespace {

Text ErrorText(int error) { return std::strerror(error); }

// The changes a run cares about: files written and closed, arrived by name,
// or given other times (an age limit reads them). Moves out of the folder,
// the run's own included, are no news; nor are opens and reads.
constexpr std::uint32_t kFileEvents = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB;
// A list of the folder also shows what leaves it.
constexpr std::uint32_t kDepartures = IN_DELETE | IN_MOVED_FROM;
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// Whether descriptor `fd` of process `pid` was opened for writing, by the
// flags in /proc/PID/fdinfo/FD.
bool OpenedForWriting(int proc, const char* pid, const char* fd) {
  const Text path = Text(pid) + "/fdinfo/" + fd;
  const int info = openat(proc, path.c_str(), O_RDONLY | O_CLOEXEC);
  if (info < 0) return false;  // closed meanwhile
  char text[512];
  const ssize_t length = read(info, text, sizeof text - 1);
  close(info);
  if (length <= 0) return false;
  text[length] = '\0';
  const char* flags = std::strstr(text, "flags:");
  if (flags == nullptr) return false;
  const unsigned long mode = std::strtoul(flags + 6, nullptr, 8) & O_ACCMODE;
  return mode == O_WRONLY || mode == O_RDWR;
}

// Looks for a program that has the file (device, inode) open for writing
// among the descriptors that /proc shows: /proc/PID/fd/FD leads to the file
// and /proc/PID/fdinfo/FD tells how it was opened. The kernel shows a
// process's descriptors to root, and to a process of the same user unless
// it changed its user (set-user-ID programs); processes of other PID
// namespaces (containers) and of other machines (network file systems) are
// not seen at all. A program writing through a memory mapping whose
// descriptor it closed is not found either.
Hold FindWriter(dev_t device, ino_t inode) {
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* processes = proc < 0 ? nullptr : fdopendir(proc);
  if (processes == nullptr) {
    if (proc >= 0) close(proc);
    return Hold::Unknown;
  }
  bool found = false;
  while (!found) {
    const dirent* process = readdir(processes);
    if (process == nullptr) break;
    const char* pid = process->d_name;
    if (pid[0] < '1' || pid[0] > '9') continue;
    // Refused for the processes this user may not look into.
    const int fdFolder =
        openat(proc, (Text(pid) + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* fds = fdFolder < 0 ? nullptr : fdopendir(fdFolder);
    if (fds == nullptr) {
      if (fdFolder >= 0) close(fdFolder);
      continue;
    }
    while (const dirent* fd = readdir(fds)) {
      if (fd->d_name[0] == '.') continue;
      // What the system has at hand only, so that a file on a network file
      // system that no longer answers cannot stall the watch.
      struct statx file {};
      if (statx(fdFolder, fd->d_name, AT_STATX_DONT_SYNC, STATX_INO, &file) != 0) continue;
      if (file.stx_ino != inode || makedev(file.stx_dev_major, file.stx_dev_minor) != device) {
        continue;
      }
      if (OpenedForWriting(proc, pid, fd->d_name)) {
        found = true;
        break;
      }
    }
    closedir(fds);
  }
  closedir(processes);
  return found ? Hold::OpenForWriting : Hold::NoWriterSeen;
}

class LinuxFolderWatch final : public FolderWatch {
 public:
  // The folder is named by its path, not held open: while a program holds
  // a folder open, its removal is not reported.
  LinuxFolderWatch(int inotify, const Text& path, const struct stat& folder, StopSource& stop)
      : inotify_(inotify),
        prefix_(path + "/"),
        device_(folder.st_dev),
        inode_(folder.st_ino),
        stop_(stop) {}
  ~LinuxFolderWatch() override {
    Release();
    close(inotify_);
  }
  LinuxFolderWatch(const LinuxFolderWatch&) = delete;
  LinuxFolderWatch& operator=(const LinuxFolderWatch&) = delete;

  WaitResult Wait(std::int64_t timeoutMs) override {
    WaitResult result;
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_.Handle(), POLLIN, 0}};
    const int timeout =
        timeoutMs < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(timeoutMs, INT_MAX));
    const int ready = poll(fds, 2, timeout);
    if (stop_.StopRequested()) {
      result.end = WaitEnd::Stop;
      return result;
    }
    if (ready <= 0 || (fds[0].revents & POLLIN) == 0) {
      result.end = WaitEnd::TimedOut;  // also a signal of no interest (EINTR)
      return result;
    }
    result.end = WaitEnd::Changed;
    ReadEvents(result);
    return result;
  }

  bool StopRequested() override { return stop_.StopRequested(); }

  EntryState Look(TextView name) override {
    EntryState state;
    struct stat st {};
    if (fstatat(AT_FDCWD, PathOf(name), &st, AT_SYMLINK_NOFOLLOW) != 0) return state;
    state.exists = true;
    state.isDirectory = S_ISDIR(st.st_mode);
    // The change time moves with every write, truncation, rename and change
    // of times, and no program can set it back.
    state.changed = {st.st_ctim.tv_sec, static_cast<std::int32_t>(st.st_ctim.tv_nsec)};
    return state;
  }

  Hold HoldAgainstWriters(TextView name) override {
    Release();
    const char* path = PathOf(name);
    // Not following links, and never blocking on a FIFO; only regular files
    // are held.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd < 0) {
      // A write lease of another program (a file server) keeps readers out.
      if (errno == EWOULDBLOCK) return Hold::OpenForWriting;
      // A file the user may not read (mode 0200, say): no lease, but its
      // writers can be looked for. Links and the like have none that matter.
      if (fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
        return Hold::NoWriterSeen;
      }
      return FindWriter(st.st_dev, st.st_ino);
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return Hold::NoWriterSeen;
    }
    // A read lease is granted only while no one has the file open for
    // writing, and while it is held an open for writing waits (for at most
    // the kernel's lease-break-time) until it is released.
    if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
      held_ = fd;
      return Hold::Held;
    }
    const int error = errno;
    close(fd);
    if (error == EAGAIN) return Hold::OpenForWriting;
    // A lease needs the file's owner or CAP_LEASE, and a file system that
    // grants leases (network file systems may not).
    return FindWriter(st.st_dev, st.st_ino);
  }

  void Release() override {
    if (held_ < 0) return;
    (void)fcntl(held_, F_SETLEASE, F_UNLCK);
    close(held_);
    held_ = -1;
  }

  Text GoneReason() override {
    struct stat st {};
    if (stat(prefix_.c_str(), &st) != 0) return "the folder is no longer there";
    if (st.st_dev != device_ || st.st_ino != inode_) return "another folder has taken its place";
    return {};
  }

 private:
  const char* PathOf(TextView name) {
    path_.assign(prefix_).append(name);
    return path_.c_str();
  }

  void ReadEvents(WaitResult& result) {
    alignas(inotify_event) char buffer[65536];
    for (;;) {
      const ssize_t length = read(inotify_, buffer, sizeof buffer);
      if (length <= 0) return;  // EAGAIN: all read
      for (ssize_t offset = 0; offset < length;) {
        inotify_event event{};
        std::memcpy(&event, buffer + offset, sizeof event);
        const char* name = buffer + offset + sizeof(inotify_event);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
          result.lostTrack = true;
        } else if ((event.mask & kFolderGone) != 0) {
          result.end = WaitEnd::FolderGone;
          result.reason = (event.mask & IN_UNMOUNT) != 0 ? "the folder's file system was unmounted"
                          : (event.mask & IN_MOVE_SELF) != 0 ? "the folder was renamed or moved"
                                                             : "the folder was removed";
          return;
        } else if (event.len > 0 && (event.mask & IN_ISDIR) == 0) {
          result.names.emplace_back(name);
        }
      }
    }
  }

  int inotify_;
  Text prefix_;  // the folder's path and a separator
  Text path_;    // reused from name to name
  dev_t device_;
  ino_t inode_;
  StopSource& stop_;
  int held_ = -1;
};

// A program opening a file for writing while it is held breaks the lease,
// which sends the holder SIGIO, whose default would end the program; the
// hold ends within moments anyway.
bool IgnoreLeaseBreaks() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  return sigaction(SIGIO, &ignore, nullptr) == 0;
}

}  // namespace

std::unique_ptr<FolderWatch> WatchFolder(const Text& path, StopSource& stop, OpResult& error,
                                         WatchFor watchFor) {
  auto fail = [&error](const Text& what) {
    error = {Status::Other, what + QARN_T(": ") + ErrorText(errno)};
    return nullptr;
  };
  const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify < 0) return fail(QARN_T("inotify_init1"));
  struct stat folder {};
  const std::uint32_t events =
      kFileEvents | kFolderGone | (watchFor == WatchFor::AnyChange ? kDepartures : 0);
  if (inotify_add_watch(inotify, path.c_str(), events | IN_ONLYDIR) < 0 ||
      stat(path.c_str(), &folder) != 0 || !IgnoreLeaseBreaks()) {
    const int saved = errno;
    close(inotify);
    errno = saved;
    return fail(QARN_T("inotify_add_watch"));
  }
  return std::make_unique<LinuxFolderWatch>(inotify, path, folder, stop);
}

}  // namespace qarn
