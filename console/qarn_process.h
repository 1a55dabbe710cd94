// What the console program needs of its process: arguments, the path of its
// own executable and the standard streams. (Not "process.h": the C runtime
// of Windows has a header of that name, which its pthread.h includes.)
#pragma once

#include <memory>
#include <vector>

#include "qarn.h"
#include "executable_path.h"
#include "text.h"

namespace qarn {

/// The arguments after the program's own name, empty ones included.
std::vector<Text> ProcessArguments(int argc, char** argv);

/// The folder part of an executable's path by the platform's rule.
Text ProgramFolderOf(const Text& executablePath);

/// The program's name in reports.
Text ProgramName();

/// Standard output and standard error of this process.
std::unique_ptr<ConsoleOutput> OpenConsoleOutput();

}  // namespace qarn
