// Date texts from metadata, as any file may hold them: the parser never
// reads out of bounds, and a date it accepts is a real calendar date that
// reads back the same when written in EXIF's form.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "date_settings.h"
#include "taken_date.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<qarn::DateParts> parts = qarn::ParseTakenDate(text);
  if (!parts) return 0;
  if (parts->year < 1 || parts->year > 9999 || parts->month < 1 || parts->month > 12 ||
      parts->day < 1 || parts->day > 31 || parts->hour > 23 || parts->minute > 59 ||
      parts->second > 59 || parts->millisecond < 0 || parts->millisecond > 999) {
    std::abort();
  }
  // The calendar agrees: the day exists in its month.
  const qarn::DateParts decoded = qarn::DecodeDateTime(qarn::EncodeDateTime(*parts));
  if (decoded.day != parts->day || decoded.month != parts->month ||
      decoded.dayOfWeek != parts->dayOfWeek) {
    std::abort();
  }
  char exif[32];
  const int written =
      std::snprintf(exif, sizeof exif, "%04d:%02d:%02d %02d:%02d:%02d", parts->year, parts->month,
                    parts->day, parts->hour, parts->minute, parts->second);
  if (written <= 0 || static_cast<std::size_t>(written) >= sizeof exif) std::abort();
  const std::optional<qarn::DateParts> again = qarn::ParseTakenDate(exif);
  if (!again || again->year != parts->year || again->month != parts->month ||
      again->day != parts->day || again->hour != parts->hour || again->minute != parts->minute ||
      again->second != parts->second) {
    std::abort();
  }
  const qarn::DateSettings settings;
  if (qarn::MakeDateKey(qarn::SortType::YearMonthTaken, *parts, settings).empty()) std::abort();
  return 0;
}
