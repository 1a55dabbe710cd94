#include <utf8proc.h>

#include "folded_text.h"
#include "utf8.h"

namespace qarn {

namespace {

// Above every code point and the mask's wildcards: a byte that is not valid
// UTF-8 matches only the same byte.
constexpr std::uint32_t kRawByte = 0x80000000u;

}  // namespace

void FoldedCharacters(TextView text, std::vector<std::uint32_t>& out) {
  out.clear();
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char ch = DecodeUtf8(text, pos);
    if (ch.valid) {
      // Upper then lower: "ß" and "ẞ", "ς" and "Σ" end up the same.
      const auto c = static_cast<utf8proc_int32_t>(ch.codePoint);
      out.push_back(static_cast<std::uint32_t>(utf8proc_tolower(utf8proc_toupper(c))));
    } else {
      out.push_back(kRawByte | ch.codePoint);
    }
    pos += ch.length;
  }
}

}  // namespace qarn
