/*
 * Parses the date texts found in picture and video metadata. ParseTakenDate walks a Scanner once
 * from left to right: padding, date, optional time and offset, padding again, and then the text
 * must be used up. The separator after the year decides between the EXIF and the ISO 8601 rules
 * for the rest of the text. Field ranges are checked only after the whole shape has matched.
 */
#include "taken_date.h"

#include <cstddef>

namespace qarn {

namespace {

// A cursor over the text. Its position never passes the end, which keeps the subtraction in Digits
// from wrapping around.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  // The NUL given at the end looks like a real NUL in the text, so callers that must tell them
  // apart ask AtEnd.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  bool Take(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  /// Exactly `count` decimal digits.
  std::optional<int> Digits(std::size_t count) {
    if (text_.size() - pos_ < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      // The position has not moved yet, so a failed read consumes nothing.
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    return value;
  }
  /// One digit or more; returns the first three as milliseconds.
  std::optional<int> Fraction() {
    int millis = 0;
    std::size_t count = 0;
    while (!AtEnd() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      if (count < 3) millis = millis * 10 + (text_[pos_] - '0');
      ++count;
      ++pos_;
    }
    if (count == 0) return std::nullopt;
    // Short fractions are scaled up: "5" becomes 500 and "25" becomes 250, while "123456" has
    // already been cut to 123.
    for (std::size_t i = count; i < 3; ++i) millis *= 10;
    return millis;
  }
  /// Blanks and NULs: EXIF pads its fixed-size fields with either.
  void SkipPadding() {
    while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\0')) ++pos_;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// "Z", "+HH:MM", "+HHMM" or "+HH" (and "-"); read past, not applied.
bool SkipOffset(Scanner& in) {
  if (in.Take('Z')) return true;
  // No sign means no offset, which is fine; whatever stands here instead is left for the
  // end-of-text check in ParseTakenDate.
  if (!in.Take('+') && !in.Take('-')) return true;
  const std::optional<int> hours = in.Digits(2);
  if (!hours || *hours > 23) return false;
  if (in.AtEnd() || in.Peek() == ' ' || in.Peek() == '\0') return true;
  // The colon is optional, so "+02:00" and "+0200" both pass.
  in.Take(':');
  const std::optional<int> minutes = in.Digits(2);
  return minutes && *minutes <= 59;
}

// "HH:MM:SS" with optional sub-seconds and offset; ISO 8601 may leave out
// the seconds.
bool ReadTime(Scanner& in, bool exif, DateParts& parts) {
  const std::optional<int> hour = in.Digits(2);
  if (!hour || !in.Take(':')) return false;
  const std::optional<int> minute = in.Digits(2);
  if (!minute) return false;
  parts.hour = *hour;
  parts.minute = *minute;
  if (in.Take(':')) {
    const std::optional<int> second = in.Digits(2);
    if (!second) return false;
    parts.second = *second;
    if (in.Take('.') || in.Take(',')) {
      const std::optional<int> millis = in.Fraction();
      if (!millis) return false;
      parts.millisecond = *millis;
    }
  } else if (exif) {
    // Only ISO 8601 may stop after the minutes.
    return false;
  }
  return SkipOffset(in);
}

}  // namespace

std::optional<DateParts> ParseTakenDate(std::string_view text) {
  Scanner in(text);
  in.SkipPadding();
  DateParts parts;
  const std::optional<int> year = in.Digits(4);
  if (!year) return std::nullopt;
  parts.year = *year;
  // EXIF writes ':' between the date's fields, ISO 8601 '-'; one of them throughout.
  const char separator = in.Peek();
  if (separator == ':' || separator == '-') {
    const bool exif = separator == ':';
    in.Take(separator);
    const std::optional<int> month = in.Digits(2);
    if (!month) return std::nullopt;
    parts.month = *month;
    // Must be the same separator again: "2019-12:31" stops here, and so does "2021-06", which has
    // no day.
    if (in.Take(separator)) {
      const std::optional<int> day = in.Digits(2);
      if (!day) return std::nullopt;
      parts.day = *day;
      // EXIF accepts only a blank before the time, ISO 8601 a "T" or a blank.
      const bool timeFollows = exif ? in.Take(' ') : in.Take('T') || in.Take(' ');
      if (timeFollows) {
        if (!ReadTime(in, exif, parts)) return std::nullopt;
      } else if (exif) {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  in.SkipPadding();
  // Anything left over, such as " x" after the seconds, refuses the whole text.
  if (!in.AtEnd()) return std::nullopt;

  // The month is tested before DaysInMonth uses it as an array index, so the order of these
  // conditions matters.
  if (parts.year < 1 || parts.month < 1 || parts.month > 12 || parts.day < 1 ||
      parts.day > DaysInMonth(parts.year, parts.month) || parts.hour > 23 || parts.minute > 59 ||
      parts.second > 59) {
    return std::nullopt;
  }
  // The day of the week, for the user's date pattern ("ddd").
  parts.dayOfWeek = DecodeDateTime(EncodeDateTime(parts)).dayOfWeek;
  return parts;
}

}  // namespace qarn
