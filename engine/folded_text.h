// A name's characters with letter case taken out, so that the mask (mask.h)
// compares them without knowing the platform's encoding: implemented once per
// platform (UTF-8 with utf8proc's tables on Linux, UTF-16 with the system's
// own upper-casing on Windows).
#pragma once

#include <cstdint>
#include <vector>

#include "text.h"

namespace qarn {

/// Values from here on stand for no character of a name; the mask uses them
/// for its wildcards, and Linux for a byte that is not valid UTF-8.
inline constexpr std::uint32_t kNoCharacter = 0x40000000u;

/// Replaces `out` with one number per character of `text`: two characters
/// that differ only in letter case give the same number. A character is a
/// whole UTF-8 sequence or a surrogate pair; a byte that is not valid UTF-8
/// (Linux) or a lone surrogate (Windows) is a character that matches only
/// itself.
void FoldedCharacters(TextView text, std::vector<std::uint32_t>& out);

}  // namespace qarn
