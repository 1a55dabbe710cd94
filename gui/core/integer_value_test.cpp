/*
 * Runs ParseIntegerValue over a table of accepted and refused texts, with both ends of the 32-bit
 * range and the first number beyond each, then checks the wording of the error.
 */
#include "integer_value.h"

#include <gtest/gtest.h>

namespace qarn::gui {
namespace {

TEST(IntegerValue, ReadsDecimalAndHexadecimalWholeNumbers) {
  struct Case {
    const TChar* text;
    std::optional<int> expected;
  };
  // Leading zeros do not mean octal, so "007" is 7. "$80000000" is 2147483648 and is refused, not
  // wrapped to a negative number. The lowest value is written as a subtraction because 2147483648
  // does not fit an int.
  const std::vector<Case> cases = {
      {QARN_T("8"), 8},
      {QARN_T("-1"), -1},
      {QARN_T("+7"), 7},
      {QARN_T("007"), 7},
      {QARN_T("$3"), 3},
      {QARN_T("$fF"), 255},
      {QARN_T("0x2"), 2},
      {QARN_T("0X1a"), 26},
      {QARN_T("-$10"), -16},
      {QARN_T("2147483647"), 2147483647},
      {QARN_T("-2147483648"), -2147483647 - 1},
      {QARN_T("$7FFFFFFF"), 2147483647},
      {QARN_T("abc"), std::nullopt},
      {QARN_T(""), std::nullopt},
      {QARN_T("-"), std::nullopt},
      {QARN_T("$"), std::nullopt},
      {QARN_T("0x"), std::nullopt},
      {QARN_T(" 1"), std::nullopt},
      {QARN_T("1 "), std::nullopt},
      {QARN_T("1.0"), std::nullopt},
      {QARN_T("$G"), std::nullopt},
      {QARN_T("12a"), std::nullopt},
      {QARN_T("--1"), std::nullopt},
      {QARN_T("2147483648"), std::nullopt},
      {QARN_T("-2147483649"), std::nullopt},
      {QARN_T("$80000000"), std::nullopt},
      {QARN_T("99999999999999999999"), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseIntegerValue(c.text), c.expected) << Text(c.text).size();
  }
}

TEST(IntegerValue, TheErrorQuotesTheTextWithTwoApostrophesEachSide) {
  EXPECT_EQ(InvalidIntegerMessage(QARN_T("abc")), QARN_T("''abc'' is not a valid integer value"));
  // With no text between them, the two pairs of apostrophes meet and make four.
  EXPECT_EQ(InvalidIntegerMessage(QARN_T("")), QARN_T("'''' is not a valid integer value"));
}

}  // namespace
}  // namespace qarn::gui
