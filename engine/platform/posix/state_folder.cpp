#include "state_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace qarn {

int MakeFolders(const std::string& path) {
  // Private to the user: the journals name the user's files.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    // "/a/b" gives "/a", then at npos the whole path.
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  // EEXIST is also what mkdir reports for a plain file, so the final path must prove to be a
  // folder.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

}  // namespace qarn
