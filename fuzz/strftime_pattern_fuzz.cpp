// The D_FMT translation against strftime itself: for a format made of the
// directives the translation knows and of any literal text, the translated
// short date pattern must write exactly what strftime writes (in the C
// locale, whose month and day names are the English ones).
#include <locale.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "date_settings.h"
#include "fuzz_input.h"
#include "strftime_pattern.h"

namespace {

// %e, %_d and the like pad with a blank, which a folder name would lose
// anyway; the translation writes them unpadded on purpose and so they are
// left out here, as are directives that write no date (%H, %j...).
constexpr std::array<const char*, 48> kPieces = {
    "%d",  "%m", "%y",  "%Y",  "%b",  "%B",  "%a",  "%A",       "%D", "%F", "%%", "%-d",
    "%-m", "%h", "%0e", "%Od", "%Om", "%Ey", "%EY", "/",        ".",  "-",  " ",  ",",
    "'",   "\"", ":",   "d",   "M",   "m",   "y",   "Y",        "D",  "a",  "h",  "s",
    "t",   "z",  "e",   "g",   "c",   "n",   "x",   "\xc3\xa9", "\t", "0",  "7",  "[",
};

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qarn::fuzzing::FuzzInput input(data, size);
  qarn::DateParts parts;
  parts.year = 1900 + (input.Byte() | input.Byte() << 8) % 300;
  parts.month = 1 + input.Byte() % 12;
  parts.day = 1 + input.Byte() % DaysInMonth(parts.year, parts.month);
  const qarn::DateTime value = qarn::EncodeDateTime(parts);

  std::string format;
  for (std::string_view rest = input.Rest(); !rest.empty() && format.size() < 400;
       rest.remove_prefix(1)) {
    format += kPieces[static_cast<std::uint8_t>(rest.front()) % kPieces.size()];
  }

  // An empty D_FMT stands for no pattern at all, which has a default of its own.
  if (format.empty()) return 0;

  std::tm tm{};
  tm.tm_year = parts.year - 1900;
  tm.tm_mon = parts.month - 1;
  tm.tm_mday = parts.day;
  tm.tm_wday = qarn::DecodeDateTime(value).dayOfWeek;
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  std::string expected(8192, '\0');
  expected.resize(strftime_l(expected.data(), expected.size(), format.c_str(), &tm, cLocale));

  const qarn::TranslatedPattern translated = qarn::TranslateStrftimePattern(format);
  qarn::DateSettings settings = qarn::MakeDateSettings(translated.pattern, translated.separator);
  qarn::SetEnglishNames(settings);
  if (qarn::FormatShortDate(value, settings) != expected) std::abort();
  return 0;
}
