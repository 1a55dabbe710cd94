/*
 * Checks encoding, decoding, Unix-time conversion and day differences against tables of expected
 * values and a few limits. Decoded fields are compared as text made by Show, so a failure prints
 * both dates in readable form. Encoded values are mostly compared within half a millisecond,
 * because few fractions of a day are exact in a double. At builds the calendar fields for the
 * rows, and its weekday counts just where a decoded value is compared, since encoding ignores it.
 */
#include "date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace qarn {
namespace {

// Half a millisecond, in days: values closer than this are the same moment.
constexpr double kHalfMs = 0.5 / 86400000.0;

// Puts all eight fields into one string, so that a single EXPECT_EQ compares them together, the
// weekday included, without DateParts needing a comparison operator.
std::string Show(const DateParts& p) {
  char text[64];
  (void)std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d weekday %d", p.year,
                      p.month, p.day, p.hour, p.minute, p.second, p.millisecond, p.dayOfWeek);
  return text;
}

// A weekday left out is 0, which reads as Sunday, so rows compared with a decoded value must pass
// the true weekday. Rows that are merely encoded can drop it.
DateParts At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0, int dayOfWeek = 0) {
  // The values are matched by position and must keep the order in which DateParts declares its
  // fields.
  return {year, month, day, hour, minute, second, millisecond, dayOfWeek};
}

TEST(DateTimeTest, EncodeAndDecodeAgree) {
  struct Row {
    DateParts parts;  // dayOfWeek as DecodeDateTime must give it
    double value;
  };
  const std::vector<Row> rows = {
      {At(1899, 12, 30, 0, 0, 0, 0, 6), 0.0},
      {At(1899, 12, 31, 12, 0, 0, 0, 0), 1.5},
      // Before day 0 the fraction still counts forwards from midnight.
      {At(1899, 12, 29, 6, 0, 0, 0, 5), -1.25},
      {At(1899, 12, 29, 18, 0, 0, 0, 5), -1.75},
      {At(1896, 2, 29, 12, 0, 0, 0, 6), -1400.5},
      {At(1600, 2, 29, 0, 0, 0, 0, 2), -109512.0},
      {At(1, 1, 1, 0, 0, 0, 0, 1), -693593.0},
      {At(1900, 2, 28, 0, 0, 0, 0, 3), 60.0},
      {At(1900, 3, 1, 0, 0, 0, 0, 4), 61.0},  // 1900 has no 29 February
      {At(1970, 1, 1, 0, 0, 0, 0, 4), 25569.0},
      {At(2000, 2, 29, 23, 59, 59, 999, 2), 36585.0 + 86399999.0 / 86400000.0},
      {At(2012, 3, 7, 6, 0, 0, 0, 3), 40975.25},
      {At(2100, 3, 1, 0, 0, 0, 0, 1), 73110.0},
      {At(9999, 12, 31, 23, 59, 59, 999, 5), 2958465.0 + 86399999.0 / 86400000.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Show(row.parts));
    EXPECT_NEAR(EncodeDateTime(row.parts), row.value, kHalfMs);
    // Decoding starts from the value in the table, not from the encoded result, so that equal and
    // opposite errors in the two directions cannot cancel out.
    EXPECT_EQ(Show(DecodeDateTime(row.value)), Show(row.parts));
  }
}

TEST(DateTimeTest, DecodeRoundsToTheNearestMillisecond) {
  // One millisecond as a fraction of a day. 0.5 + 0.6 * ms is about 43200000.6 ms, which rounds to
  // 43200001, or 12:00:00.001. The offsets 0.4 and 0.6 keep clear of the exact half, where the
  // inexactness of a double would decide the result.
  const double ms = 1.0 / 86400000.0;
  const std::vector<std::pair<double, DateParts>> rows = {
      {0.5 + 0.4 * ms, At(1899, 12, 30, 12, 0, 0, 0, 6)},
      {0.5 + 0.6 * ms, At(1899, 12, 30, 12, 0, 0, 1, 6)},
      {1.0 - 0.4 * ms, At(1899, 12, 31, 0, 0, 0, 0, 0)},
      // 29 December 23:59:59.9996 rounds up into the 30th, not back to the 28th.
      {-1.0 - (1.0 - 0.4 * ms), At(1899, 12, 30, 0, 0, 0, 0, 6)},
  };
  for (const auto& [value, parts] : rows) {
    EXPECT_EQ(Show(DecodeDateTime(value)), Show(parts)) << value;
  }
}

