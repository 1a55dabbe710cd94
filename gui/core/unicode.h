// Lossless conversions between the encodings a settings file may have and
// one sequence of characters, so that an edit leaves every untouched byte of
// the file as it was, whatever the file holds.
#pragma once

#include <string>
#include <string_view>

namespace qarn::gui {

/// Decodes UTF-8. A byte that does not begin a well-formed sequence becomes
/// U+DC80 plus its value (a lone surrogate, which well-formed UTF-8 never
/// yields), so that EncodeUtf8 gives back the very same bytes.
std::u32string DecodeUtf8(std::string_view bytes);

/// The inverse of DecodeUtf8. Any other lone surrogate becomes U+FFFD.
std::string EncodeUtf8(std::u32string_view chars);

/// Decodes UTF-16 code units; an unpaired surrogate is kept as it is.
std::u32string DecodeUtf16(std::u16string_view units);

/// The inverse of DecodeUtf16.
std::u16string EncodeUtf16(std::u32string_view chars);

}  // namespace qarn::gui
