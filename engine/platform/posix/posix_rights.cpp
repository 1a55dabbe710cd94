#include "posix_rights.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "posix_move.h"

namespace qarn {

namespace {

// As many links as the kernel follows in one path (MAXSYMLINKS).
constexpr int kMaxLinks = 40;

// Whether the process may remove any file from a sticky folder, as root
// may (CAP_FOWNER).
bool HasFownerCapability() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return geteuid() == 0;
  return (data[CAP_FOWNER / 32].effective & (1U << (CAP_FOWNER % 32))) != 0;
}

bool ForeignLink(const FolderRights& rights, uid_t linkOwner) {
  return rights.shared && linkOwner != rights.user && linkOwner != rights.owner;
}

OpResult ForeignLinkResult() { return {Status::AccessDenied, kForeignLinkReason}; }

// A link's target, as stored; empty when it cannot be read.
Text ReadLink(int fd, const char* path, std::size_t size) {
  std::vector<char> target(size + 2);
  const ssize_t length = readlinkat(fd, path, target.data(), target.size());
  if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return {};
  return Text(target.data(), static_cast<std::size_t>(length));
}

// The directory test's reading of a failed status call (see EntryInfo).
bool CountsAsDirectory(int error) {
  return error != ENOENT && error != ENOTDIR && error != ENAMETOOLONG && error != ELOOP;
}

}  // namespace

FolderRights RightsOf(int folderFd) {
  FolderRights rights;
  rights.user = geteuid();
  struct stat st {};
  if (fstat(folderFd, &st) != 0) return rights;
  rights.owner = st.st_uid;
  rights.sticky = (st.st_mode & S_ISVTX) != 0;
  rights.shared = rights.sticky && (st.st_mode & S_IWOTH) != 0;
  return rights;
}

OpResult SharedLinkRefusal(int folderFd, const FolderRights& rights, const Text& key) {
  if (!rights.shared) return {};
  Text name = key;
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat st {};
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
      return {};
    }
    if (ForeignLink(rights, st.st_uid)) return ForeignLinkResult();
    const Text target = ReadLink(folderFd, name.c_str(), static_cast<std::size_t>(st.st_size));
    const TextView sibling = SiblingOfLink(target);
    if (sibling.empty()) return {};
    name.assign(sibling);
  }
  return {};
}

EntryFacts InspectAt(int folderFd, const FolderRights& rights, const Text& path) {
  EntryFacts facts;
  constexpr unsigned kWanted = STATX_TYPE | STATX_INO | STATX_UID | STATX_MTIME | STATX_SIZE;
  struct statx st {};
  if (statx(folderFd, path.c_str(), AT_SYMLINK_NOFOLLOW, kWanted, &st) != 0) {
    const int error = errno;
    if (error == ENOENT) return facts;
    facts.kind = EntryFacts::Kind::Unknown;
    facts.error = ResultFromErrno(error);
    facts.countsAsDirectory = CountsAsDirectory(error);
    return facts;
  }
  if (S_ISDIR(st.stx_mode)) {
    facts.kind = EntryFacts::Kind::Directory;
    facts.identity = {makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino};
  } else if (S_ISLNK(st.stx_mode)) {
    facts.kind = EntryFacts::Kind::Link;
    facts.linkTarget = ReadLink(folderFd, path.c_str(), st.stx_size);
    facts.foreignLink = ForeignLink(rights, st.stx_uid);
  } else {
    facts.kind = EntryFacts::Kind::Other;
    facts.modifiedKnown = true;
    facts.modified = {st.stx_mtime.tv_sec, static_cast<std::int32_t>(st.stx_mtime.tv_nsec)};
  }
  return facts;
}

MoveForesight::MoveForesight(int folderFd, const FolderRights& rights)
    : fd_(folderFd), rights_(rights), ownsEverything_(HasFownerCapability()) {
  struct statvfs fs {};
  readOnly_ = fstatvfs(fd_, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
  struct stat st {};
  if (fstat(fd_, &st) == 0) mount_ = st.st_dev;
}

// Whether the user may add and remove names in the folder at `path`: write
// and search permission, as the kernel checks them (root passes).
OpResult MoveForesight::MayChange(const Text& path) {
  auto it = changes_.find(path);
  if (it != changes_.end()) return it->second;
  OpResult result;
  const char* at = path.empty() ? "." : path.c_str();
  if (faccessat(fd_, at, W_OK | X_OK, AT_EACCESS) != 0) result = ResultFromErrno(errno);
  changes_.emplace(path, result);
  return result;
}

OpResult MoveForesight::Move(const char* name, const Text* into, bool nameTaken) {
  // A rename between two file systems is refused before anything else.
  if (into != nullptr && mount_) {
    auto device = devices_.find(*into);
    if (device == devices_.end()) {
      struct stat st {};
      const char* at = into->empty() ? "." : into->c_str();
      const bool elsewhere = fstatat(fd_, at, &st, 0) == 0 && st.st_dev != *mount_;
      device = devices_.emplace(*into, elsewhere).first;
    }
    if (device->second) return ResultFromErrno(EXDEV);
  }
  if (readOnly_) return ResultFromErrno(EROFS);
  if (nameTaken) return RefusalResult(Refusal::NameTaken);
  // Taking the name out of the folder: write permission there, and in a
  // sticky folder the file must be the user's, or the folder.
  OpResult out = MayChange(QARN_T("."));
  if (!out.ok()) return out;
  if (rights_.sticky && !ownsEverything_ && rights_.owner != rights_.user) {
    struct stat st {};
    if (fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid != rights_.user) {
      return ResultFromErrno(EPERM);
    }
  }
  // A subfolder the run made is the user's own.
  if (into == nullptr) return {};
  return MayChange(*into);
}

OpResult MoveForesight::Create() {
  if (readOnly_) return ResultFromErrno(EROFS);
  return MayChange(QARN_T("."));
}

}  // namespace qarn
