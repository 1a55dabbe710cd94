// Date-time values: days since 30 December 1899 00:00 as a double, the
// fraction being the time of day. The value carries no time zone.
#pragma once

#include <cstdint>

namespace qarn {

using DateTime = double;

/// A moment as file systems keep it: seconds and nanoseconds since
/// 1 January 1970 00:00 UTC.
struct UnixTime {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;
};

/// Calendar fields of a date-time value (proleptic Gregorian calendar).
struct DateParts {
  int year = 1899;
  int month = 12;  // 1..12
  int day = 30;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 0;  // 0 = Sunday .. 6 = Saturday (set by DecodeDateTime)
};

/// Encodes calendar fields. Values before 30 December 1899 follow the usual
/// convention: the integral part counts days backwards, the fraction is the
/// time of day forwards from midnight (-1.25 is 29 December 1899 06:00).
DateTime EncodeDateTime(const DateParts& parts);

/// The inverse of EncodeDateTime (the time rounded to the nearest millisecond).
DateParts DecodeDateTime(DateTime value);

/// The value of a UnixTime read as UTC, to the millisecond.
DateTime DateTimeFromUnix(UnixTime t);

/// Whole periods of 24 hours between two values, in either order, never
/// negative: both are placed on one continuous millisecond scale (rounded
/// half to even), subtracted, and the absolute difference divided by one day.
std::int32_t ElapsedDays(DateTime a, DateTime b);

}  // namespace qarn
