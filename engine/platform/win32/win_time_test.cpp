/*
 * Checks the time conversions against fixed values. The FILETIME cases run each pair in both
 * directions, so an error in one function cannot hide behind the same error in the other. The
 * local-time cases pass their own zone, which keeps the results independent of the time zone set
 * on the machine.
 */
#include "win_time.h"

#include <gtest/gtest.h>

namespace qarn {
namespace {

TEST(FileTimes, ConvertBothWaysAcrossTheUnixEpoch) {
  struct Case {
    unsigned long long ticks;  // since 1601
    UnixTime unix;
  };
  const std::vector<Case> cases = {
      {116444736000000000ULL, {0, 0}},
      {116444736000000001ULL, {0, 100}},
      {116444735995000000ULL, {-1, 500000000}},  // 1969-12-31 23:59:59.5
      {0ULL, {-11644473600LL, 0}},               // 1 January 1601
      {125911584000000000ULL, {946684800, 0}},   // 1 January 2000
      {159394176000000000ULL, {4294944000LL, 0}},  // 2106-02-07, past 32-bit seconds
  };
  for (const Case& c : cases) {
    const FILETIME fileTime{static_cast<DWORD>(c.ticks & 0xFFFFFFFF),
                            static_cast<DWORD>(c.ticks >> 32)};
    const UnixTime unix = UnixTimeFromFileTime(fileTime);
    EXPECT_EQ(unix.seconds, c.unix.seconds) << c.ticks;
    EXPECT_EQ(unix.nanoseconds, c.unix.nanoseconds) << c.ticks;
    FILETIME back{};
    ASSERT_TRUE(FileTimeFromUnixTime(c.unix, back)) << c.ticks;
    EXPECT_EQ(back.dwLowDateTime, fileTime.dwLowDateTime) << c.ticks;
    EXPECT_EQ(back.dwHighDateTime, fileTime.dwHighDateTime) << c.ticks;
  }
  // One second before the first moment a FILETIME can hold, whose seconds value, -11644473600, is
  // accepted above.
  FILETIME unused;
  EXPECT_FALSE(FileTimeFromUnixTime({-11644473601LL, 0}, unused));
}

// Central European Time: UTC+1, and UTC+2 from the last Sunday of March at
// 02:00 to the last Sunday of October at 03:00.
TIME_ZONE_INFORMATION CentralEurope() {
  // Biases are minutes to add to local time to get UTC, so UTC+1 is -60. DaylightBias is added to
  // Bias, making -120 in summer.
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = -60;
  zone.StandardBias = 0;
  zone.DaylightBias = -60;
  // The fields are year, month, day of week, day and hour. Year 0 makes this a yearly rule, in
  // which day of week 0 is Sunday and day 5 means the last one of the month.
  zone.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};
  zone.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
  return zone;
}

DateTime Local(int year, int month, int day, int hour, int minute, int second = 0) {
  DateParts parts;
  parts.second = second;
  parts.year = year;
  parts.month = month;
  parts.day = day;
  parts.hour = hour;
  parts.minute = minute;
  return EncodeDateTime(parts);
}

// Both 2023 cases land on 00:30 of the next day, from 22:30 plus two hours in summer and from
// 23:30 plus one in winter, so a single fixed offset would fail one of them.
TEST(LocalDateTime, UsesTheOffsetInForceAtTheMomentItself) {
  const TIME_ZONE_INFORMATION zone = CentralEurope();
  struct Case {
    const char* what;
    long long utc;
    DateTime local;
  };
  const std::vector<Case> cases = {
      {"summer night", 1688164200, Local(2023, 7, 1, 0, 30)},   // 2023-06-30 22:30 UTC
      {"winter night", 1675207800, Local(2023, 2, 1, 0, 30)},   // 2023-01-31 23:30 UTC
      {"1975, by the zone's rules", 173400000, Local(1975, 7, 1, 0, 40)},  // 1975-06-30 22:40 UTC
      {"before 1601: UTC", -11644473601LL - 86400, Local(1600, 12, 30, 23, 59, 59)},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(LocalDateTime({c.utc, 0}, &zone), c.local) << c.what;
  }
}

}  // namespace
}  // namespace qarn
