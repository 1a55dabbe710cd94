// The file system on Linux: every call is relative to one open descriptor of
// the folder being ordered, so a run keeps working on the folder it opened.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"
#include "mask.h"
#include "posix_move.h"
#include "posix_rights.h"

namespace qarn {

namespace {

// The directory test's reading of a failed status call: the path (or a folder
// on it) not existing, a name too long and a link that loops mean "no
// directory"; any other reason, such as denied access, counts as one.
bool FailureMeansDirectory(int error) {
  return error != ENOENT && error != ENOTDIR && error != ENAMETOOLONG && error != ELOOP;
}

bool DirectoryTest(int fd, const Text& path) {
  struct statx target;
  if (statx(fd, path.c_str(), 0, STATX_TYPE, &target) != 0) return FailureMeansDirectory(errno);
  return S_ISDIR(target.stx_mode);
}

// The type of the file system the descriptor lies on (statfs), 0 when it
// cannot be told.
unsigned long FileSystemType(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return 0;
  return static_cast<unsigned long>(fs.f_type);
}

bool KeepsFileNumbers(int fd) { return KeepsFileNumbersOfType(FileSystemType(fd)); }

UnixTime FromStatx(const statx_timestamp& ts) {
  return {ts.tv_sec, static_cast<std::int32_t>(ts.tv_nsec)};
}

// Reads the folder open at `fd` (which it takes over and closes), entry by
// entry, until `visit` returns false. readdir tells the end of a folder from a
// failure only by errno.
template <typename Visit>
OpResult ReadFolder(int fd, Visit visit) {
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    close(fd);
    return ResultFromErrno(error);
  }
  errno = 0;
  while (const dirent* item = readdir(dir)) {
    if (!visit(dirfd(dir), *item)) {
      closedir(dir);
      return {};
    }
    errno = 0;
  }
  const int error = errno;
  closedir(dir);
  return error != 0 ? ResultFromErrno(error) : OpResult{};
}

// What the folder views show of an entry: links followed, and a link whose
// target is missing as itself. False when the entry cannot be looked at.
bool ViewStatus(int folderFd, const char* name, FolderEntry& entry) {
  constexpr unsigned kWanted = STATX_TYPE | STATX_SIZE | STATX_MTIME;
  struct statx st;
  if (statx(folderFd, name, 0, kWanted, &st) != 0 &&
      statx(folderFd, name, AT_SYMLINK_NOFOLLOW, kWanted, &st) != 0) {
    return false;
  }
  entry.isDirectory = S_ISDIR(st.stx_mode);
  entry.compressed = (st.stx_attributes & STATX_ATTR_COMPRESSED) != 0;
  entry.size = st.stx_size;
  entry.modified = FromStatx(st.stx_mtime);
  return true;
}

// Most file systems tell an entry's kind in the listing; only folders, links
// and entries of unknown kind may turn out to be folders.
bool MayBeFolder(unsigned char type) {
  return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

OpResult ListFolderAt(const Text& path, ListScope scope, const EntryVisitor& visit) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ResultFromErrno(errno);
  return ReadFolder(fd, [scope, &visit](int dirFd, const dirent& item) {
    const std::string_view name = item.d_name;
    if (name == "." || name == ".." ||
        (scope == ListScope::FoldersOnly && !MayBeFolder(item.d_type))) {
      return true;
    }
    FolderEntry entry;
    entry.name = name;
    const bool known = ViewStatus(dirFd, item.d_name, entry);
    return !(scope == ListScope::Everything || (known && entry.isDirectory)) || visit(entry);
  });
}

// Where every call is a round trip over a network, a run keeps this many
// moves under way at once; the waits then overlap. The kernel still takes
// the changes to one folder one at a time (a link into a subfolder, the
// removal of the old name), so beyond a few more add little: on 2,000 files
// over an SFTP share with 1 ms each way, 8, 16 and 64 took about the same
// time, half that of one at a time (18 s against 37 s).
constexpr std::size_t kNetworkMovesInFlight = 16;

// The file system is told by its type (statfs), not by timing the first
// moves: a local disk busy with other work answers as slowly as a share, and
// on a local file system the kernel takes renames in one folder one after
// another anyway, so threads would add their cost and save nothing. FUSE
// counts as a network: sshfs and most other FUSE file systems are one, and
// a FUSE daemon answers each call across a process boundary at least.
bool IsNetworkFileSystem(unsigned long type) {
  switch (type) {
    case 0x65735546UL:  // FUSE (sshfs, rclone, ...)
    case 0x6969UL:      // NFS
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2 (the kernel's SMB client)
    case 0x517BUL:      // SMB (the old client)
    case 0x01021997UL:  // 9p
    case 0x5346414FUL:  // AFS
    case 0x6B414653UL:  // kAFS
    case 0x00C36400UL:  // Ceph
    case 0x73757245UL:  // Coda
    case 0x564CUL:      // NCP
      return true;
    default:
      return false;
  }
}

// A run's environment may set the number whatever the file system
// (RunEnvironment::movesInFlight).
std::size_t MovesInFlightFor(unsigned long type) {
  return IsNetworkFileSystem(type) ? kNetworkMovesInFlight : 1;
}

class PosixFolder final : public Folder {
 public:
  explicit PosixFolder(int fd) : PosixFolder(fd, FileSystemType(fd)) {}
  PosixFolder(int fd, unsigned long type)
      : fd_(fd),
        keepsNumbers_(KeepsFileNumbersOfType(type)),
        movesInFlight_(MovesInFlightFor(type)) {
    struct stat st;
    if (keepsNumbers_ && fstat(fd_, &st) == 0) volume_ = st.st_dev;
    // Where the numbers do not last, they may not even tell one file under
    // two names (sshfs numbers each name anew), so the move by hard link
    // tells its two names apart by what the server reports of the file.
    rights_ = RightsOf(fd_);
    refusals_.linksLookApart = !keepsNumbers_;
    procFds_ = refusals_.linksLookApart && access("/proc/self/fd", X_OK) == 0;
  }
  ~PosixFolder() override { close(fd_); }
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  OpResult List(const Text& mask, NameList& names) override {
    names = NameList();
    const int listFd = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return ResultFromErrno(errno);
    const Mask matcher(mask);
    OpResult read = ReadFolder(listFd, [&matcher, &names](int, const dirent& entry) {
      if (!matcher.Matches(entry.d_name)) return true;
      const ListedKind kind = entry.d_type == DT_REG       ? ListedKind::File
                              : entry.d_type == DT_UNKNOWN ? ListedKind::Unknown
                                                           : ListedKind::Other;
      names.Add(entry.d_name, kind, entry.d_ino);
      return true;
    });
    if (!read.ok()) names = NameList();
    return read;
  }

  EntryInfo Examine(TextView name) override {
    constexpr unsigned kWanted = STATX_TYPE | STATX_MTIME | STATX_BTIME | STATX_INO | STATX_SIZE;
    EntryInfo info;
    struct statx own;
    if (statx(fd_, name.data(), AT_SYMLINK_NOFOLLOW, kWanted, &own) != 0) {
      const int error = errno;
      info.isDirectory = FailureMeansDirectory(error);
      info.modifiedError = std::strerror(error);
      return info;
    }
    info.creationKnown = true;
    info.creationIsBirth = (own.stx_mask & STATX_BTIME) != 0;
    info.creation = info.creationIsBirth ? FromStatx(own.stx_btime) : FromStatx(own.stx_mtime);
    info.identity = {makedev(own.stx_dev_major, own.stx_dev_minor),
                     keepsNumbers_ ? own.stx_ino : 0};
    info.size = own.stx_size;
    if (!S_ISLNK(own.stx_mode)) {
      info.isDirectory = S_ISDIR(own.stx_mode);
      info.modifiedKnown = true;
      info.modified = FromStatx(own.stx_mtime);
      return info;
    }
    // A link: the directory test and the modification time belong to its target.
    struct statx target;
    if (statx(fd_, name.data(), 0, STATX_TYPE | STATX_MTIME, &target) != 0) {
      const int error = errno;
      info.isDirectory = FailureMeansDirectory(error);
      info.modifiedError = std::strerror(error);
      return info;
    }
    info.isDirectory = S_ISDIR(target.stx_mode);
    info.modifiedKnown = true;
    info.modified = FromStatx(target.stx_mtime);
    return info;
  }

  OpResult CreateDirectory(const Text& relativePath) override {
    if (mkdirat(fd_, relativePath.c_str(), 0777) == 0) return {};
    return ResultFromErrno(errno);
  }

  OpResult Move(TextView name, const Text& relativeTarget) override {
    if (rights_.shared) {
      const std::size_t first = relativeTarget.find('/');
      if (first != Text::npos) {
        OpResult refused = SharedLinkRefusal(fd_, rights_, relativeTarget.substr(0, first));
        if (!refused.ok()) return refused;
      }
    }
    // procFds_ only where the link count tells nothing: elsewhere, as on
    // every local file system, the move goes by the target's path.
    const std::size_t slash = procFds_ ? relativeTarget.rfind('/') : Text::npos;
    if (slash == Text::npos) {
      return MoveNoReplace(SystemMoveCalls(), fd_, name.data(), relativeTarget.c_str(), &refusals_);
    }
    // Where the link count tells nothing (sshfs shows 1 whatever the names),
    // it cannot show the new name of a file whose subfolder was renamed away
    // right after the link. There the move names its subfolder as opened
    // just before (O_PATH: no call to the server), through /proc/self/fd,
    // so that the status call after the link finds the new name in the
    // renamed folder, and the move completes there, as it does where the
    // link count shows the second name.
    const int subfolder =
        openat(fd_, relativeTarget.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (subfolder < 0) return ResultFromErrno(errno);
    const std::string through =
        "/proc/self/fd/" + std::to_string(subfolder) + relativeTarget.substr(slash);
    OpResult moved =
        MoveNoReplace(SystemMoveCalls(), fd_, name.data(), through.c_str(), &refusals_);
    close(subfolder);
    return moved;
  }

  PathKind Look(const Text& relativePath, bool followLink, OpResult& error) override {
    struct statx st;
    const int flags = followLink ? 0 : AT_SYMLINK_NOFOLLOW;
    if (statx(fd_, relativePath.c_str(), flags, STATX_TYPE, &st) == 0) {
      return S_ISDIR(st.stx_mode) ? PathKind::Directory : PathKind::Other;
    }
    const int failure = errno;
    // A link whose target is missing exists all the same.
    if (failure == ENOENT && (!followLink || statx(fd_, relativePath.c_str(), AT_SYMLINK_NOFOLLOW,
                                                   STATX_TYPE, &st) != 0)) {
      return PathKind::Missing;
    }
    error = ResultFromErrno(failure);
    return PathKind::Unknown;
  }

  EntryFacts Inspect(const Text& relativePath) override {
    return InspectAt(fd_, rights_, relativePath);
  }

  OpResult ForeseeMove(TextView name, const Text* into, bool nameTaken) override {
    return Foresee().Move(name.data(), into, nameTaken);
  }

  OpResult ForeseeCreate(const Text& /*relativePath*/) override { return Foresee().Create(); }

  OpResult RemoveEmptyDirectory(const Text& relativePath) override {
    if (unlinkat(fd_, relativePath.c_str(), AT_REMOVEDIR) == 0) return {};
    return ResultFromErrno(errno);
  }

  std::optional<std::uint64_t> DirectoryGeneration(const Text& relativePath) override {
    // FS_IOC_GETVERSION: ext4, XFS and Btrfs keep one; tmpfs and FUSE do
    // not (ENOTTY). A folder opens without blocking, unlike a FIFO.
    const int dir =
        openat(fd_, relativePath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return std::nullopt;
    int generation = 0;
    const bool known = ioctl(dir, FS_IOC_GETVERSION, &generation) == 0;
    close(dir);
    if (!known) return std::nullopt;
    return static_cast<std::uint32_t>(generation);
  }

  std::uint64_t Volume() override { return volume_; }
  std::size_t MovesInFlight() override { return movesInFlight_; }

 private:
  int fd_;
  bool keepsNumbers_;
  std::uint64_t volume_ = 0;  // 0: no lasting file numbers
  std::size_t movesInFlight_;
  MoveRefusals refusals_;
  bool procFds_ = false;  // /proc/self/fd names open folders
  FolderRights rights_;
  std::optional<MoveForesight> foresee_;  // made for a preview's first move

  MoveForesight& Foresee() {
    if (!foresee_) foresee_.emplace(fd_, rights_);
    return *foresee_;
  }
};

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<Folder> OpenFolder(const Text& path, OpResult& error) override {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      error = ResultFromErrno(errno);
      return nullptr;
    }
    return std::make_unique<PosixFolder>(fd);
  }

  bool IsDirectory(const Text& path) override { return DirectoryTest(AT_FDCWD, path); }

  std::optional<FileIdentity> IdentityOf(const Text& path) override {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
  }

  std::optional<Text> AbsolutePathOf(const Text& path) override {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    Text absolute(resolved);
    std::free(resolved);
    return absolute;
  }

  bool KeepsFileNumbers(const Text& path) override {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool keeps = fd >= 0 && qarn::KeepsFileNumbers(fd);
    if (fd >= 0) close(fd);
    return keeps;
  }

  OpResult ListFolder(const Text& path, ListScope scope, const EntryVisitor& visit) override {
    return ListFolderAt(path, scope, visit);
  }

  OpResult MoveEntry(const Text& from, const Text& to) override {
    // AT_FDCWD: the paths are taken as given, relative ones from the
    // current folder.
    return MoveNoReplace(SystemMoveCalls(), AT_FDCWD, from.c_str(), to.c_str());
  }
};

}  // namespace

OpResult RefusalResult(Refusal refusal) {
  switch (refusal) {
    case Refusal::NameTaken:
      return ResultFromErrno(EEXIST);
    case Refusal::NotAFolder:
      return ResultFromErrno(ENOTDIR);
    case Refusal::NotFound:
      return ResultFromErrno(ENOENT);
    case Refusal::TooManyLinks:
      break;
  }
  return ResultFromErrno(ELOOP);
}

FileSystem& SystemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace qarn
