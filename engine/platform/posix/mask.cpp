#include "mask.h"

#include <utf8proc.h>

#include "utf8.h"

namespace qarn {

namespace {

// Bytes that are not valid UTF-8 get values outside Unicode, so they match
// only the same byte.
constexpr std::uint32_t kRawByte = 0x80000000u;
constexpr std::uint32_t kStar = 0x40000000u;
constexpr std::uint32_t kQuestion = 0x40000001u;

std::uint32_t Fold(std::uint32_t cp) {
  const auto c = static_cast<utf8proc_int32_t>(cp);
  return static_cast<std::uint32_t>(utf8proc_tolower(utf8proc_toupper(c)));
}

template <typename Visit>
void ForEachUnit(std::string_view text, Visit visit) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char ch = DecodeUtf8(text, pos);
    visit(ch.valid ? Fold(ch.codePoint) : (kRawByte | ch.codePoint));
    pos += ch.length;
  }
}

}  // namespace

Mask::Mask(std::string_view mask) {
  if (mask.empty()) {
    kind_ = Kind::Nothing;
  } else if (mask == "*" || mask == "*.*") {
    kind_ = Kind::Everything;
  } else {
    kind_ = Kind::Pattern;
    ForEachUnit(mask, [this](std::uint32_t u) {
      if (u == '*') u = kStar;
      if (u == '?') u = kQuestion;
      units_.push_back(u);
    });
  }
}

bool Mask::Matches(std::string_view name) const {
  if (kind_ != Kind::Pattern) return kind_ == Kind::Everything;

  // Greedy matching that, on a mismatch, lets the last star take one more
  // character. The name is decoded as it is read, so nothing is allocated.
  auto unitAt = [&name](std::size_t pos, std::size_t& length) {
    const Utf8Char ch = DecodeUtf8(name, pos);
    length = ch.length;
    return ch.valid ? Fold(ch.codePoint) : (kRawByte | ch.codePoint);
  };
  std::size_t t = 0, m = 0;
  std::size_t starMask = SIZE_MAX, starText = 0;
  while (t < name.size()) {
    std::size_t length = 0;
    if (m < units_.size() && units_[m] == kStar) {
      starMask = m++;
      starText = t;
    } else if (m < units_.size() && (units_[m] == kQuestion || units_[m] == unitAt(t, length))) {
      ++m;
      t += length == 0 ? DecodeUtf8(name, t).length : length;
    } else if (starMask != SIZE_MAX) {
      m = starMask + 1;
      unitAt(starText, length);
      t = starText += length;
    } else {
      return false;
    }
  }
  while (m < units_.size() && units_[m] == kStar) ++m;
  return m == units_.size();
}

}  // namespace qarn
