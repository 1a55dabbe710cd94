/*
 * Builds date settings from a Windows locale by asking a reader callback for one locale item after
 * another. LoadDateSettingsFor supplies a reader over GetLocaleInfoEx, and any other source of
 * values, such as a table, can take its place. The pattern and separator go through
 * MakeDateSettings first, then the four name lists are filled in place.
 */
#include "win_date_settings.h"

namespace qarn {

namespace {

// Stops at the first empty answer and leaves the names read so far in the array, so the caller has
// to replace them on false. N ties the item table to the array: lists of different lengths do not
// compile.
template <std::size_t N>
bool ReadNames(const std::function<Text(LCTYPE)>& read, const LCTYPE (&items)[N],
               std::array<Text, N>& names) {
  for (std::size_t i = 0; i < N; ++i) {
    names[i] = read(items[i]);
    if (names[i].empty()) return false;
  }
  return true;
}

}  // namespace

DateSettings DateSettingsFromLocale(const std::function<Text(LCTYPE)>& read) {
  static constexpr LCTYPE kShortMonths[12] = {
      LOCALE_SABBREVMONTHNAME1, LOCALE_SABBREVMONTHNAME2,  LOCALE_SABBREVMONTHNAME3,
      LOCALE_SABBREVMONTHNAME4, LOCALE_SABBREVMONTHNAME5,  LOCALE_SABBREVMONTHNAME6,
      LOCALE_SABBREVMONTHNAME7, LOCALE_SABBREVMONTHNAME8,  LOCALE_SABBREVMONTHNAME9,
      LOCALE_SABBREVMONTHNAME10, LOCALE_SABBREVMONTHNAME11, LOCALE_SABBREVMONTHNAME12};
  static constexpr LCTYPE kLongMonths[12] = {
      LOCALE_SMONTHNAME1, LOCALE_SMONTHNAME2, LOCALE_SMONTHNAME3,  LOCALE_SMONTHNAME4,
      LOCALE_SMONTHNAME5, LOCALE_SMONTHNAME6, LOCALE_SMONTHNAME7,  LOCALE_SMONTHNAME8,
      LOCALE_SMONTHNAME9, LOCALE_SMONTHNAME10, LOCALE_SMONTHNAME11, LOCALE_SMONTHNAME12};
  // Windows numbers the days from Monday (DAYNAME1) to Sunday (DAYNAME7);
  // the settings keep them from Sunday.
  static constexpr LCTYPE kShortDays[7] = {
      LOCALE_SABBREVDAYNAME7, LOCALE_SABBREVDAYNAME1, LOCALE_SABBREVDAYNAME2,
      LOCALE_SABBREVDAYNAME3, LOCALE_SABBREVDAYNAME4, LOCALE_SABBREVDAYNAME5,
      LOCALE_SABBREVDAYNAME6};
  static constexpr LCTYPE kLongDays[7] = {LOCALE_SDAYNAME7, LOCALE_SDAYNAME1, LOCALE_SDAYNAME2,
                                          LOCALE_SDAYNAME3, LOCALE_SDAYNAME4, LOCALE_SDAYNAME5,
                                          LOCALE_SDAYNAME6};

  DateSettings settings = MakeDateSettings(read(LOCALE_SSHORTDATE), read(LOCALE_SDATE));
  const bool hasNames = ReadNames(read, kShortMonths, settings.ShortMonthNames) &&
                        ReadNames(read, kLongMonths, settings.LongMonthNames) &&
                        ReadNames(read, kShortDays, settings.ShortDayNames) &&
                        ReadNames(read, kLongDays, settings.LongDayNames);
  // One missing name is enough to give up the locale's names, so the lists never mix two
  // languages.
  if (!hasNames) SetEnglishNames(settings);
  return settings;
}

DateSettings LoadDateSettingsFor(const wchar_t* localeName) {
  return DateSettingsFromLocale([localeName](LCTYPE item) {
    const int size = GetLocaleInfoEx(localeName, item, nullptr, 0);
    // The size counts the terminating null, so 1 is an empty value and 0 a failure; both become
    // the empty text that means missing.
    if (size <= 1) return Text();
    // Room for the null as well: "dd.MM.yyyy" needs 11 characters and is cut to 10 below.
    Text value(static_cast<std::size_t>(size), L'\0');
    const int written = GetLocaleInfoEx(localeName, item, value.data(), size);
    // The count includes the terminating null.
    value.resize(written > 0 ? static_cast<std::size_t>(written - 1) : 0);
    return value;
  });
}

DateSettings LoadDateSettings() { return LoadDateSettingsFor(LOCALE_NAME_USER_DEFAULT); }

}  // namespace qarn