TEST(DateTimeTest, UnixTimeReadsAsUtcToTheMillisecond) {
  constexpr std::int64_t kDayZero = -2209161600;  // 1899-12-30 00:00 UTC
  const std::vector<std::pair<UnixTime, DateParts>> rows = {
      {{0, 0}, At(1970, 1, 1, 0, 0, 0, 0, 4)},
      {{0, 999999}, At(1970, 1, 1, 0, 0, 0, 0, 4)},  // truncated, not rounded
      {{1, 1999999}, At(1970, 1, 1, 0, 0, 1, 1, 4)},
      {{-1, 500000000}, At(1969, 12, 31, 23, 59, 59, 500, 3)},
      {{-1, 999999999}, At(1969, 12, 31, 23, 59, 59, 999, 3)},
      {{-31536000, 0}, At(1969, 1, 1, 0, 0, 0, 0, 3)},
      {{2147483648, 999999999}, At(2038, 1, 19, 3, 14, 8, 999, 2)},
      {{4102444800, 0}, At(2100, 1, 1, 0, 0, 0, 0, 5)},
      {{kDayZero, 0}, At(1899, 12, 30, 0, 0, 0, 0, 6)},
      {{kDayZero - 1, 0}, At(1899, 12, 29, 23, 59, 59, 0, 5)},
  };
  for (const auto& [unix, parts] : rows) {
    SCOPED_TRACE(Show(parts));
    const DateTime value = DateTimeFromUnix(unix);
    EXPECT_EQ(Show(DecodeDateTime(value)), Show(parts));
    // Decoding rounds and could hide a small error in the value itself, so the value is also held
    // against the encoded fields.
    EXPECT_NEAR(value, EncodeDateTime(parts), kHalfMs);
  }
  // One day back and six hours on is 29 December 06:00, encoded as (-86400000 - 21600000) /
  // 86400000. That is exact in binary, so no tolerance is needed.
  EXPECT_EQ(DateTimeFromUnix({kDayZero + 6 * 3600LL - 86400, 0}), -1.25);
}

// Neither a file time nor arithmetic on one reaches these, but a broken clock
// or file system must not crash the run.
TEST(DateTimeTest, ValuesOutsideTheCalendarAreClamped) {
  const double inf = std::numeric_limits<double>::infinity();
  const DateParts first = At(1, 1, 1, 0, 0, 0, 0, 1);
  const DateParts last = At(9999, 12, 31, 23, 59, 59, 999, 5);
  const std::vector<std::pair<double, DateParts>> values = {
      {std::nan(""), At(1899, 12, 30, 0, 0, 0, 0, 6)},
      {inf, last},
      {1e300, last},
      {-inf, first},
      {-1e300, first},
  };
  for (const auto& [value, parts] : values) {
    EXPECT_EQ(Show(DecodeDateTime(value)), Show(parts)) << value;
  }
  const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  // The seconds are clamped before they are multiplied by 1000; otherwise this product would
  // overflow.
  EXPECT_EQ(Show(DecodeDateTime(DateTimeFromUnix({huge, 999999999}))), Show(last));
  // -huge - 1 is the smallest 64-bit value. The -1 nanosecond floors to -1 ms, just before the
  // first day, and the second clamp brings it back.
  EXPECT_EQ(Show(DecodeDateTime(DateTimeFromUnix({-huge - 1, -1}))), Show(first));
  // EncodeDateTime clamps the day but keeps the time of day, so the result is midnight of the last
  // day and not its last millisecond.
  EXPECT_EQ(Show(DecodeDateTime(EncodeDateTime(At(2000000000, 1, 1)))),
            Show(At(9999, 12, 31, 0, 0, 0, 0, 5)));
  // The span is 2958465 + 693593 = 3652058 days plus 23:59:59.999, and the incomplete day is
  // dropped.
  EXPECT_EQ(ElapsedDays(-inf, inf), 3652058);
  EXPECT_EQ(ElapsedDays(std::nan(""), 0.0), 0);
}

// Values before day 0 are not linear in time. 29 December 06:00 is -1.25 and 30 December 05:00 is
// about 0.208, a difference of 1.458, though just 23 hours lie between them; the result must be 0.
TEST(DateTimeTest, ElapsedDaysCountsWholePeriodsOf24Hours) {
  struct Row {
    const char* name;
    DateParts a;
    DateParts b;
    std::int32_t days;
  };
  const std::vector<Row> rows = {
      {"23:59:58 ago", At(2012, 3, 6, 12, 0, 2), At(2012, 3, 7, 12), 0},
      {"exactly 24 hours", At(2012, 3, 6, 12), At(2012, 3, 7, 12), 1},
      {"3 days ahead", At(2012, 3, 10, 12), At(2012, 3, 7, 12), 3},
      // A file written at 12:00:01 that the run reads as 12:00:00.
      {"truncated file time", At(2012, 3, 6, 12), At(2012, 3, 7, 12, 0, 0, 500), 1},
      {"midnight is no boundary", At(2012, 3, 6, 23, 59), At(2012, 3, 7, 0, 1), 0},
      {"over a leap day", At(2012, 2, 28), At(2012, 3, 1), 2},
      {"file system's range", At(1980, 1, 1), At(2107, 12, 31), 46750},
      // Naive subtraction of the values would give 1 for each of the next two.
      {"before 1899, 23 hours", At(1899, 12, 29, 6), At(1899, 12, 30, 5), 0},
      {"both before 1899", At(1899, 12, 28, 12), At(1899, 12, 29, 11), 0},
      {"both before 1899, a day", At(1899, 12, 28, 12), At(1899, 12, 29, 12), 1},
      {"across day 0", At(1899, 12, 29, 18), At(1900, 1, 1, 17, 59, 59, 999), 2},
  };
  for (const Row& row : rows) {
    const DateTime a = EncodeDateTime(row.a);
    const DateTime b = EncodeDateTime(row.b);
    EXPECT_EQ(ElapsedDays(a, b), row.days) << row.name;
    // The distance is absolute, so swapping the arguments must not change it.
    EXPECT_EQ(ElapsedDays(b, a), row.days) << row.name << ", reversed";
  }
}

}  // namespace
}  // namespace qarn
