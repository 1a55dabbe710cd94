// The program's own folder, which no program of Quarrin orders: its files
// would leave the folder they are started from.
#pragma once

#include "file_system.h"
#include "text.h"

namespace qarn {

/// The folder part of an executable's path by the platform's rule.
Text ProgramFolderOf(const Text& executablePath);

/// True when `folder` is the program's own folder, in whatever spelling.
bool IsProgramFolder(const Text& folder, const Text& programFolder, FileSystem& fileSystem);

/// Letters A to Z mapped to a to z, every other character unchanged.
Text AsciiLower(TextView text);

}  // namespace qarn
