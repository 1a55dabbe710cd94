// The console program from its checked arguments to its exit code.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "folder_watch.h"
#include "order.h"
#include "progress_lines.h"
#include "text.h"
#include "watch_lock.h"

namespace qarn {

/// Where the console program writes: every line, a run's included.
class ConsoleOutput : public LineSink {
 public:
  /// Writes everything still buffered on standard output.
  virtual void Flush() = 0;
  /// Writes one report line on standard error.
  virtual void Error(const Text& line) = 0;
};

/// Exit codes.
inline constexpr int kExitOk = 0;           // banner, help, version, run with every file moved
inline constexpr int kExitUnexpected = 1;   // an error ended the program
inline constexpr int kExitRefused = 2;      // the command line was refused
inline constexpr int kExitNotAllMoved = 3;  // the run completed, some files did not move

struct ConsoleEnvironment {
  FileSystem& fileSystem;
  Clock& clock;
  const DateSettings& dateSettings;
  Text programFolder;  // folder of the running executable
  Text programName;    // used in reports on standard error
  /// Where runs are written down to be taken back; none: runs are not
  /// written down and there is nothing to undo.
  JournalStore* journal = nullptr;
  /// Starts watching a folder for --watch, until Ctrl+C or the termination
  /// request; none: --watch cannot watch.
  std::unique_ptr<FolderWatch> (*watchFolder)(const Text& path, OpResult& error) = nullptr;
  /// The locks that keep an undo out of a watched folder; none: no watch
  /// is ever seen.
  WatchLocks* watchLocks = nullptr;
  /// How many moves a run keeps under way at once (RunEnvironment's
  /// movesInFlight); 0: as the file system calls for.
  std::size_t movesInFlight = 0;
};

/// What --help shows after the banner.
const std::vector<Text>& OptionLines();

/// Runs the console program on its arguments as given, empty ones included.
int RunQarn(const std::vector<Text>& args, const ConsoleEnvironment& env, ConsoleOutput& out);

}  // namespace qarn
