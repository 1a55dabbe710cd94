/*
 * Converts between FILETIME ticks and UnixTime by shifting the epoch and changing the unit, and
 * turns a UnixTime into a local date-time. The local conversion goes through FILETIME and
 * SYSTEMTIME so that Windows applies the zone's rules, and falls back to plain UTC arithmetic when
 * a step fails.
 */
#include "win_time.h"

#include <cstdint>

namespace qarn {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
// 1 January 1970 in FILETIME ticks.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000;

}  // namespace

UnixTime UnixTimeFromFileTime(const FILETIME& fileTime) {
  const std::uint64_t ticks =
      (std::uint64_t{fileTime.dwHighDateTime} << 32) | fileTime.dwLowDateTime;
  // Valid FILETIMEs stop below 2^63, so the difference fits a signed value.
  const std::int64_t sinceEpoch = static_cast<std::int64_t>(ticks & 0x7FFFFFFFFFFFFFFF) -
                                  kUnixEpochTicks;
  // Division truncates towards zero, so half a second before 1970, -5000000 ticks, gives 0 seconds
  // and a negative rest. The correction makes it -1 second and 5000000 ticks, keeping the
  // nanoseconds within 0 to 999999999.
  std::int64_t seconds = sinceEpoch / kTicksPerSecond;
  std::int64_t rest = sinceEpoch % kTicksPerSecond;
  if (rest < 0) {
    seconds -= 1;
    rest += kTicksPerSecond;
  }
  return {seconds, static_cast<std::int32_t>(rest * 100)};
}

bool FileTimeFromUnixTime(UnixTime moment, FILETIME& fileTime) {
  constexpr std::int64_t kFirstSecond = -kUnixEpochTicks / kTicksPerSecond;
  // One second is held back so that adding the fraction cannot overflow; the range is checked
  // before the multiplication for the same reason.
  constexpr std::int64_t kLastSecond = (INT64_MAX - kUnixEpochTicks) / kTicksPerSecond - 1;
  if (moment.seconds < kFirstSecond || moment.seconds > kLastSecond) return false;
  const std::int64_t ticks =
      moment.seconds * kTicksPerSecond + moment.nanoseconds / 100 + kUnixEpochTicks;
  if (ticks < 0) return false;
  fileTime.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFF);
  fileTime.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
  return true;
}

DateTime LocalDateTime(UnixTime moment, const TIME_ZONE_INFORMATION* zone) {
  FILETIME fileTime;
  SYSTEMTIME utc;
  SYSTEMTIME local;
  if (!FileTimeFromUnixTime(moment, fileTime) || !FileTimeToSystemTime(&fileTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(zone, &utc, &local)) {
    return DateTimeFromUnix(moment);
  }
  DateParts parts;
  parts.year = local.wYear;
  parts.month = local.wMonth;
  parts.day = local.wDay;
  parts.hour = local.wHour;
  parts.minute = local.wMinute;
  parts.second = local.wSecond;
  // SYSTEMTIME goes no finer than milliseconds, so smaller fractions are dropped.
  parts.millisecond = local.wMilliseconds;
  return EncodeDateTime(parts);
}

}  // namespace qarn
