#include "mask.h"

#include "folded_text.h"

namespace qarn {

namespace {

constexpr std::uint32_t kStar = kNoCharacter;
constexpr std::uint32_t kQuestion = kNoCharacter + 1;

}  // namespace

Mask::Mask(TextView mask) {
  if (mask.empty()) {
    kind_ = Kind::Nothing;
  } else if (mask == QARN_T("*") || mask == QARN_T("*.*")) {
    kind_ = Kind::Everything;
  } else {
    kind_ = Kind::Pattern;
    FoldedCharacters(mask, units_);
    for (std::uint32_t& u : units_) {
      if (u == '*') u = kStar;
      if (u == '?') u = kQuestion;
    }
  }
}

bool Mask::Matches(TextView name) const {
  if (kind_ != Kind::Pattern) return kind_ == Kind::Everything;
  // Each thread keeps its buffer: a list of 100,000 names costs no
  // allocation per name.
  thread_local std::vector<std::uint32_t> text;
  FoldedCharacters(name, text);

  // Greedy matching that, on a mismatch, lets the last star take one more
  // character.
  std::size_t t = 0, m = 0;
  std::size_t starMask = SIZE_MAX, starText = 0;
  while (t < text.size()) {
    if (m < units_.size() && units_[m] == kStar) {
      starMask = m++;
      starText = t;
    } else if (m < units_.size() && (units_[m] == kQuestion || units_[m] == text[t])) {
      ++m;
      ++t;
    } else if (starMask != SIZE_MAX) {
      m = starMask + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (m < units_.size() && units_[m] == kStar) ++m;
  return m == units_.size();
}

}  // namespace qarn
