// A Windows program's own arguments, as both programs read them.
#pragma once

#include <vector>

#include "text.h"

namespace qarn {

/// The arguments of a whole command line as GetCommandLineW gives it: the
/// program's own name is skipped (a leading quoted stretch, else everything
/// up to the first blank or control character), the rest split by
/// SplitCommandLine.
std::vector<Text> ArgumentsOf(TextView commandLine);

}  // namespace qarn
