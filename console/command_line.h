// The console program's command line: its options, the checks in their
// fixed order, and the usage banner.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "order.h"
#include "program_folder.h"
#include "split_command_line.h"
#include "text.h"

namespace qarn {

/// The largest --settle: one day.
inline constexpr std::int32_t kMaxSettleSeconds = 86400;

/// A run's command line: its options and what follows them.
struct CommandLine {
  bool preview = false;                // --dry-run
  bool journal = true;                 // --no-journal clears it
  bool watch = false;                  // --watch
  std::optional<std::int32_t> settle;  // --settle N
  /// The message when an option was given wrong; empty when none was.
  Text refusal;
  /// The arguments after the options, empty ones dropped: the four
  /// parameters when the line is right.
  std::vector<Text> parameters;
};

/// Reads the options from the arguments as given, empty ones included, so
/// that dropping an empty argument can never turn an option into a folder.
/// The options are the leading arguments that name one (`--settle` with the
/// argument after it); empty ones among them are passed over. A line of
/// exactly four arguments is read as the four parameters whatever they
/// spell, as it always was: `Qarn --dry-run *.* -t 0` orders a folder named
/// --dry-run. Any other line that takes a folder or a mask for an option is
/// left with fewer than four parameters, and refused.
CommandLine ReadCommandLine(const std::vector<Text>& args);

/// True when `text` is one or more of the ASCII digits 0 to 9 and nothing else.
bool IsNumber(TextView text);

/// The 21 lines of the usage banner, 64 characters each.
const std::vector<Text>& Banner();

/// What the checks decided.
struct CheckOutcome {
  /// The lines to write (the banner, or one message); empty when the run goes ahead.
  std::vector<Text> lines;
  /// The exit code when the checks end the program (lines written, nothing run).
  int exitCode = 0;
  /// The request, when every check passed. Its OlderThan is not yet converted;
  /// see `olderThanText`.
  std::optional<OrderRequest> request;
  Text olderThanText;
};

/// The checks, in their fixed order, on the parameters (empty arguments
/// already dropped). `programFolder` is the folder of the running executable.
CheckOutcome CheckParameters(const std::vector<Text>& args, const Text& programFolder,
                             FileSystem& fileSystem);

/// Converts a string of digits to OlderThan; nullopt when it exceeds 2147483647.
std::optional<std::int32_t> ToOlderThan(TextView digits);

}  // namespace qarn
