#include "strftime_pattern.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "date_settings.h"
#include "scoped_variable.h"

namespace qarn {
namespace {

TEST(StrftimePatternTest, Translates) {
  struct Row {
    const char* dateFormat;
    const char* pattern;
    const char* separator;
  };
  const std::vector<Row> rows = {
      // D_FMT of C, en_US, en_GB, de_DE and sv_SE.
      {"%m/%d/%y", "MM/dd/yy", "/"},
      {"%m/%d/%Y", "MM/dd/yyyy", "/"},
      {"%d/%m/%Y", "dd/MM/yyyy", "/"},
      {"%d.%m.%Y", "dd.MM.yyyy", "."},
      {"%Y-%m-%d", "yyyy-MM-dd", "-"},
      {"%D", "MM/dd/yy", "/"},
      {"%F", "yyyy-MM-dd", "-"},
      {"%e.%-m.%Y", "d.M.yyyy", "."},
      {"%-d/%_m/%0e", "d/M/dd", "/"},
      {"%a %d %b %Y", "ddd dd MMM yyyy", "/"},  // a name between the numbers
      {"%A, %B %e, %Y %h", "dddd, MMMM d, yyyy MMM", "/"},
      {"%d%m%Y", "ddMMyyyy", "/"},
      {"%Y. %m. %d.", "yyyy. MM. dd.", "/"},  // two characters are no separator
      {"%d%%%m", "dd%MM", "%"},
      {"%Od.%Om.%Ey", "dd.MM.yy", "."},
      // Letters that would be read as elements are quoted; others are not.
      {"%d de %m de %Y", "dd 'de' MM 'de' yyyy", "/"},
      {"Day %d", "'Day' dd", "/"},
      {"%d.%m.%Y r.", "dd.MM.yyyy r.", "."},
      {"%Y_%m_%d", "yyyy_MM_dd", "_"},
      // A separator that is a pattern character would take its meaning with it
      // when MakeDateSettings turns it into "/": it is quoted text instead.
      {"%Y'%m'%d", "yyyy\"'\"MM\"'\"dd", "/"},
      {"%dd%m", "dd'd'MM", "/"},
      {"%d:%m:%Y", "dd':'MM':'yyyy", "/"},
      // Elements of one letter in a row stay apart.
      {"%m%b", "MM''MMM", "/"},
      {"%a%d%A", "ddd''dd''dddd", "/"},
      {"%d%Y%y", "ddyyyy''yy", "/"},
      {"%d/%m it's", "dd/MM i't'\"'s\"", "/"},
      {"%d.%m/%Y", "dd.MM'/'yyyy", "."},
      {"%m-%d %H:%M", "MM-dd ':'", "-"},  // unknown directives write nothing
      {"%C%y %j %", "yy  ", "/"},
      {"", "", "/"},
  };
  for (const Row& row : rows) {
    const TranslatedPattern translated = TranslateStrftimePattern(row.dateFormat);
    EXPECT_EQ(translated.pattern, row.pattern) << row.dateFormat;
    EXPECT_EQ(translated.separator, row.separator) << row.dateFormat;
  }
}

// Whatever the quoting, the translated pattern must write what strftime
// writes for the same format (in the C locale, whose names are the English ones).
// The last six formats were found by fuzzing (fuzz/strftime_pattern_fuzz.cpp):
// elements running together, and separators that are pattern characters.
TEST(StrftimePatternTest, TranslatedPatternWritesWhatStrftimeWrites) {
  const std::vector<const char*> formats = {
      "%m/%d/%y",   "%d.%m.%Y",       "%Y-%m-%d",    "%D",
      "%F",         "%d de %m de %Y", "Day %d",      "%Y'%m'%d",
      "%d/%m it's", "%d.%m/%Y",       "%Y\"%m\"%d",  "%a, %d %b %Y (%A %B)",
      "%d%%%m: %y", "[%Y] %m/%d",     "%Y. %m. %d.", "%d-%h-%Y",
      "%d%d%d%d%F", "%m%b%B",         "%Y'%m'%d h",  "%dd%m",
      "%dM%mMy%y",  "%Y\"%m\"%d '\"",
  };
  const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  ASSERT_NE(cLocale, static_cast<locale_t>(0));
  std::tm tm{};
  tm.tm_year = 2012 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  tm.tm_wday = 3;
  DateParts parts;
  parts.year = 2012;
  parts.month = 3;
  parts.day = 7;
  const DateTime value = EncodeDateTime(parts);
  for (const char* format : formats) {
    char expected[128];
    ASSERT_GT(strftime_l(expected, sizeof expected, format, &tm, cLocale), 0u) << format;
    const TranslatedPattern translated = TranslateStrftimePattern(format);
    DateSettings settings = MakeDateSettings(translated.pattern, translated.separator);
    SetEnglishNames(settings);
    EXPECT_EQ(FormatShortDate(value, settings), expected) << format << " -> " << translated.pattern;
  }
  freelocale(cLocale);
}

// Points LC_TIME's environment at one locale and puts the environment and the
// process's LC_TIME back afterwards.
class ScopedLocaleEnvironment {
 public:
  explicit ScopedLocaleEnvironment(const char* name)
      : savedLocale_(std::setlocale(LC_TIME, nullptr)), all_("LC_ALL", name) {}
  ~ScopedLocaleEnvironment() {
    // The locale was in force before, so it can be put back.
    (void)std::setlocale(LC_TIME, savedLocale_.c_str());
  }
  ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
  ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;

