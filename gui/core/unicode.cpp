/*
 * Converts UTF-8 and UTF-16 into one sequence of 32-bit characters and back, so that decoding and
 * then encoding in the same format returns the input unit for unit, even when it is malformed. A
 * byte that fits no UTF-8 sequence crosses as a lone surrogate from U+DC80 to U+DCFF, which the
 * encoder turns back into that single byte. UTF-16 needs no such escape, because unpaired
 * surrogates pass through both of its functions unchanged. The functions share no state, only the
 * two constants and the sequence check.
 */
#include "unicode.h"

namespace qarn::gui {
namespace {

// Added to a stray byte, so 0xE9 becomes U+DCE9. Only bytes from 0x80 up are escaped, as ASCII is
// a sequence of its own.
constexpr char32_t kEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed sequence at `at`, or 0. The bounds on the second
// byte rule out overlong forms, surrogates and values above U+10FFFF, so that
// every decoded sequence encodes back to the same bytes.
std::size_t SequenceLength(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const std::size_t left = bytes.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The usual range of a second byte, narrowed below for four leads: E0 80 80 would be overlong,
  // ED A0 80 a surrogate, F4 90 80 80 above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length test has to come first, since byte(1) may lie past the end of a truncated sequence.
  if (left < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) return 0;
  }
  return length;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view bytes) {
  std::u32string chars;
  chars.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = SequenceLength(bytes, at);
    // Skips one byte, not the whole broken sequence, so what follows is examined afresh: E2 82 41
    // gives U+DCE2, U+DC82 and "A".
    if (length == 0) {
      chars.push_back(kEscapeBase + lead);
      ++at;
      continue;
    }
    // Indexed by the sequence length, it strips the lead byte's marker bits. For E2 82 AC the lead
    // leaves 2, and two six-bit steps make 0x20AC.
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = lead & kLeadMask[length];
    for (std::size_t i = 1; i < length; ++i) {
      c = (c << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
    }
    chars.push_back(c);
    at += length;
  }
  return chars;
}

std::string EncodeUtf8(std::u32string_view chars) {
  std::string bytes;
  bytes.reserve(chars.size());
  for (char32_t c : chars) {
    // Must precede the surrogate test below, which would otherwise replace the escaped bytes with
    // U+FFFD.
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      bytes.push_back(static_cast<char>(c - kEscapeBase));
      continue;
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return bytes;
}

std::u32string DecodeUtf16(std::u16string_view units) {
  std::u32string chars;
  chars.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
      chars.push_back(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      chars.push_back(unit);
    }
  }
  return chars;
}

std::u16string EncodeUtf16(std::u32string_view chars) {
  std::u16string units;
  units.reserve(chars.size());
  for (char32_t c : chars) {
    if (c > 0x10FFFF) c = kReplacement;
    // Lone surrogates take this branch too and come out as the unit they were.
    if (c < 0x10000) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return units;
}

}  // namespace qarn::gui
