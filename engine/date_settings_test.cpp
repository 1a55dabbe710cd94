/*
 * Checks how a regional pattern and separator become date text and folder keys. Two tables of
 * KeyRow feed one parameterised test, which builds the settings from the raw pattern, formats the
 * value, and compares the text and the keys of the six date sort types with the row. Plain tests
 * cover the normalised pattern, values far outside the calendar, and settings without names.
 * Expected dates are encoded and then decoded again, so those conversions take part in the
 * results.
 */
#include "date_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qarn {
namespace {

// Starts from the raw pattern, so that the rows below test the normalising together with the
// formatting. The names are set here because MakeDateSettings leaves them empty.
DateSettings EnglishSettings(const TChar* pattern, const TChar* separator) {
  DateSettings settings = MakeDateSettings(pattern, separator);
  SetEnglishNames(settings);
  return settings;
}

// The day of the week is not set: the weekday names expected below come from decoding the value
// again.
DateTime Date(int year, int month, int day, int hour = 0, int minute = 0) {
  DateParts parts;
  parts.year = year;
  parts.month = month;
  parts.day = day;
  parts.hour = hour;
  parts.minute = minute;
  return EncodeDateTime(parts);
}

TEST(DateSettingsTest, MakeDateSettingsNormalisesThePattern) {
  struct Row {
    const TChar* pattern;
    const TChar* separator;
    const TChar* shortDateFormat;
    TChar dateSeparator;
  };
  // Letter case is kept at this stage, since the formatter ignores it later. An empty pattern and
  // the separator are settled independently: "m/d/yy" with "." keeps its slashes, which the
  // formatter then writes as dots.
  const std::vector<Row> rows = {
      {QARN_T("M/d/yyyy"), QARN_T("/"), QARN_T("M/d/yyyy"), QARN_T('/')},
      {QARN_T("dd.MM.yyyy"), QARN_T("."), QARN_T("dd/MM/yyyy"), QARN_T('.')},
      {QARN_T("yyyy-MM-dd"), QARN_T("-"), QARN_T("yyyy/MM/dd"), QARN_T('-')},
      {QARN_T("dd-MMM-yyyy"), QARN_T("-"), QARN_T("dd/MMM/yyyy"), QARN_T('-')},
      // Quoted text is not spared.
      {QARN_T("dd.MM.yyyy' r.'"), QARN_T("."), QARN_T("dd/MM/yyyy' r/'"), QARN_T('.')},
      // Only a one-character separator is taken; the pattern then stays as it is.
      {QARN_T("yyyy. MM. dd."), QARN_T(". "), QARN_T("yyyy. MM. dd."), QARN_T('/')},
      {QARN_T("dd.MM.yyyy"), QARN_T(""), QARN_T("dd.MM.yyyy"), QARN_T('/')},
      {QARN_T(""), QARN_T(""), QARN_T("m/d/yy"), QARN_T('/')},
      {QARN_T(""), QARN_T("."), QARN_T("m/d/yy"), QARN_T('.')},
  };
  for (const Row& row : rows) {
    const DateSettings settings = MakeDateSettings(row.pattern, row.separator);
    EXPECT_EQ(settings.ShortDateFormat, row.shortDateFormat);
    EXPECT_EQ(settings.DateSeparator, row.dateSeparator);
  }
}

struct KeyRow {
  // Becomes part of the test's name, so googletest needs it unique within its table and free of
  // spaces and punctuation.
  const char* name;
  const TChar* pattern;  // as the user's settings give it
  const TChar* separator;
  DateTime value;
  const TChar* text;  // FormatShortDate
  const TChar* dateKey;
  const TChar* yearKey;
  const TChar* yearMonthKey;
};

class DateKeyTest : public testing::TestWithParam<KeyRow> {};

// Modification and creation keys are made alike: the year and month always
// come from the value, never from the date text read back.
TEST_P(DateKeyTest, FormatsAndKeys) {
  const KeyRow& row = GetParam();
  const DateSettings settings = EnglishSettings(row.pattern, row.separator);
  EXPECT_EQ(FormatShortDate(row.value, settings), row.text);
  // The keys are made from calendar fields, whereas FormatShortDate above decodes the value
  // itself.
  const DateParts local = DecodeDateTime(row.value);
  EXPECT_EQ(MakeDateKey(SortType::DateModified, local, settings), row.dateKey);
  EXPECT_EQ(MakeDateKey(SortType::DateCreated, local, settings), row.dateKey);
  EXPECT_EQ(MakeDateKey(SortType::YearModified, local, settings), row.yearKey);
  EXPECT_EQ(MakeDateKey(SortType::YearCreated, local, settings), row.yearKey);
  EXPECT_EQ(MakeDateKey(SortType::YearMonthModified, local, settings), row.yearMonthKey);
  EXPECT_EQ(MakeDateKey(SortType::YearMonthCreated, local, settings), row.yearMonthKey);
}

// A Wednesday whose day and month differ and are both below ten, so that a swapped order or a
// missing zero shows in the text.
const DateTime k7March2012 = Date(2012, 3, 7);

// In GermanDots the pattern is stored as "dd/MM/yyyy" and written with dots again, so the key has
// no slash to replace and equals the text. TwoCharacterSeparator falls back to "/", and its dots
// and spaces are copied as ordinary characters. NoYear and TwoDigitYearOf1960 show that the year
// keys do not depend on the pattern: the text says "60" or no year at all, the key still has all
// four digits.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DateKeyTest,
    testing::Values(
        KeyRow{"USMonthFirst", QARN_T("M/d/yyyy"), QARN_T("/"), k7March2012, QARN_T("3/7/2012"),
               QARN_T("3-7-2012"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"DayFirst", QARN_T("dd/MM/yyyy"), QARN_T("/"), k7March2012, QARN_T("07/03/2012"),
               QARN_T("07-03-2012"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"GermanDots", QARN_T("dd.MM.yyyy"), QARN_T("."), k7March2012, QARN_T("07.03.2012"),
               QARN_T("07.03.2012"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"Iso", QARN_T("yyyy-MM-dd"), QARN_T("-"), k7March2012, QARN_T("2012-03-07"),
               QARN_T("2012-03-07"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"IsoWithSlashes", QARN_T("yyyy/MM/dd"), QARN_T("/"), k7March2012,
               QARN_T("2012/03/07"), QARN_T("2012-03-07"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"TwoDigitYear", QARN_T("d/M/yy"), QARN_T("/"), k7March2012, QARN_T("7/3/12"),
               QARN_T("7-3-12"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"DayZero", QARN_T("M/d/yyyy"), QARN_T("/"), 0.0, QARN_T("12/30/1899"),
               QARN_T("12-30-1899"), QARN_T("1899"), QARN_T("1899-12")},
        KeyRow{"NoYear", QARN_T("dd/MM"), QARN_T("/"), k7March2012, QARN_T("07/03"),
               QARN_T("07-03"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"MonthName", QARN_T("dd-MMM-yyyy"), QARN_T("-"), k7March2012, QARN_T("07-Mar-2012"),
               QARN_T("07-Mar-2012"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"TwoCharacterSeparator", QARN_T("yyyy. MM. dd."), QARN_T(". "), k7March2012,
               QARN_T("2012. 03. 07."), QARN_T("2012. 03. 07."), QARN_T("2012"), QARN_T("2012-3")},
        // Read back, this text would give month 7; the value says March.
        KeyRow{"YearDayMonth", QARN_T("yyyy/dd/MM"), QARN_T("/"), k7March2012, QARN_T("2012/07/03"),
               QARN_T("2012-07-03"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"TwoDigitYearOf1960", QARN_T("d/M/yy"), QARN_T("/"), Date(1960, 5, 1),
               QARN_T("1/5/60"), QARN_T("1-5-60"), QARN_T("1960"), QARN_T("1960-5")},
        KeyRow{"December", QARN_T("yyyy-MM-dd"), QARN_T("-"), Date(2012, 12, 25),
               QARN_T("2012-12-25"), QARN_T("2012-12-25"), QARN_T("2012"), QARN_T("2012-12")}),
    [](const testing::TestParamInfo<KeyRow>& row) { return row.param.name; });

// In QuotedSlash the dots are stored as "/" and come back as dots, while the quoted slash stays a
// slash until the key is made: "07.03/12", then "07.03-12". In EraAndTimeElementsWriteNothing only
// the spaces between the elements remain: one before the date and three after it.
// FiveOrMoreDWriteNothing keeps its two bars because they are ordinary characters.
// Before1899WithTime lies before day zero and has a time of day, and must still give the 29th.
INSTANTIATE_TEST_SUITE_P(
    PatternElements, DateKeyTest,
    testing::Values(
        KeyRow{"Names", QARN_T("ddd dddd mmm mmmm MMMMMM"), QARN_T("/"), k7March2012,
               QARN_T("Wed Wednesday Mar March March"), QARN_T("Wed Wednesday Mar March March"),
               QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"LetterCaseIgnored", QARN_T("Dd/mM/Yy DDDD"), QARN_T("/"), k7March2012,
               QARN_T("07/03/12 Wednesday"), QARN_T("07-03-12 Wednesday"), QARN_T("2012"),
               QARN_T("2012-3")},
        KeyRow{"YearLengths", QARN_T("y yyy yyyyy"), QARN_T("/"), Date(2005, 1, 9),
               QARN_T("05 2005 2005"), QARN_T("05 2005 2005"), QARN_T("2005"), QARN_T("2005-1")},
        KeyRow{"Quoted", QARN_T("'Day' d \"of\" MMMM yyyy"), QARN_T("/"), k7March2012,
               QARN_T("Day 7 of March 2012"), QARN_T("Day 7 of March 2012"), QARN_T("2012"),
               QARN_T("2012-3")},
        KeyRow{"QuoteMarksInsideQuotes", QARN_T("yyyy\"'\"MM'\"'dd"), QARN_T("/"), k7March2012,
               QARN_T("2012'03\"07"), QARN_T("2012'03\"07"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"UnclosedQuote", QARN_T("dd/MM 'to the end/"), QARN_T("/"), k7March2012,
               QARN_T("07/03 to the end/"), QARN_T("07-03 to the end-"), QARN_T("2012"),
               QARN_T("2012-3")},
        // A quoted slash is written as a slash, and the date key still turns it into "-".
        KeyRow{"QuotedSlash", QARN_T("dd.MM'/'yy"), QARN_T("."), k7March2012, QARN_T("07.03/12"),
               QARN_T("07.03-12"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"OtherCharactersKept", QARN_T("yyyy_MM-dd (b)"), QARN_T("/"), k7March2012,
               QARN_T("2012_03-07 (b)"), QARN_T("2012_03-07 (b)"), QARN_T("2012"),
               QARN_T("2012-3")},
        KeyRow{"EraAndTimeElementsWriteNothing", QARN_T("gg dd/MM/yyyy hh:nn:ss tt aeczZ"),
               QARN_T("/"), Date(2012, 3, 7, 13, 45), QARN_T(" 07/03/2012   "),
               QARN_T(" 07-03-2012   "), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"FiveOrMoreDWriteNothing", QARN_T("ddddd|dddddd|dd"), QARN_T("/"), k7March2012,
               QARN_T("||07"), QARN_T("||07"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"TimeOfDayIgnored", QARN_T("M/d/yyyy"), QARN_T("/"), Date(2012, 3, 7, 23, 59),
               QARN_T("3/7/2012"), QARN_T("3-7-2012"), QARN_T("2012"), QARN_T("2012-3")},
        KeyRow{"Before1899WithTime", QARN_T("M/d/yyyy"), QARN_T("/"), Date(1899, 12, 29, 18),
               QARN_T("12/29/1899"), QARN_T("12-29-1899"), QARN_T("1899"), QARN_T("1899-12")}),
    [](const testing::TestParamInfo<KeyRow>& row) { return row.param.name; });

// Clamped into years 1..9999 rather than written as nonsense or crashing.
TEST(DateSettingsTest, FormatShortDateSurvivesAnyValue) {
  // The weekday is in the pattern so that a clamped date is checked for a matching day name too.
  const DateSettings settings = EnglishSettings(QARN_T("dd/MM/yyyy ddd"), QARN_T("/"));
  const double inf = std::numeric_limits<double>::infinity();
  // Not-a-number has no nearer end to be clamped to and is expected as day zero, 30 December 1899.
  // The infinities and the huge finite values are expected at the first or last day of the
  // calendar.
  const std::vector<std::pair<double, const TChar*>> rows = {
      {std::nan(""), QARN_T("30/12/1899 Sat")}, {inf, QARN_T("31/12/9999 Fri")},
      {-inf, QARN_T("01/01/0001 Mon")},         {1e300, QARN_T("31/12/9999 Fri")},
      {-1e300, QARN_T("01/01/0001 Mon")},
  };
  for (const auto& [value, text] : rows) {
    EXPECT_EQ(FormatShortDate(value, settings), text) << value;
  }
}

TEST(DateSettingsTest, NamesMissingFromTheSettingsWriteNothing) {
  // Made without EnglishSettings, so the month names stay empty strings.
  const DateSettings settings = MakeDateSettings(QARN_T("dd-MMM-yyyy"), QARN_T("-"));
  // The empty name leaves the separators on both sides of it standing next to each other.
  EXPECT_EQ(FormatShortDate(k7March2012, settings), QARN_T("07--2012"));
}

}  // namespace
}  // namespace qarn
