/*
 * Checks ParseTakenDate against a table of texts, each marked as readable or not and, if readable,
 * with the fields expected. One loop runs all the rows, and each check prints the row's text when
 * it fails. The day of the week is not part of the rows and gets a single check of its own at the
 * end.
 */
#include "taken_date.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qarn {
namespace {

TEST(ParseTakenDate, ReadsTheWallClockAsWrittenAndRefusesTheRest) {
  struct Case {
    // An owning string built with an explicit length where needed: the row padded with two NULs is
    // 21 characters long, and a plain literal would be cut at the first NUL.
    std::string text;
    bool read;
    // Left at its default in the rows that must be refused, where it is never compared.
    DateParts parts = {};  // year..millisecond; the day of the week is checked apart
  };
  // Many refused rows differ from a readable one in a single detail, such as a missing field, a
  // value just past its range or a mixed separator, so that each points at one rule of the parser.
  const std::vector<Case> cases = {
      // EXIF
      {"2019:12:31 23:59:59", true, {2019, 12, 31, 23, 59, 59, 0}},
      {"2019:12:31 23:59:59.5", true, {2019, 12, 31, 23, 59, 59, 500}},
      {"2019:12:31 23:59:59.123456", true, {2019, 12, 31, 23, 59, 59, 123}},
      // An offset is read past: the key is the camera's wall clock.
      {"2019:12:31 23:59:59+02:00", true, {2019, 12, 31, 23, 59, 59, 0}},
      {std::string("2019:12:31 23:59:59\0\0", 21), true, {2019, 12, 31, 23, 59, 59, 0}},
      {"  2019:12:31 23:59:59  ", true, {2019, 12, 31, 23, 59, 59, 0}},
      {"2024:02:29 00:00:00", true, {2024, 2, 29, 0, 0, 0, 0}},
      {"0000:00:00 00:00:00", false},
      {"    :  :     :  :  ", false},
      {"", false},
      {"2019:12:31", false},
      {"2019:12:31 23:59", false},
      {"2019:13:01 00:00:00", false},
      {"2019:02:29 00:00:00", false},
      {"2019:04:31 00:00:00", false},
      {"2019:12:31 24:00:00", false},
      {"2019:12:31 23:60:00", false},
      {"2019:12:31 23:59:60", false},
      {"2019:12:31 23:59:59 x", false},
      {"2019:12:31T23:59:59", false},
      {"2019-12:31 23:59:59", false},
      {"19:12:31 23:59:59", false},
      {"2019:1:31 23:59:59", false},
      {"2019:12:31 23:59:59.", false},
      {"2019:12:31 23:59:59+2", false},
      // XMP and QuickTime (ISO 8601)
      {"2019-12-31T23:59:59", true, {2019, 12, 31, 23, 59, 59, 0}},
      {"2019-12-31T23:59:59Z", true, {2019, 12, 31, 23, 59, 59, 0}},
      {"2019-12-31T23:59:59.25-05:00", true, {2019, 12, 31, 23, 59, 59, 250}},
      {"2021-06-30T23:10:00+0200", true, {2021, 6, 30, 23, 10, 0, 0}},
      {"2021-06-30T23:10:00+02", true, {2021, 6, 30, 23, 10, 0, 0}},
      {"2021-06-30T23:10+02:00", true, {2021, 6, 30, 23, 10, 0, 0}},
      {"2021-06-30 23:10:00", true, {2021, 6, 30, 23, 10, 0, 0}},
      {"2021-06-30", true, {2021, 6, 30, 0, 0, 0, 0}},
      {"2021-06", false},
      {"2021", false},
      {"2021-06-30T", false},
      {"2021-06-30T23", false},
      {"2021-06-30T23:10:00+25:00", false},
      {"2021-06-30T23:10:00+02:60", false},
      {"0000-00-00T00:00:00Z", false},
      {"2021-06-30T23:10:00Z trailing", false},
  };
  for (const Case& c : cases) {
    const std::optional<DateParts> parts = ParseTakenDate(c.text);
    // Fails both when a good text is refused and when a bad one is read. As an ASSERT it ends the
    // test at the first such row, so the rows after it are not tried.
    ASSERT_EQ(parts.has_value(), c.read) << c.text;
    // A refused text has no fields to look at, and the lines below dereference the result.
    if (!parts) continue;
    // Fields are compared one by one, so a failure names the field that is wrong.
    EXPECT_EQ(parts->year, c.parts.year) << c.text;
    EXPECT_EQ(parts->month, c.parts.month) << c.text;
    EXPECT_EQ(parts->day, c.parts.day) << c.text;
    EXPECT_EQ(parts->hour, c.parts.hour) << c.text;
    EXPECT_EQ(parts->minute, c.parts.minute) << c.text;
    EXPECT_EQ(parts->second, c.parts.second) << c.text;
    EXPECT_EQ(parts->millisecond, c.parts.millisecond) << c.text;
  }
  // For patterns with day names: 31 December 2019 was a Tuesday.
  EXPECT_EQ(ParseTakenDate("2019:12:31 23:59:59")->dayOfWeek, 2);
}

}  // namespace
}  // namespace qarn
