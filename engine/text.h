// The engine's text type: a file name exactly as the platform stores it
// (bytes on Linux, UTF-16 on Windows), never converted on the way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "native_text.h"

namespace qarn {

using Text = std::basic_string<TChar>;
using TextView = std::basic_string_view<TChar>;

/// Widens a text of ASCII characters (messages, switches, digits) to Text.
Text AsciiText(std::string_view ascii);

/// Number of code units that make up the first whole character of `name`:
/// one UTF-8 sequence on Linux (one byte when it is not valid UTF-8),
/// a surrogate pair or a single unit on Windows. 0 for an empty name.
std::size_t FirstCharacterLength(TextView name);

}  // namespace qarn
