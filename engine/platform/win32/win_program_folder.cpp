#include "program_folder.h"

namespace qarn {

Text ProgramFolderOf(const Text& executablePath) {
  const std::size_t last = executablePath.find_last_of(L"\\:");
  if (last == Text::npos) return {};
  // A backslash is kept where it stands for a root: first in the path, or
  // after a drive's colon or another backslash.
  const bool keep = executablePath[last] == L':' || last == 0 ||
                    executablePath[last - 1] == L'\\' || executablePath[last - 1] == L':';
  return executablePath.substr(0, keep ? last + 1 : last);
}

}  // namespace qarn
