#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "executable_path.h"
#include "native.h"
#include "unicode.h"

namespace qarn::gui {
namespace {

Text Describe(const char* operation, const std::string& path, int error) {
  return std::string(operation) + "(" + path + "): " + std::strerror(error);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symbolic links to the path it ends in, which need not
// exist yet: a settings file that is a dangling link is created where the
// link points.
bool ResolveLinks(std::string& path, Text& error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
      error = Describe("readlink", path, errno);
      return false;
    }
    target.resize(static_cast<std::size_t>(length));
    path = target.front() == '/' ? target : FolderOf(path).append(1, '/').append(target);
  }
  error = Describe("open", path, ELOOP);
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::u32string TextToChars(TextView text) { return DecodeUtf8(text); }

Text CharsToText(std::u32string_view chars) { return EncodeUtf8(chars); }

std::u32string_view NativeLineEnding() { return U"\n"; }

Text CurrentProgramPath() { return ExecutablePath(); }

FileBytes ReadFileBytes(const Text& path) {
  FileBytes result;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    result.state = (error == ENOENT || error == ENOTDIR) ? FileState::Missing : FileState::Failed;
    result.error = Describe("open", path, error);
    return result;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.state = FileState::Failed;
      result.error = Describe("read", path, errno);
      close(fd);
      return result;
    }
    if (n == 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  result.state = FileState::Read;
  return result;
}

Result ReplaceFileBytes(const Text& path, std::string_view bytes, bool executable) {
  std::string target = path;
  Text error;
  if (!ResolveLinks(target, error)) return Result::Failure(error);

  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    return Result::Failure(Describe("open", target, S_ISDIR(old.st_mode) ? EISDIR : EINVAL));
  }
  // rename() would replace a read-only file in a writable folder; the user
  // made it read-only, so it stays as it is.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return Result::Failure(Describe("open", target, errno));
  }

  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = FolderOf(target) + "/.qarn-" + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + ".tmp";
    // 0666 lets the umask decide a new file's permissions, as for any file
    // the user creates.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Result::Failure(Describe("open", temp, errno));
  }
  if (fd < 0) return Result::Failure(Describe("open", temp, EEXIST));

  const auto fail = [&](const char* operation, const std::string& name) {
    Result result = Result::Failure(Describe(operation, name, errno));
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    return result;
  };
  struct stat fresh;
  if (fstat(fd, &fresh) != 0) return fail("fstat", temp);
  mode_t mode = exists ? (old.st_mode & 07777) : (fresh.st_mode & 07777);
  if (executable) mode |= (mode & 0444) >> 2;
  if (fchmod(fd, mode) != 0) return fail("fchmod", temp);
  if (exists && (old.st_uid != fresh.st_uid || old.st_gid != fresh.st_gid)) {
    // Only the owner's group, or root, may hand the file over; otherwise the
    // new file is the user's own, as it would be after any editor's save.
    (void)!fchown(fd, old.st_uid, old.st_gid);
  }
  if (!WriteAll(fd, bytes)) return fail("write", temp);
  if (fsync(fd) != 0) return fail("fsync", temp);
  const int closing = fd;
  fd = -1;
  if (close(closing) != 0) return fail("close", temp);
  if (rename(temp.c_str(), target.c_str()) != 0) return fail("rename", target);
  // The rename itself reaches the disk with the folder.
  const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return Result::Success();
}

}  // namespace qarn::gui
