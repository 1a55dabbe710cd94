#include "program_folder.h"

namespace qarn {

Text ProgramFolderOf(const Text& executablePath) {
  const std::size_t slash = executablePath.rfind('/');
  if (slash == Text::npos) return {};
  // The root keeps its slash; any other folder is written without one.
  if (slash == 0 || executablePath[slash - 1] == '/') return executablePath.substr(0, slash + 1);
  return executablePath.substr(0, slash);
}

}  // namespace qarn
