/*
 * Parses a text from front to back: the sign and the base prefix are cut off the view in turn, and
 * what is left must be digits of that base.
 */
#include "integer_value.h"

#include <cstdint>

namespace qarn::gui {
namespace {

// Starting at base lets one test refuse both unknown characters and digits too large: "a" gives
// 10, which is refused in base 10.
int DigitValue(TChar c, int base) {
  int value = base;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

std::optional<int> ParseIntegerValue(TextView text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // The negative side reaches one further, to 2147483648. Checking after each digit keeps the
  // 64-bit value from overflowing, however long the text.
  const std::int64_t limit = negative ? std::int64_t{INT32_MAX} + 1 : INT32_MAX;
  std::int64_t value = 0;
  for (TChar c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    if (value > limit) return std::nullopt;
  }
  return static_cast<int>(negative ? -value : value);
}

Text InvalidIntegerMessage(TextView text) {
  return AsciiText("''") + Text(text) + AsciiText("'' is not a valid integer value");
}

}  // namespace qarn::gui
