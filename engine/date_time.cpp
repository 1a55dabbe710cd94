#include "date_time.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qarn {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// 1 January 1970, the Unix epoch, as a day number.
constexpr std::int64_t kUnixEpochDay = 25569;
// Day numbers of 1 January 0001 and 31 December 9999. Values are clamped to
// these days so that no conversion below can overflow, whatever double or
// Unix time a caller hands in; file times never come near either end.
constexpr std::int64_t kFirstDay = -693593;
constexpr std::int64_t kLastDay = 2958465;
constexpr std::int64_t kFirstMs = kFirstDay * kMsPerDay;
constexpr std::int64_t kLastMs = (kLastDay + 1) * kMsPerDay - 1;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Day number of a proleptic Gregorian date (H. Hinnant's days_from_civil,
// shifted from 1970 to 1899-12-30).
std::int64_t DayNumber(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = FloorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468 + kUnixEpochDay;
}

// The inverse of DayNumber (civil_from_days).
void SetCalendarDate(std::int64_t dayNumber, DateParts& parts) {
  const std::int64_t z = dayNumber - kUnixEpochDay + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  parts.year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  parts.month = static_cast<int>(month);
  parts.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  // Day 0 was a Saturday.
  parts.dayOfWeek = static_cast<int>(dayNumber + 6 - FloorDiv(dayNumber + 6, 7) * 7);
}

// Milliseconds since 1899-12-30 00:00 on a continuous scale. Before that day
// a value's integral part counts days backwards while its fraction still
// counts the time forwards, so the two parts are taken apart before the time
// is rounded; rounding the whole value would let 29 December 23:59:59.9999
// (-1.9999999) fall back to the 28th.
std::int64_t ToContinuousMs(DateTime value) {
  if (std::isnan(value)) return 0;
  value = std::clamp(value, static_cast<double>(kFirstDay - 1), static_cast<double>(kLastDay + 1));
  const double days = std::trunc(value);
  // nearbyint under the default rounding mode sends halves to the even neighbour.
  const auto timeOfDay = static_cast<std::int64_t>(
      std::nearbyint(std::fabs(value - days) * static_cast<double>(kMsPerDay)));
  return std::clamp(static_cast<std::int64_t>(days) * kMsPerDay + timeOfDay, kFirstMs, kLastMs);
}

DateTime FromContinuousMs(std::int64_t ms) {
  ms = std::clamp(ms, kFirstMs, kLastMs);
  const std::int64_t days = FloorDiv(ms, kMsPerDay);
  const std::int64_t timeOfDay = ms - days * kMsPerDay;
  const std::int64_t encoded = days * kMsPerDay + (days < 0 ? -timeOfDay : timeOfDay);
  return static_cast<double>(encoded) / static_cast<double>(kMsPerDay);
}

}  // namespace

DateTime EncodeDateTime(const DateParts& parts) {
  const std::int64_t day =
      std::clamp(DayNumber(parts.year, parts.month, parts.day), kFirstDay, kLastDay);
  const std::int64_t timeOfDay = std::int64_t{parts.hour} * 3600000 +
                                 std::int64_t{parts.minute} * 60000 +
                                 std::int64_t{parts.second} * 1000 + parts.millisecond;
  return FromContinuousMs(day * kMsPerDay + timeOfDay);
}

DateParts DecodeDateTime(DateTime value) {
  const std::int64_t ms = ToContinuousMs(value);
  const std::int64_t day = FloorDiv(ms, kMsPerDay);
  const std::int64_t timeOfDay = ms - day * kMsPerDay;
  DateParts parts;
  SetCalendarDate(day, parts);
  parts.hour = static_cast<int>(timeOfDay / 3600000);
  parts.minute = static_cast<int>(timeOfDay / 60000 % 60);
  parts.second = static_cast<int>(timeOfDay / 1000 % 60);
  parts.millisecond = static_cast<int>(timeOfDay % 1000);
  return parts;
}

DateTime DateTimeFromUnix(UnixTime t) {
  constexpr std::int64_t kFirstSecond = (kFirstDay - kUnixEpochDay) * 86400;
  constexpr std::int64_t kLastSecond = (kLastDay + 1 - kUnixEpochDay) * 86400;
  const std::int64_t seconds = std::clamp(t.seconds, kFirstSecond, kLastSecond);
  // Nanoseconds count forwards from the second even when the second is
  // negative (timespec's convention), so flooring them truncates towards the past.
  const std::int64_t ms = seconds * 1000 + FloorDiv(t.nanoseconds, 1000000);
  return FromContinuousMs(ms + kUnixEpochDay * kMsPerDay);
}

std::int32_t ElapsedDays(DateTime a, DateTime b) {
  const std::int64_t distance = std::llabs(ToContinuousMs(a) - ToContinuousMs(b));
  // The clamped range spans under 3.7 million days, well within 32 bits.
  return static_cast<std::int32_t>(distance / kMsPerDay);
}

}  // namespace qarn
