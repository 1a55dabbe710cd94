// Text as the platform keeps file names: raw bytes on POSIX systems.
#pragma once

#include <string>

namespace qarn {

using TChar = char;

/// The separator that joins a folder and a name.
inline constexpr TChar kSeparator = '/';

/// Characters that end the search for a name's extension from its end. A
/// Linux name holds no path delimiter, and ":" and "\\" are ordinary there.
inline constexpr const TChar* kExtensionStops = ".";

}  // namespace qarn

#define QARN_T(s) s
