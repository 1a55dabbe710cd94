/*
 * Checks the mapping from locale items to date settings in two ways. The first tests feed
 * DateSettingsFromLocale from a map, through From, so their outcome does not depend on the
 * machine's locale data. The last one reads real locales with LoadDateSettingsFor and compares the
 * written date with what GetDateFormatEx gives.
 */
#include "win_date_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace qarn {
namespace {

// A locale as GetLocaleInfoEx would give it, item by item.
std::map<LCTYPE, Text> GermanLocale() {
  std::map<LCTYPE, Text> items = {{LOCALE_SSHORTDATE, L"dd.MM.yyyy"}, {LOCALE_SDATE, L"."}};
  const wchar_t* longMonths[12] = {L"Januar", L"Februar", L"M\u00e4rz",    L"April",
                                   L"Mai",    L"Juni",    L"Juli",         L"August",
                                   L"September", L"Oktober", L"November", L"Dezember"};
  // Windows counts the days from Monday.
  const wchar_t* longDays[7] = {L"Montag",  L"Dienstag", L"Mittwoch", L"Donnerstag",
                                L"Freitag", L"Samstag",  L"Sonntag"};
  for (int i = 0; i < 12; ++i) {
    // The item constants of one list are consecutive, so the first plus the index reaches each
    // name: index 2 is LOCALE_SMONTHNAME3, March.
    items[LOCALE_SMONTHNAME1 + static_cast<LCTYPE>(i)] = longMonths[i];
    items[LOCALE_SABBREVMONTHNAME1 + static_cast<LCTYPE>(i)] = Text(longMonths[i]).substr(0, 3);
  }
  for (int i = 0; i < 7; ++i) {
    items[LOCALE_SDAYNAME1 + static_cast<LCTYPE>(i)] = longDays[i];
    items[LOCALE_SABBREVDAYNAME1 + static_cast<LCTYPE>(i)] = Text(longDays[i]).substr(0, 2);
  }
  return items;
}

// An item absent from the map answers empty, which is how a reader reports a missing value.
DateSettings From(const std::map<LCTYPE, Text>& items) {
  return DateSettingsFromLocale([&items](LCTYPE item) {
    auto it = items.find(item);
    return it == items.end() ? Text() : it->second;
  });
}

TEST(DateSettingsFromLocale, PatternSeparatorAndNamesSundayFirst) {
  const DateSettings settings = From(GermanLocale());
  // The slash in the pattern marks where the separator goes, so the locale's dots come out as
  // slashes here and the dot is kept in DateSeparator.
  EXPECT_EQ(settings.ShortDateFormat, L"dd/MM/yyyy");
  EXPECT_EQ(settings.DateSeparator, L'.');
  EXPECT_EQ(settings.LongMonthNames[2], L"M\u00e4rz");
  EXPECT_EQ(settings.ShortMonthNames[11], L"Dez");
  // Sunday comes first although it was stored as LOCALE_SDAYNAME7; Saturday, item 6, ends up at
  // index 6.
  EXPECT_EQ(settings.LongDayNames[0], L"Sonntag");
  EXPECT_EQ(settings.LongDayNames[1], L"Montag");
  EXPECT_EQ(settings.ShortDayNames[6], L"Sa");
}

TEST(DateSettingsFromLocale, MissingValuesFallBack) {
  struct Case {
    const char* what;
    std::map<LCTYPE, Text> items;
    Text shortDateFormat;
    wchar_t separator;
    Text sunday;
  };
  std::map<LCTYPE, Text> twoCharacterSeparator = GermanLocale();
  // DateSeparator holds a single character, so ". " cannot be kept and '/' is expected, while the
  // pattern's own dots stay as they are.
  twoCharacterSeparator[LOCALE_SSHORTDATE] = L"yyyy. MM. dd.";
  twoCharacterSeparator[LOCALE_SDATE] = L". ";
  std::map<LCTYPE, Text> oneNameMissing = GermanLocale();
  // LOCALE_SDAYNAME3 is Mittwoch. Sonntag is still in the map, yet Sunday is expected in English,
  // because one gap replaces the names; pattern and separator stay German.
  oneNameMissing.erase(LOCALE_SDAYNAME3);
  const std::vector<Case> cases = {
      {"nothing at all", {}, L"m/d/yy", L'/', L"Sunday"},
      {"separator of two characters", twoCharacterSeparator, L"yyyy. MM. dd.", L'/', L"Sonntag"},
      {"a day name missing", oneNameMissing, L"dd/MM/yyyy", L'.', L"Sunday"},
  };
  for (const Case& c : cases) {
    const DateSettings settings = From(c.items);
    EXPECT_EQ(settings.ShortDateFormat, c.shortDateFormat) << c.what;
    EXPECT_EQ(settings.DateSeparator, c.separator) << c.what;
    EXPECT_EQ(settings.LongDayNames[0], c.sunday) << c.what;
  }
}

// The system's own locale data (wine's, under wine): named locales, since the
// user's default is whatever the machine is set to. Windows' own formatter of
// the locale's short date is the measure.
TEST(LoadDateSettingsFor, WritesDatesAsTheSystemWritesThem) {
  struct Case {
    const wchar_t* locale;
    wchar_t separator;
    Text sunday;
    Text march;
  };
  const std::vector<Case> cases = {
      {L"en-US", L'/', L"Sunday", L"March"},
      {L"de-DE", L'.', L"Sonntag", L"M\u00e4rz"},
      {L"sv-SE", L'-', L"s\u00f6ndag", L"mars"},
  };
  // The third field is the day of the week, counted from Sunday as 0: 7 March 2012 was a
  // Wednesday, 3.
  const SYSTEMTIME march7{2012, 3, 3, 7, 0, 0, 0, 0};
  DateParts parts;
  parts.year = 2012;
  parts.month = 3;
  parts.day = 7;
  for (const Case& c : cases) {
    const DateSettings settings = LoadDateSettingsFor(c.locale);
    wchar_t expected[80];
    // ASSERT rather than EXPECT, since `expected` holds nothing to compare with when the call
    // fails.
    ASSERT_GT(GetDateFormatEx(c.locale, DATE_SHORTDATE, &march7, nullptr, expected, 80, nullptr), 0)
        << c.locale;
    EXPECT_EQ(FormatShortDate(EncodeDateTime(parts), settings), expected) << c.locale;
    EXPECT_EQ(settings.DateSeparator, c.separator) << c.locale;
    EXPECT_EQ(settings.LongDayNames[0], c.sunday) << c.locale;
    EXPECT_EQ(settings.LongMonthNames[2], c.march) << c.locale;
  }
}

}  // namespace
}  // namespace qarn