 private:
  std::string savedLocale_;
  testing::ScopedVariable all_;
};

bool LocaleInstalled(const char* name) {
  const locale_t locale = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  freelocale(locale);
  return true;
}

struct LocaleRow {
  const char* locale;
  const char* shortDateFormat;
  char dateSeparator;
  const char* text;  // 7 March 2012
  const char* shortMarch;
  const char* longWednesday;
};

void PrintTo(const LocaleRow& row, std::ostream* out) { *out << row.locale; }

class LoadDateSettingsTest : public ::testing::TestWithParam<LocaleRow> {};

TEST_P(LoadDateSettingsTest, ReadsTheUsersLocale) {
  const LocaleRow& row = GetParam();
  if (!LocaleInstalled(row.locale)) GTEST_SKIP() << row.locale << " is not installed";
  ScopedLocaleEnvironment environment(row.locale);
  const std::string localeBefore = std::setlocale(LC_TIME, nullptr);

  const DateSettings settings = LoadDateSettings();

  EXPECT_EQ(settings.ShortDateFormat, row.shortDateFormat);
  EXPECT_EQ(settings.DateSeparator, row.dateSeparator);
  EXPECT_EQ(settings.ShortMonthNames[2], row.shortMarch);
  EXPECT_EQ(settings.LongDayNames[3], row.longWednesday);
  DateParts parts;
  parts.year = 2012;
  parts.month = 3;
  parts.day = 7;
  EXPECT_EQ(FormatShortDate(EncodeDateTime(parts), settings), row.text);
  EXPECT_EQ(std::setlocale(LC_TIME, nullptr), localeBefore) << "LC_TIME left changed";
}

// glibc's en_GB writes the year with two digits.
INSTANTIATE_TEST_SUITE_P(
    Locales, LoadDateSettingsTest,
    ::testing::Values(LocaleRow{"C", "MM/dd/yy", '/', "03/07/12", "Mar", "Wednesday"},
                      LocaleRow{"en_US.UTF-8", "MM/dd/yyyy", '/', "03/07/2012", "Mar", "Wednesday"},
                      LocaleRow{"en_GB.UTF-8", "dd/MM/yy", '/', "07/03/12", "Mar", "Wednesday"},
                      LocaleRow{"de_DE.UTF-8", "dd/MM/yyyy", '.', "07.03.2012", "M\xc3\xa4r",
                                "Mittwoch"},
                      LocaleRow{"sv_SE.UTF-8", "yyyy/MM/dd", '-', "2012-03-07", "mar", "onsdag"}),
    [](const ::testing::TestParamInfo<LocaleRow>& row) {
      std::string name;
      for (const char* c = row.param.locale; *c != '\0' && *c != '.'; ++c) name += *c;
      return name;
    });

}  // namespace
}  // namespace qarn
