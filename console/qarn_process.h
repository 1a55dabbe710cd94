// What the console program needs of its process: arguments, the path of its
// own executable and the standard streams. (Not "process.h": the C runtime
// of Windows has a header of that name, which its pthread.h includes.)
#pragma once

#include <memory>
#include <vector>

#include "executable_path.h"
#include "program_folder.h"
#include "qarn.h"
#include "text.h"

namespace qarn {

/// The arguments after the program's own name, empty ones included.
std::vector<Text> ProcessArguments(int argc, char** argv);

/// The program's name in reports.
Text ProgramName();

/// The number of moves a run keeps under way at once that
/// QARN_MOVES_IN_FLIGHT sets (a whole number from 1 to 64), whatever the file
/// system: 1 makes a run on a share go one move at a time, as the tests
/// compare; more lets moves overlap on a local disk. 0 when it sets none.
std::size_t MovesInFlightSetting();

/// Standard output and standard error of this process.
std::unique_ptr<ConsoleOutput> OpenConsoleOutput();

}  // namespace qarn
