/*
 * Makes a start folder argument absolute and then reduces it to a plain path by text alone,
 * without asking the file system, so symbolic links are not followed.
 */
#include <vector>

#include "start_folder.h"

namespace qarn::window {

Text AbsoluteArgument(const Text& argument, const Text& currentFolder) {
  // An empty argument names nothing, not the current folder.
  if (argument.empty() || argument.front() == '/') return argument;
  return currentFolder + '/' + argument;
}

Text CleanFolderPath(const Text& absolutePath) {
  std::vector<TextView> kept;
  const TextView path = absolutePath;
  for (std::size_t begin = 0; begin <= path.size();) {
    std::size_t end = path.find('/', begin);
    if (end == TextView::npos) end = path.size();
    const TextView part = path.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root ".." has nothing to take away, so "/../.." ends as "/".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  Text clean;
  for (const TextView part : kept) clean.append(1, '/').append(part);
  return clean.empty() ? Text("/") : clean;
}

}  // namespace qarn::window
