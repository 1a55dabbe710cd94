/*
 * Splits a command line in a single pass that carries two flags, one for being inside quotes and
 * one for having begun an argument, and filters out empty arguments as a separate step.
 */
#include "split_command_line.h"

#include <type_traits>

namespace qarn {

namespace {

constexpr TChar kQuote = QARN_T('"');

bool IsSeparator(TChar c) {
  const auto code = static_cast<std::make_unsigned_t<TChar>>(c);
  return code >= 1 && code <= 32;
}

}  // namespace

std::vector<Text> SplitCommandLine(TextView line) {
  std::vector<Text> args;
  Text current;
  bool started = false;  // a quote alone starts an argument, an empty one
  bool quoted = false;
  for (TChar c : line) {
    if (c == kQuote) {
      quoted = !quoted;
      started = true;
    } else if (!quoted && IsSeparator(c)) {
      if (started) args.push_back(std::move(current));
      // A moved-from string has unspecified content, so it is emptied before the next argument.
      current.clear();
      started = false;
    } else {
      current.push_back(c);
      started = true;
    }
  }
  // The last argument has no separator after it.
  if (started) args.push_back(std::move(current));
  return args;
}

std::vector<Text> WithoutEmpty(const std::vector<Text>& args) {
  std::vector<Text> kept;
  for (const Text& arg : args) {
    if (!arg.empty()) kept.push_back(arg);
  }
  return kept;
}

}  // namespace qarn
