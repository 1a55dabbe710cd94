// The journals on Linux, in $XDG_STATE_HOME/quarrin or ~/.local/state/quarrin.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "journal.h"
#include "posix_move.h"

namespace qarn {

namespace {

// The state folder: $XDG_STATE_HOME when it is an absolute path, as the base
// directory rules ask; else ~/.local/state. Empty when neither is known.
std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/quarrin";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/quarrin";
  return {};
}

// Creates `path` and the folders above it that are missing; private to the
// user, as the journals name their files.
int MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// A journal written through a shared mapping of its file: a record copied
// into it is in the system's page cache at once, so it survives the program
// being killed, and writing it costs no system call. Only a window of the
// file is mapped at a time, so the program's memory stays the same however
// long the journal grows; the blocks of each window are reserved before it is
// mapped, so that a full disk shows as an error here and not as a fault when
// the mapping is written. When it is closed the file is cut to what was
// written; after a kill the rest stays zeros, which a reader takes as the end.
//
// Once a journal grows past a first stretch, a thread of its own does the
// waiting off the run's path: it reserves and maps the next window before it
// is needed, faulting its pages in, and it makes the syncs. A sync asked for
// is begun at once and waited for only at the next one, so what a power cut
// may take is at most what was written since the sync before the last.
class PosixJournalFile final : public JournalFile {
 public:
  explicit PosixJournalFile(int fd) : fd_(fd) {}
  ~PosixJournalFile() override {
    if (helper_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // A window reserved ahead is not waited for; a sync under way is.
        stopping_ = true;
      }
      wake_.notify_all();
      helper_.join();
    }
    if (ready_.map != nullptr) munmap(ready_.map, kWindow);
    if (map_ != nullptr && unmapped_ < kWindow) {
      munmap(static_cast<char*>(map_) + unmapped_, kWindow - unmapped_);
    }
    if (ftruncate(fd_, static_cast<off_t>(length_)) != 0) {
      // The zeros stay: they read as the end.
    }
    close(fd_);
  }
  PosixJournalFile(const PosixJournalFile&) = delete;
  PosixJournalFile& operator=(const PosixJournalFile&) = delete;

