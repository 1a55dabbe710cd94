#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "file_system.h"
#include "scoped_variable.h"

namespace qarn {
namespace {

// tmpfs keeps any 64-bit file time; the clock must bring each into the range
// of date-time values without an overflow on the way.
TEST(PosixClock, FileTimesFarOutsideTheCalendarStayWithinIt) {
  struct Case {
    std::int64_t seconds;
    int year;
  };
  const std::vector<Case> cases = {
      {67768003120048560, 9999},  // year 2147484500: tm_year + 1900 overflows an int
      {67767976233316800, 9999},
      {253402300800, 9999},  // 10000-01-01
      {std::numeric_limits<std::int64_t>::max(), 9999},
      {-67768040609740800, 1},
      {std::numeric_limits<std::int64_t>::min(), 1},
  };
  for (const Case& c : cases) {
    const DateParts parts = SystemClock().LocalParts({c.seconds, 0});
    EXPECT_EQ(parts.year, c.year) << c.seconds;
  }
}

// Sets TZ for the test's lifetime, and back.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) : zone_(std::in_place, "TZ", zone) { tzset(); }
  ~ZoneForTest() {
    zone_.reset();
    tzset();
  }
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  std::optional<testing::ScopedVariable> zone_;
};

// The fields the date keys are made of, where the local day, month or year
// is not the one of UTC, or a clock change or a leap second falls.
TEST(PosixClock, LocalPartsFollowTheZoneAtTheMoment) {
  struct Case {
    const char* zone;
    std::int64_t seconds;
    std::int32_t nanoseconds;
    DateParts local;  // year, month, day, hour, minute, second, ms, day of week
  };
  const std::vector<Case> cases = {
      {"UTC", 1704067199, 999999999, {2023, 12, 31, 23, 59, 59, 999, 0}},
      {"America/New_York", 1704085199, 0, {2023, 12, 31, 23, 59, 59, 0, 0}},
      {"America/New_York", 1704085200, 0, {2024, 1, 1, 0, 0, 0, 0, 1}},
      {"Asia/Kolkata", 1719772200, 0, {2024, 7, 1, 0, 0, 0, 0, 1}},
      // Summer time begins in Berlin: 01:59:59 is followed by 03:00:00.
      {"Europe/Berlin", 1711846799, 0, {2024, 3, 31, 1, 59, 59, 0, 0}},
      {"Europe/Berlin", 1711846800, 0, {2024, 3, 31, 3, 0, 0, 0, 0}},
      // 2016-12-31 23:59:60 counts into the next minute, and so the next year.
      {"right/UTC", 1483228826, 0, {2017, 1, 1, 0, 0, 0, 0, 0}},
      // Before 1 January 0001 the day is the first one, the time kept.
      {"UTC", -62135596801, 0, {1, 1, 1, 23, 59, 59, 0, 1}},
  };
  for (const Case& c : cases) {
    const std::string file = std::string("/usr/share/zoneinfo/") + c.zone;
    ASSERT_EQ(access(file.c_str(), R_OK), 0) << file << " (package tzdata)";
    const ZoneForTest zone(c.zone);
    const DateParts parts = SystemClock().LocalParts({c.seconds, c.nanoseconds});
    const auto fields = [](const DateParts& p) {
      return std::vector<int>{p.year,   p.month,  p.day,         p.hour,
                              p.minute, p.second, p.millisecond, p.dayOfWeek};
    };
    EXPECT_EQ(fields(parts), fields(c.local)) << c.zone << " " << c.seconds;
  }
}

}  // namespace
}  // namespace qarn
