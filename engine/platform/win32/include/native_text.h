// Text as the platform keeps file names: UTF-16 on Windows.
#pragma once

#include <string>

namespace qarn {

using TChar = wchar_t;

/// The separator that joins a folder and a name.
inline constexpr TChar kSeparator = L'\\';

/// Characters that end the search for a name's extension from its end:
/// the dot, and the platform's path delimiters that a name can hold.
inline constexpr const TChar* kExtensionStops = L".\\:";

}  // namespace qarn

#define QARN_T(s) L##s
