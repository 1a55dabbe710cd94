// The command-line splitter (the rules Qarn.exe reads its own command line
// by, run here on bytes) and the age argument's conversion.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_input.h"
#include "split_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qarn::fuzzing::FuzzInput input(data, size);
  const std::string_view line = input.Rest();

  const std::vector<qarn::Text> args = qarn::SplitCommandLine(line);
  std::string quoted;
  for (const qarn::Text& arg : args) {
    // Quotes never survive into an argument (empty ones are kept).
    if (arg.find('"') != qarn::Text::npos) std::abort();
    quoted += " \"" + arg + "\"";
  }
  // Every argument, quoted and joined again, splits into the same arguments.
  if (qarn::SplitCommandLine(quoted) != args) std::abort();

  // The age limit: digits only, and nullopt exactly when the value does not
  // fit a signed 32-bit number.
  if (qarn::IsNumber(line)) {
    std::int32_t expected = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), expected);
    const std::optional<std::int32_t> converted = qarn::ToOlderThan(line);
    if (end != line.data() + line.size()) std::abort();
    if (converted.has_value() != (error == std::errc{})) std::abort();
    if (converted && *converted != expected) std::abort();
  } else if (line.find_first_not_of("0123456789") == std::string_view::npos && !line.empty()) {
    std::abort();
  }
  return 0;
}
