// Date keys from any short date pattern, separator and file time: nothing
// overflows or reads out of bounds, and no key can name a nested folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "date_settings.h"
#include "file_system.h"
#include "fuzz_input.h"

namespace {

// Builds a T from the next sizeof(T) input bytes in the host's byte order. Byte returns 0 once the
// input is used up, so a short input ends in zero bytes rather than failing.
template <typename T>
T Take(qarn::fuzzing::FuzzInput& input) {
  std::uint8_t bytes[sizeof(T)];
  for (std::uint8_t& byte : bytes) byte = input.Byte();
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Empty text is not a number here, so a key that lacks its year or month is caught too.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The order of the reads fixes the input's layout: 8 and 4 bytes of file time, 8 bytes of
  // double, the separator up to a NUL byte, then the pattern. Rest empties the input, so it has to
  // come last.
  qarn::fuzzing::FuzzInput input(data, size);
  // A file system may hold any 64-bit time (tmpfs does).
  const qarn::UnixTime moment{Take<std::int64_t>(input), Take<std::int32_t>(input) % 1000000000};
  // Every bit pattern is let through, so NaN, infinities and huge values reach DecodeDateTime and
  // ElapsedDays as well.
  const double other = Take<double>(input);
  const std::string separator(input.Part());
  const std::string pattern(input.Rest());

  const qarn::DateParts parts = qarn::SystemClock().LocalParts(moment);
  if (parts.year < 1 || parts.year > 9999) std::abort();
  const qarn::DateTime local = qarn::EncodeDateTime(parts);

  qarn::DateSettings settings = qarn::MakeDateSettings(pattern, separator);
  qarn::SetEnglishNames(settings);
  for (const qarn::DateParts& value : {parts, qarn::DecodeDateTime(other)}) {
    const std::string date = qarn::MakeDateKey(qarn::SortType::DateModified, value, settings);
    if (date.find('/') != std::string::npos) std::abort();
    if (!AllDigits(qarn::MakeDateKey(qarn::SortType::YearCreated, value, settings))) std::abort();
    const std::string yearMonth =
        qarn::MakeDateKey(qarn::SortType::YearMonthModified, value, settings);
    const std::size_t dash = yearMonth.find('-');
    // The npos test comes first because dash + 1 would wrap round to 0. "2024-05" splits into
    // "2024" and "05"; "-05" fails on its empty year, and a second dash fails as a non-digit.
    if (dash == std::string::npos || !AllDigits(yearMonth.substr(0, dash)) ||
        !AllDigits(yearMonth.substr(dash + 1))) {
      std::abort();
    }
  }
  if (qarn::ElapsedDays(local, other) != qarn::ElapsedDays(other, local) ||
      qarn::ElapsedDays(local, other) < 0) {
    std::abort();
  }
  return 0;
}
