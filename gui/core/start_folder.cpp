// The part of the start folder's rules that is the same on every platform.
#include "start_folder.h"

#include "program_folder.h"

namespace qarn::window {

std::optional<FileInFolder> SplitFilePath(const Text& absolutePath) {
  const Text clean = CleanFolderPath(absolutePath);
  // The folder part by the platform's rule, a root keeping its separator.
  Text folder = ProgramFolderOf(clean);
  std::size_t nameStart = folder.size();
  if (nameStart < clean.size() && clean[nameStart] == kSeparator) ++nameStart;
  if (folder.empty() || nameStart >= clean.size()) return std::nullopt;
  return FileInFolder{std::move(folder), clean.substr(nameStart)};
}

}  // namespace qarn::window