  OpResult Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      if (map_ == nullptr || length_ == windowStart_ + kWindow) {
        if (const int error = NextWindow(); error != 0) return ResultFromErrno(error);
      }
      const std::size_t room = windowStart_ + kWindow - length_;
      const std::size_t part = std::min(room, bytes.size());
      std::memcpy(static_cast<char*>(map_) + (length_ - windowStart_), bytes.data(), part);
      length_ += part;
      bytes.remove_prefix(part);
    }
    if (!helper_.joinable() && length_ >= kFirstStretch) StartHelper();
    return {};
  }

  OpResult Sync() override {
    if (!helper_.joinable()) {
      const int error = SyncRange(syncedTo_, length_);
      if (error != 0) return ResultFromErrno(error);
      syncedTo_ = length_;
      return {};
    }
    // The pages written in full leave the run's mapping first. Writing a
    // page out takes away the write access of every mapping of it, and for
    // a mapping in this process each page costs an interruption of the run
    // on its processor; one unmapping costs one for them all.
    const std::size_t whole = (length_ - windowStart_) / page_ * page_;
    if (whole > unmapped_) {
      munmap(static_cast<char*>(map_) + unmapped_, whole - unmapped_);
      unmapped_ = whole;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !syncWanted_; });
    const int error = std::exchange(syncError_, 0);
    if (error != 0) return ResultFromErrno(error);
    syncWanted_ = true;
    syncEnd_ = length_;
    lock.unlock();
    wake_.notify_all();
    return {};
  }

  OpResult Settle() override {
    if (!helper_.joinable()) return {};
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !syncWanted_; });
    const int error = std::exchange(syncError_, 0);
    return error == 0 ? OpResult{} : ResultFromErrno(error);
  }

 private:
  static constexpr std::size_t kWindow = 1U << 20;
  // Below this a run has no helper: most runs move a few files.
  static constexpr std::size_t kFirstStretch = kWindow / 16;

  struct Window {
    void* map = nullptr;
    std::size_t start = 0;
    int error = 0;
  };

  // Reserves the blocks of the window at `start` and maps it; `populate`
  // faults its pages in as well, so that writing them costs no fault.
  static Window MapWindow(int fd, std::size_t start, bool populate) {
    Window window;
    window.start = start;
    int error = posix_fallocate(fd, static_cast<off_t>(start), static_cast<off_t>(kWindow));
    // A file system that cannot reserve blocks still takes the new size.
    if (error == EOPNOTSUPP || error == EINVAL) {
      error = ftruncate(fd, static_cast<off_t>(start + kWindow)) == 0 ? 0 : errno;
    }
    if (error != 0) {
      window.error = error;
      return window;
    }
    void* map =
        mmap(nullptr, kWindow, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(start));
    if (map == MAP_FAILED) {
      window.error = errno;
      return window;
    }
    window.map = map;
    if (populate) Populate(map, kWindow);
    return window;
  }

  // A kernel without MADV_POPULATE_WRITE leaves the faults to the writes.
  static void Populate(void* from, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
    (void)madvise(from, length, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)length;
#endif
  }

  // Makes the bytes [from, to) of the journal survive a power cut: an msync
  // of a mapping of just that stretch is a data sync of that range, which
  // leaves the pages of the windows reserved ahead alone. Mapping it takes
  // in the windows unmapped before, which are in the page cache.
  int SyncRange(std::size_t from, std::size_t to) const {
    from -= from % page_;
    if (to <= from) return 0;
    void* map = mmap(nullptr, to - from, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(from));
    if (map == MAP_FAILED) return errno;
    const int error = msync(map, to - from, MS_SYNC) == 0 ? 0 : errno;
    munmap(map, to - from);
    return error;
  }

  int NextWindow() {
    const std::size_t start = map_ == nullptr ? 0 : windowStart_ + kWindow;
    Window next;
    if (helper_.joinable()) {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [this] { return !readyWanted_; });
      next = std::exchange(ready_, Window{});
      if (next.error == 0) {
        // The window after this one is made ready while this one is written;
        // the one written out is unmapped by the helper too.
        readyWanted_ = true;
        readyStart_ = start + kWindow;
        if (unmapped_ < kWindow) {
          retired_ = static_cast<char*>(map_) + unmapped_;
          retiredLength_ = kWindow - unmapped_;
        }
      }
      lock.unlock();
      wake_.notify_all();
    } else {
      next = MapWindow(fd_, start, false);
      if (next.error == 0 && map_ != nullptr) munmap(map_, kWindow);
    }
    if (next.error != 0) return next.error;
    map_ = next.map;
    windowStart_ = next.start;
    unmapped_ = 0;
    return 0;
  }

  void StartHelper() {
    readyWanted_ = true;
    readyStart_ = windowStart_ + kWindow;
    // The rest of the window being written is faulted in first.
    const std::size_t written = (length_ - windowStart_ + page_ - 1) / page_ * page_;
    if (written < kWindow) {
      populateAt_ = static_cast<char*>(map_) + written;
      populateLength_ = kWindow - written;
    }
    helper_ = std::thread([this] { Help(); });
  }

  void Help() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (populateAt_ != nullptr) {
      // The window cannot be unmapped meanwhile: only this thread does that.
      lock.unlock();
      Populate(populateAt_, populateLength_);
      lock.lock();
    }
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || syncWanted_ || readyWanted_ || retired_; });
      if (void* retired = std::exchange(retired_, nullptr)) {
        const std::size_t length = retiredLength_;
        lock.unlock();
        munmap(retired, length);
        lock.lock();
      }
      if (syncWanted_) {
        const std::size_t from = syncedTo_;
        const std::size_t to = syncEnd_;
        lock.unlock();
        const int error = SyncRange(from, to);
        lock.lock();
        if (error == 0) syncedTo_ = to;
        syncError_ = error;
        syncWanted_ = false;
        done_.notify_all();
      }
      if (stopping_) break;
      if (readyWanted_ && ready_.map == nullptr && ready_.error == 0) {
        const std::size_t start = readyStart_;
        lock.unlock();
        Window window = MapWindow(fd_, start, true);
        lock.lock();
        ready_ = window;
        readyWanted_ = false;
        done_.notify_all();
      }
    }
  }

  int fd_;
  const std::size_t page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* map_ = nullptr;
  std::size_t windowStart_ = 0;
  // The first bytes of the window, written and unmapped before a sync.
  std::size_t unmapped_ = 0;
  std::size_t length_ = 0;

  // Shared with the helper, under the mutex.
  std::thread helper_;
  std::mutex mutex_;
  std::condition_variable wake_;  // the helper's
  std::condition_variable done_;  // the run's
  bool stopping_ = false;
  void* populateAt_ = nullptr;
  std::size_t populateLength_ = 0;
  bool readyWanted_ = false;
  std::size_t readyStart_ = 0;
  Window ready_;
  void* retired_ = nullptr;
  std::size_t retiredLength_ = 0;
  bool syncWanted_ = false;
  std::size_t syncEnd_ = 0;
  std::size_t syncedTo_ = 0;
  int syncError_ = 0;
};

class PosixJournalStore final : public JournalStore {
 public:
  Text Location() override {
    const std::string folder = StateFolder();
    return folder.empty() ? Text("~/.local/state/quarrin") : folder;
  }

  std::unique_ptr<JournalFile> Create(const std::string& name, OpResult& error) override {
    const std::string folder = StateFolder();
    if (folder.empty()) {
      error = {Status::NotFound, "neither XDG_STATE_HOME nor HOME names a folder"};
      return nullptr;
    }
    if (const int made = MakeFolders(folder); made != 0) {
      error = ResultFromErrno(made);
      return nullptr;
    }
    const std::string path = folder + "/" + name;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = ResultFromErrno(errno);
      return nullptr;
    }
    // The new name itself is to survive a power cut too.
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return std::make_unique<PosixJournalFile>(fd);
  }

  std::vector<std::string> Names() override {
    std::vector<std::string> names;
    const std::string folder = StateFolder();
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
  }

  OpResult Read(const std::string& name, std::size_t limit, std::string& bytes) override {
    bytes.clear();
    const std::string path = StateFolder() + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ResultFromErrno(errno);
    char buffer[65536];
    while (bytes.size() < limit) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int error = errno;
        close(fd);
        return ResultFromErrno(error);
      }
      if (got == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    if (bytes.size() > limit) bytes.resize(limit);
    return {};
  }

  OpResult Rename(const std::string& from, const std::string& to) override {
    const std::string folder = StateFolder() + "/";
    return MoveNoReplace(SystemMoveCalls(), AT_FDCWD, (folder + from).c_str(),
                         (folder + to).c_str());
  }

  OpResult Remove(const std::string& name) override {
    if (unlink((StateFolder() + "/" + name).c_str()) == 0) return {};
    return ResultFromErrno(errno);
  }

  std::uint64_t NowMicroseconds() override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
  }

  std::uint64_t ProcessId() override { return static_cast<std::uint64_t>(getpid()); }
};

}  // namespace

JournalStore& SystemJournalStore() {
  static PosixJournalStore store;
  return store;
}

}  // namespace qarn
