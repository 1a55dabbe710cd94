#include "qarn.h"

#include <new>

#include "command_line.h"
#include "quarrin_version.h"
#include "run_error.h"
#include "undo.h"
#include "watch.h"

namespace qarn {

namespace {

int ReportUnexpected(ConsoleOutput& out, const ConsoleEnvironment& env, const Text& message,
                     const Text& detail) {
  out.Flush();
  Text line = env.programName + QARN_T(": error: ") + message;
  if (!detail.empty()) line += QARN_T(" (") + detail + QARN_T(")");
  out.Error(line);
  return kExitUnexpected;
}

// A watch's runs, written as a plain run writes them; each run's lines go
// out when it ends, not when the watch does.
class WatchOutput final : public ProgressSink {
 public:
  explicit WatchOutput(ConsoleOutput& out) : out_(out) {}
  void Started(const RunStart& start) override { out_.Started(start); }
  void Tried(const FileOutcome& file) override { out_.Tried(file); }
  void Finished() override {
    out_.Finished();
    out_.Flush();
  }

 private:
  ConsoleOutput& out_;
};

// `qarn --undo FolderPath`.
int Undo(const std::vector<Text>& args, const ConsoleEnvironment& env, ConsoleOutput& out) {
  if (args.size() != 1) {
    out.Line(AsciiText("Error, --undo takes one folder"));
    return kExitRefused;
  }
  const Text& folder = args[0];
  if (!env.fileSystem.IsDirectory(folder)) {
    // Worded as the run's own refusal, spelling included (command_line.cpp).
    out.Line(AsciiText("Error, Folder does not exists"));
    return kExitRefused;
  }
  if (env.journal == nullptr) {
    out.Line(QARN_T("Nothing to undo in ") + folder);
    return kExitRefused;
  }
  // A watch of the folder would order again what the undo puts back; the
  // lock also keeps a watch from starting until the undo ends.
  std::unique_ptr<FolderLock> lock;
  const std::optional<FileIdentity> identity =
      env.watchLocks != nullptr ? env.fileSystem.IdentityOf(folder) : std::nullopt;
  if (identity) {
    bool watched = false;
    OpResult error;
    lock = env.watchLocks->ForUndo(*identity, watched, error);
    if (watched) {
      out.Line(QARN_T("Error, qarn --watch is running on ") + folder +
               QARN_T(": stop it before --undo"));
      return kExitRefused;
    }
    if (!lock) {
      return ReportUnexpected(out, env, QARN_T("Can't take back the last run on ") + folder,
                              error.message);
    }
  }
  try {
    const std::optional<RunSummary> summary =
        UndoLastRun(folder, out, env.fileSystem, *env.journal);
    if (!summary) {
      out.Line(QARN_T("Nothing to undo in ") + folder);
      return kExitRefused;
    }
    out.Flush();
    return summary->notMoved > 0 || summary->notRead > 0 ? kExitNotAllMoved : kExitOk;
  } catch (const RunError& error) {
    return ReportUnexpected(out, env, error.message(), error.detail());
  } catch (const std::bad_alloc&) {
    return ReportUnexpected(out, env, AsciiText("out of memory"), {});
  }
}

}  // namespace

const std::vector<Text>& OptionLines() {
  static const std::vector<Text> lines = [] {
    std::vector<Text> out;
    for (const char* line : {
             "Options, before the four parameters:",
             "  --dry-run     show what the run would move, and move nothing",
             "  --no-journal  do not write the run down (it cannot be undone)",
             "  --watch       after the run, order what arrives until stopped",
             "  --settle N    with --watch: move a file unchanged for N seconds",
             "                (default 5) and not open for writing",
             "Qarn --undo FolderPath",
             "  takes back the last run on FolderPath that was not taken back",
         }) {
      out.push_back(AsciiText(line));
    }
    return out;
  }();
  return lines;
}

int RunQarn(const std::vector<Text>& givenArgs, const ConsoleEnvironment& env, ConsoleOutput& out) {
  const std::vector<Text> allArgs = WithoutEmpty(givenArgs);
  if (allArgs.size() == 1 && (allArgs[0] == QARN_T("--help") || allArgs[0] == QARN_T("-h"))) {
    for (const Text& line : Banner()) out.Line(line);
    for (const Text& line : OptionLines()) out.Line(line);
    return kExitOk;
  }
  if (allArgs.size() == 1 && allArgs[0] == QARN_T("--version")) {
    out.Line(AsciiText("qarn " QARN_VERSION));
    return kExitOk;
  }
  if (!allArgs.empty() && allArgs[0] == QARN_T("--undo")) {
    return Undo({allArgs.begin() + 1, allArgs.end()}, env, out);
  }
  const CommandLine options = ReadCommandLine(givenArgs);
  if (!options.refusal.empty()) {
    out.Line(options.refusal);
    return kExitRefused;
  }
  const std::vector<Text>& args = options.parameters;
  // Options without parameters are no request for the banner.
  if (args.empty() && !allArgs.empty()) {
    out.Line(AsciiText("Error, Not enough parameters"));
    return kExitRefused;
  }
  CheckOutcome checked = CheckParameters(args, env.programFolder, env.fileSystem);
  for (const Text& line : checked.lines) out.Line(line);
  if (!checked.request) return checked.exitCode;

  OrderRequest request = *checked.request;
  const std::optional<std::int32_t> olderThan = ToOlderThan(checked.olderThanText);
  if (!olderThan) {
    return ReportUnexpected(
        out, env, QARN_T("'") + checked.olderThanText + QARN_T("' is not a valid integer value"),
        {});
  }
  request.OlderThan = *olderThan;

  RunEnvironment runEnv{env.fileSystem,
                        env.clock,
                        env.dateSettings,
                        Wording::Console,
                        options.journal ? env.journal : nullptr,
                        options.preview};
  runEnv.movesInFlight = env.movesInFlight;
  try {
    if (options.watch) {
      // Held until the watch ends, so that no undo of the folder puts back
      // what the watch would order again at once.
      std::unique_ptr<FolderLock> lock;
      const std::optional<FileIdentity> identity =
          env.watchLocks != nullptr ? env.fileSystem.IdentityOf(request.FolderPath) : std::nullopt;
      if (identity) {
        OpResult lockError;
        lock = env.watchLocks->ForWatch(*identity, lockError);
        if (!lock) {
          return ReportUnexpected(out, env, QARN_T("Can't watch folder ") + request.FolderPath,
                                  lockError.message);
        }
      }
      // Watching starts before the first run, so that nothing arriving
      // during it goes unseen.
      OpResult error{Status::Unsupported, AsciiText("not available")};
      std::unique_ptr<FolderWatch> watcher =
          env.watchFolder != nullptr ? env.watchFolder(request.FolderPath, error) : nullptr;
      if (!watcher) {
        return ReportUnexpected(out, env, QARN_T("Can't watch folder ") + request.FolderPath,
                                error.message);
      }
      WatchTimes times;
      times.settleMs = std::int64_t{options.settle.value_or(kDefaultSettleSeconds)} * 1000;
      WatchOutput watchOut(out);
      WatchAndOrder(request, times, runEnv, watchOut, *watcher);
      return kExitOk;
    }
    const RunSummary summary = OrderFolder(request, out, runEnv);
    out.Flush();
    return summary.notMoved > 0 ? kExitNotAllMoved : kExitOk;
  } catch (const RunError& error) {
    return ReportUnexpected(out, env, error.message(), error.detail());
  } catch (const std::bad_alloc&) {
    return ReportUnexpected(out, env, AsciiText("out of memory"), {});
  }
}

}  // namespace qarn
