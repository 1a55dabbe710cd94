// The pieces of the Windows process layer that tests reach directly.
#pragma once

#include <string>
#include <vector>

#include "text.h"

namespace qarn {

/// The arguments of a whole command line as GetCommandLineW gives it: the
/// program's own name is skipped (a leading quoted stretch, else everything
/// up to the first blank or control character), the rest split by
/// SplitCommandLine.
std::vector<Text> ArgumentsOf(TextView commandLine);

/// `text` in the code page `codePage`; characters the code page cannot show
/// become its default character, never a look-alike.
std::string Encode(TextView text, unsigned codePage);

}  // namespace qarn
