// The journals on Linux, in $XDG_STATE_HOME/quarrin or ~/.local/state/quarrin.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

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
class PosixJournalFile final : public JournalFile {
 public:
  explicit PosixJournalFile(int fd) : fd_(fd) {}
  ~PosixJournalFile() override {
    if (map_ != nullptr) munmap(map_, kWindow);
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
    return {};
  }

  OpResult Sync() override {
    // The windows unmapped before are in the page cache, which the data
    // sync writes out with the rest.
    if (map_ != nullptr && msync(map_, length_ - windowStart_, MS_SYNC) != 0) {
      return ResultFromErrno(errno);
    }
    if (fdatasync(fd_) != 0) return ResultFromErrno(errno);
    return {};
  }

 private:
  static constexpr std::size_t kWindow = 1U << 20;

  int NextWindow() {
    const std::size_t start = map_ == nullptr ? 0 : windowStart_ + kWindow;
    int error = posix_fallocate(fd_, static_cast<off_t>(start), static_cast<off_t>(kWindow));
    // A file system that cannot reserve blocks still takes the new size.
    if (error == EOPNOTSUPP || error == EINVAL) {
      error = ftruncate(fd_, static_cast<off_t>(start + kWindow)) == 0 ? 0 : errno;
    }
    if (error != 0) return error;
    void* map =
        mmap(nullptr, kWindow, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(start));
    if (map == MAP_FAILED) return errno;
    if (map_ != nullptr) munmap(map_, kWindow);
    map_ = map;
    windowStart_ = start;
    return 0;
  }

  int fd_;
  void* map_ = nullptr;
  std::size_t windowStart_ = 0;
  std::size_t length_ = 0;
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
