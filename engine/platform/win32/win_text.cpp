#include "text.h"

namespace qarn {

namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::size_t FirstCharacterLength(TextView name) {
  if (name.empty()) return 0;
  // A character beyond the Basic Multilingual Plane takes two UTF-16 units;
  // a lone surrogate (names may hold one) counts as one character.
  return name.size() >= 2 && IsHighSurrogate(name[0]) && IsLowSurrogate(name[1]) ? 2 : 1;
}

}  // namespace qarn
