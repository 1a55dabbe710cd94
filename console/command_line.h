// The console program's command line: splitting, the checks in their fixed
// order, and the usage banner.
#pragma once

#include <optional>
#include <vector>

#include "order.h"
#include "text.h"

namespace qarn {

/// Splits a command line (the part after the program's own name): characters
/// 1 to 32 outside double quotes separate arguments; a double quote opens a
/// stretch that ends at the next one or at the end of the line; touching
/// stretches form one argument; a backslash is an ordinary character; empty
/// arguments are dropped.
std::vector<Text> SplitCommandLine(TextView line);

/// True when `text` is one or more of the ASCII digits 0 to 9 and nothing else.
bool IsNumber(TextView text);

/// The 21 lines of the usage banner, 64 characters each.
const std::vector<Text>& Banner();

/// Letters A to Z mapped to a to z, every other character unchanged.
Text AsciiLower(TextView text);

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

/// The checks, in their fixed order, on arguments with empty ones already
/// dropped. `programFolder` is the folder of the running executable.
CheckOutcome CheckParameters(const std::vector<Text>& args, const Text& programFolder,
                             FileSystem& fileSystem);

/// Converts a string of digits to OlderThan; nullopt when it exceeds 2147483647.
std::optional<std::int32_t> ToOlderThan(TextView digits);

/// True when `folder` is the program's own folder, in whatever spelling.
bool IsProgramFolder(const Text& folder, const Text& programFolder, FileSystem& fileSystem);

}  // namespace qarn
