#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "file_system.h"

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
    const DateParts parts = DecodeDateTime(SystemClock().ToLocal({c.seconds, 0}));
    EXPECT_EQ(parts.year, c.year) << c.seconds;
  }
}

}  // namespace
}  // namespace qarn
