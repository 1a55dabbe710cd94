#include "start_folder.h"

namespace qarn::window {

// Explorer passes the folder's full long path; the shell's own parser reads
// whatever else a person types, so the argument is used as given.
Text AbsoluteArgument(const Text& argument, const Text& /*currentFolder*/) { return argument; }

Text CleanFolderPath(const Text& absolutePath) { return absolutePath; }

}  // namespace qarn::window
