#include <langinfo.h>

#include <clocale>
#include <string>

#include "date_settings.h"
#include "strftime_pattern.h"

namespace qarn {

namespace {

// Copies the names at once: nl_langinfo's buffers belong to the locale and
// do not outlive the next setlocale. False when any name is missing.
template <std::size_t N>
bool ReadNames(const nl_item (&items)[N], std::array<Text, N>& names) {
  for (std::size_t i = 0; i < N; ++i) {
    const char* name = nl_langinfo(items[i]);
    if (name == nullptr || *name == '\0') return false;
    names[i] = name;
  }
  return true;
}

}  // namespace

DateSettings LoadDateSettings() {
  static constexpr nl_item kShortMonths[12] = {ABMON_1, ABMON_2,  ABMON_3,  ABMON_4,
                                               ABMON_5, ABMON_6,  ABMON_7,  ABMON_8,
                                               ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  static constexpr nl_item kLongMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                              MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  static constexpr nl_item kShortDays[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                            ABDAY_5, ABDAY_6, ABDAY_7};
  static constexpr nl_item kLongDays[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};

  // The user's LC_TIME is taken from the environment, then the process's
  // previous one is put back so that loading the settings changes nothing
  // else (setlocale's answer is overwritten by the next call, hence the copy).
  const char* current = std::setlocale(LC_TIME, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  // A locale that is not installed leaves LC_TIME as it was, and the
  // settings then come from that one: nothing to do about the answer.
  (void)std::setlocale(LC_TIME, "");

  const TranslatedPattern translated = TranslateStrftimePattern(nl_langinfo(D_FMT));
  DateSettings settings = MakeDateSettings(translated.pattern, translated.separator);
  const bool hasNames = ReadNames(kShortMonths, settings.ShortMonthNames) &&
                        ReadNames(kLongMonths, settings.LongMonthNames) &&
                        ReadNames(kShortDays, settings.ShortDayNames) &&
                        ReadNames(kLongDays, settings.LongDayNames);
  if (!hasNames) SetEnglishNames(settings);

  (void)std::setlocale(LC_TIME, previous.c_str());  // in force a moment ago
  return settings;
}

}  // namespace qarn
