// The journals on Linux, in the state folder the program hands in.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "journal.h"
#include "posix_move.h"
#include "state_folder.h"

namespace qarn {

namespace {

// A journal written with plain writes at its end, a batch of moves at a
// time: once a write returns, what it wrote is in the system's page cache
// and survives the program being killed. A write that fails leaves nothing
// of itself behind, so the journal holds whole batches only.
//
// The syncs are made on a thread of the journal's own, started with the
// first one: a sync asked for is begun at once and waited for only at the
// next one, so what a power cut may take is at most what was written since
// the sync before the last, and the run does not wait for the disk.
class PosixJournalFile final : public JournalFile {
 public:
  explicit PosixJournalFile(int fd) : fd_(fd) {}
  ~PosixJournalFile() override {
    if (helper_.joinable()) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        // A sync asked for is still made.
        stopping_ = true;
      }
      wake_.notify_all();
      helper_.join();
    }
    close(fd_);
  }
  PosixJournalFile(const PosixJournalFile&) = delete;
  PosixJournalFile& operator=(const PosixJournalFile&) = delete;

  OpResult Write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote =
          pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(length_ + done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        const int error = wrote < 0 ? errno : EIO;
        // The part of the batch that was written goes again: a record cut
        // off by a full disk is not to be read as a move.
        if (done != 0 && ftruncate(fd_, static_cast<off_t>(length_)) != 0) {
          // Left as it is, the part reads as a last line cut off.
        }
        return ResultFromErrno(error);
      }
      done += static_cast<std::size_t>(wrote);
    }
    length_ += done;
    return {};
  }

  OpResult Sync() override {
    if (!helper_.joinable()) {
      try {
        helper_ = std::thread([this] { Help(); });
      } catch (const std::system_error&) {
        // No thread to be had: the run waits for the disk instead.
        return fdatasync(fd_) == 0 ? OpResult{} : ResultFromErrno(errno);
      }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !syncWanted_; });
    const int error = std::exchange(syncError_, 0);
    if (error != 0) return ResultFromErrno(error);
    syncWanted_ = true;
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
  void Help() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || syncWanted_; });
      if (syncWanted_) {
        lock.unlock();
        const int error = fdatasync(fd_) == 0 ? 0 : errno;
        lock.lock();
        syncError_ = error;
        syncWanted_ = false;
        done_.notify_all();
      }
      if (stopping_) return;
    }
  }

  int fd_;
  std::size_t length_ = 0;

  // Shared with the helper, under the mutex.
  std::thread helper_;
  std::mutex mutex_;
  std::condition_variable wake_;  // the helper's
  std::condition_variable done_;  // the run's
  bool stopping_ = false;
  bool syncWanted_ = false;
  int syncError_ = 0;
};

class PosixJournalStore final : public JournalStore {
 public:
  explicit PosixJournalStore(std::string folder) : folder_(std::move(folder)) {}

  Text Location() override {
    const std::string& folder = folder_;
    return folder.empty() ? Text("~/.local/state/quarrin") : folder;
  }

  std::unique_ptr<JournalFile> Create(const std::string& name, OpResult& error) override {
    const std::string& folder = folder_;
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
    const std::string& folder = folder_;
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
  }

  OpResult Read(const std::string& name, std::size_t limit, std::string& bytes) override {
    bytes.clear();
    const std::string path = folder_ + "/" + name;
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
    const std::string folder = folder_ + "/";
    return MoveNoReplace(SystemMoveCalls(), AT_FDCWD, (folder + from).c_str(),
                         (folder + to).c_str());
  }

  OpResult Remove(const std::string& name) override {
    if (unlink((folder_ + "/" + name).c_str()) == 0) return {};
    return ResultFromErrno(errno);
  }

  std::uint64_t NowMicroseconds() override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
  }

  std::uint64_t ProcessId() override { return static_cast<std::uint64_t>(getpid()); }

 private:
  const std::string folder_;  // empty: the user has none
};

}  // namespace

std::unique_ptr<JournalStore> SystemJournalStore(const Text& folder) {
  return std::make_unique<PosixJournalStore>(folder);
}

}  // namespace qarn
