// The folder the window opens on: the first command-line argument, as a file
// manager's "Quarrin..." entry or a person at a shell passes it. The rules
// differ per platform (platform/*/..._start_folder.cpp).
#pragma once

#include <optional>

#include "text.h"

namespace qarn::window {

/// The argument as the path whose existence is tested: on Linux a relative
/// one is taken from `currentFolder`; on Windows, where the file manager
/// always passes a full path, it stays as given. An empty one stays empty.
/// Not yet cleaned, so that the existence test walks the path as the system
/// would.
Text AbsoluteArgument(const Text& argument, const Text& currentFolder);

/// The path the folder tree can find. On Linux: "." parts and empty parts
/// dropped, a ".." taking away the part before it (never above "/"); "/"
/// stays "/". On Windows the shell reads the path itself, so it stays as
/// given (a drive root keeps its backslash).
Text CleanFolderPath(const Text& absolutePath);

/// A file's folder, as the tree can find it (see CleanFolderPath), and its
/// name in that folder.
struct FileInFolder {
  Text folder;
  Text name;
};

/// The folder and name of the file at `absolutePath`; nothing for a path
/// without both (a root).
std::optional<FileInFolder> SplitFilePath(const Text& absolutePath);

}  // namespace qarn::window
