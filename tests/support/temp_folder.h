// A temporary folder for tests that must touch a real disk; removed with
// everything in it when the test ends.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace qarn::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarrin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // Tests may take permissions away; give them back so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
    }
    chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  /// Writes a file (its content defaults to its name) and sets its
  /// modification time when `mtime` is not -1.
  void Write(const std::string& relative, const std::string& content = {},
             long long mtime = -1) const {
    const std::string full = *this / relative;
    std::ofstream(full, std::ios::binary) << (content.empty() ? relative : content);
    if (mtime != -1) SetModified(relative, mtime);
  }

  void SetModified(const std::string& relative, long long mtime) const {
    timespec times[2] = {{static_cast<time_t>(mtime), 0}, {static_cast<time_t>(mtime), 0}};
    utimensat(AT_FDCWD, (*this / relative).c_str(), times, AT_SYMLINK_NOFOLLOW);
  }

  void MakeFolder(const std::string& relative) const { mkdir((*this / relative).c_str(), 0755); }

  void Link(const std::string& target, const std::string& relative) const {
    if (symlink(target.c_str(), (*this / relative).c_str()) != 0) std::abort();
  }

  /// Content of a file, or "<missing>".
  std::string Read(const std::string& relative) const {
    std::ifstream in(*this / relative, std::ios::binary);
    if (!in) return "<missing>";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  bool Exists(const std::string& relative) const {
    struct stat st;
    return lstat((*this / relative).c_str(), &st) == 0;
  }

  /// Every path below the folder, relative, folders with a trailing "/".
  std::set<std::string> Tree() const {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      std::string rel = entry.path().string().substr(path_.size() + 1);
      if (entry.is_directory() && !entry.is_symlink()) rel += "/";
      out.insert(rel);
    }
    return out;
  }

 private:
  std::string path_;
};

}  // namespace qarn::testing
