/*
 * Turns a regional short date pattern and calendar fields into date text and into the subfolder
 * keys of the date modes. MakeDateSettings comes first and brings the pattern to a form where "/"
 * marks the separator, while the month and day names are filled in separately. FormatShortDateOf
 * then walks that pattern element by element and serves both FormatShortDate and MakeDateKey.
 * MakeDateKey also replaces "/" in the result, so that a key does not split into several folder
 * levels.
 */
#include "date_settings.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace qarn {

namespace {

// Only A to Z change, whatever the locale, so pattern letters match in either case and other
// characters come back as they are.
TChar LowerAscii(TChar c) {
  return (c >= QARN_T('A') && c <= QARN_T('Z')) ? static_cast<TChar>(c - QARN_T('A') + QARN_T('a'))
                                                : c;
}

// Pads with zeros on the left but never cuts: 5 at width 2 gives "05", 2024 at width 1 gives
// "2024".
Text Digits(int value, std::size_t minWidth) {
  char buffer[16];
  const char* const end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  const auto length = static_cast<std::size_t>(end - buffer);
  Text digits(length < minWidth ? minWidth - length : 0, QARN_T('0'));
  // to_chars writes plain char, so the digits are appended as a range, which converts each one
  // where TChar is wider.
  digits.append(static_cast<const char*>(buffer), end);
  return digits;
}

}  // namespace

// With the separator "." the pattern "dd.mm.yyyy" becomes "dd/mm/yyyy". A separator of two
// characters falls back to "/", and the pattern's own marks then stay as literal text.
DateSettings MakeDateSettings(const Text& userPattern, const Text& userSeparator) {
  DateSettings settings;
  settings.DateSeparator = userSeparator.size() == 1 ? userSeparator[0] : QARN_T('/');
  settings.ShortDateFormat = userPattern.empty() ? Text(QARN_T("m/d/yy")) : userPattern;
  // Quoted text is not spared: the separator is replaced wherever it stands.
  std::replace(settings.ShortDateFormat.begin(), settings.ShortDateFormat.end(),
               settings.DateSeparator, QARN_T('/'));
  return settings;
}

void SetEnglishNames(DateSettings& settings) {
  static constexpr const char* kLongMonths[12] = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
  static constexpr const char* kLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
  for (std::size_t i = 0; i < 12; ++i) {
    settings.LongMonthNames[i] = AsciiText(kLongMonths[i]);
    // The first three letters serve as the short name, so "September" gives "Sep".
    settings.ShortMonthNames[i] = settings.LongMonthNames[i].substr(0, 3);
  }
  for (std::size_t i = 0; i < 7; ++i) {
    settings.LongDayNames[i] = AsciiText(kLongDays[i]);
    settings.ShortDayNames[i] = settings.LongDayNames[i].substr(0, 3);
  }
}

namespace {

// The month must be 1 to 12 and dayOfWeek 0 to 6, since both index the name arrays unchecked. With
// English names and the separator ".", "ddd d/mm/yyyy" writes 5 March 2024 as "Tue 5.03.2024".
Text FormatShortDateOf(const DateParts& date, const DateSettings& settings) {
  const Text& pattern = settings.ShortDateFormat;
  Text out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const TChar c = pattern[i];
    if (c == QARN_T('\'') || c == QARN_T('"')) {
      // An unclosed quotation runs to the end of the pattern.
      const std::size_t close = std::min(pattern.find(c, i + 1), pattern.size());
      out.append(pattern, i + 1, close - i - 1);
      // After an unclosed quotation this is one past the pattern's size, which still ends the
      // loop.
      i = close + 1;
      continue;
    }
    const TChar letter = LowerAscii(c);
    // The run length picks the form of an element, and upper and lower case count together: "Mm"
    // is a run of two.
    std::size_t run = 1;
    while (i + run < pattern.size() && LowerAscii(pattern[i + run]) == letter) ++run;
    switch (letter) {
      case QARN_T('d'):
        if (run == 1) out += Digits(date.day, 1);
        if (run == 2) out += Digits(date.day, 2);
        if (run == 3) out += settings.ShortDayNames[date.dayOfWeek];
        if (run == 4) out += settings.LongDayNames[date.dayOfWeek];
        // Five or more d name whole-date patterns elsewhere; a short date
        // writes nothing for them rather than recursing into itself.
        break;
      case QARN_T('m'):
        if (run == 1) out += Digits(date.month, 1);
        if (run == 2) out += Digits(date.month, 2);
        if (run == 3) out += settings.ShortMonthNames[date.month - 1];
        if (run >= 4) out += settings.LongMonthNames[date.month - 1];
        break;
      case QARN_T('y'):
        // One or two y write 2005 as "05", three or more as "2005".
        out += run <= 2 ? Digits(date.year % 100, 2) : Digits(date.year, 4);
        break;
      // Era and time-of-day elements (and the time separator) have no place
      // in a folder named after a date, so they write nothing.
      case QARN_T('a'):
      case QARN_T('c'):
      case QARN_T('e'):
      case QARN_T('g'):
      case QARN_T('h'):
      case QARN_T('n'):
      case QARN_T('s'):
      case QARN_T('t'):
      case QARN_T('z'):
      case QARN_T(':'):
        break;
      case QARN_T('/'):
        out.append(run, settings.DateSeparator);
        break;
      default:
        // Copied from the pattern rather than from `letter`, so literal text keeps its case.
        out.append(pattern, i, run);
        break;
    }
    i += run;
  }
  return out;
}

}  // namespace

// Decoding also sets dayOfWeek, which patterns with ddd or dddd read.
Text FormatShortDate(DateTime value, const DateSettings& settings) {
  return FormatShortDateOf(DecodeDateTime(value), settings);
}

// For 5 March 2024 the pattern "m/d/yy" with the separator "/" gives "3-5-24", the year modes give
// "2024" and the year-month modes "2024-3", unpadded. If the pattern names the weekday, `local`
// must come with dayOfWeek set.
Text MakeDateKey(SortType type, const DateParts& local, const DateSettings& settings) {
  switch (type) {
    case SortType::DateModified:
    case SortType::DateCreated:
    case SortType::DateTaken: {
      Text key = FormatShortDateOf(local, settings);
      // Works on the finished text, so slashes from quoted text or names go too, while another
      // separator such as "." stays.
      std::replace(key.begin(), key.end(), QARN_T('/'), QARN_T('-'));
      return key;
    }
    case SortType::YearModified:
    case SortType::YearCreated:
    case SortType::YearTaken:
      return Digits(local.year, 1);
    case SortType::YearMonthModified:
    case SortType::YearMonthCreated:
    case SortType::YearMonthTaken:
      return Digits(local.year, 1) + QARN_T('-') + Digits(local.month, 1);
    case SortType::None:
    case SortType::Extension:
    case SortType::FirstCharacter:
      break;
  }
  // The name modes have keys of their own and never ask here.
  return Text();
}

}  // namespace qarn
