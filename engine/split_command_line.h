// How both programs on Windows split their command line, and how every
// program drops the empty arguments after reading its options.
#pragma once

#include <vector>

#include "text.h"

namespace qarn {

/// Splits a command line (the part after the program's own name): characters
/// 1 to 32 outside double quotes separate arguments; a double quote opens a
/// stretch that ends at the next one or at the end of the line; touching
/// stretches form one argument; a backslash is an ordinary character. An
/// empty argument (a pair of quotes with nothing between them, a lone quote
/// at the end) is kept as an empty text: the options are read before empty
/// arguments are dropped (WithoutEmpty).
std::vector<Text> SplitCommandLine(TextView line);

/// The arguments that are not empty, in their order.
std::vector<Text> WithoutEmpty(const std::vector<Text>& args);

}  // namespace qarn
