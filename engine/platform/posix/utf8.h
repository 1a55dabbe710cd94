// Reading UTF-8 one character at a time without ever rejecting a name:
// a byte that does not start a valid sequence stands for itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qarn {

struct Utf8Char {
  std::uint32_t codePoint;  // valid only when `valid`
  std::size_t length;       // bytes taken, at least 1
  bool valid;               // false: the one byte at the position is not valid UTF-8
};

/// Decodes the character at `pos` (which must be < text.size()). Overlong
/// forms, surrogates and values above U+10FFFF are not valid.
inline Utf8Char DecodeUtf8(std::string_view text, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length;
  std::uint32_t cp;
  std::uint32_t min;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1Fu, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0Fu, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07u, min = 0x10000;
  } else {
    return {lead, 1, false};
  }
  if (pos + length > text.size()) return {lead, 1, false};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return {lead, 1, false};
    cp = (cp << 6) | (b & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {lead, 1, false};
  return {cp, length, true};
}

}  // namespace qarn
