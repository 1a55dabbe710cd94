// The user's regional date settings and the subfolder keys of the date modes.
#pragma once

#include <array>
#include <string>

#include "date_time.h"
#include "sort_type.h"
#include "text.h"

namespace qarn {

struct DateSettings {
  /// The user's short date pattern with every DateSeparator replaced by "/".
  Text ShortDateFormat = QARN_T("m/d/yy");
  TChar DateSeparator = QARN_T('/');
  std::array<Text, 12> ShortMonthNames;  // January first
  std::array<Text, 12> LongMonthNames;
  std::array<Text, 7> ShortDayNames;  // Sunday first
  std::array<Text, 7> LongDayNames;
};

/// Settings from a user's pattern and separator, as they come from the
/// system: the separator must be exactly one character (else "/"), the
/// pattern defaults to "m/d/yy" when empty, and every occurrence of the
/// separator in the pattern becomes "/". Names are left as given.
DateSettings MakeDateSettings(const Text& userPattern, const Text& userSeparator);

/// English month and day names, the fallback where the system gives none.
void SetEnglishNames(DateSettings& settings);

/// Fills the settings from the user's regional settings (platform code).
DateSettings LoadDateSettings();

/// The date of `value` written by settings.ShortDateFormat.
Text FormatShortDate(DateTime value, const DateSettings& settings);

/// The subfolder key of a date sort type (1, 4-11) for the local calendar
/// fields that the sort type reads (of the modification or creation time, or
/// the date taken). Date text keys have every "/" replaced by "-"; year and year-month
/// keys come from the fields themselves.
Text MakeDateKey(SortType type, const DateParts& local, const DateSettings& settings);

}  // namespace qarn
