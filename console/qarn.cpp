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

int RunQarn(const std::vector<Text>& allArgs, const ConsoleEnvironment& env, ConsoleOutput& out) {
  if (allArgs.size() == 1 && (allArgs[0] == QARN_T("--help") || allArgs[0] == QARN_T("-h"))) {
    for (const Text& line : Banner()) out.Line(line);
    for (const Text& line : OptionLines()) out.Line(line);
    return kExitOk;
  }
  if (!allArgs.empty() && allArgs[0] == QARN_T("--undo")) {
    return Undo({allArgs.begin() + 1, allArgs.end()}, env, out);
  }
  // Options count only before the four parameters, so that no folder or
  // mask is ever taken for one: the last four arguments are never options,
  // and a command line of four arguments is read as it always was.
  bool preview = false;
  bool journal = true;
  bool watch = false;
  std::optional<std::int32_t> settle;
  std::size_t first = 0;
  for (; allArgs.size() - first > 4; ++first) {
    if (allArgs[first] == QARN_T("--dry-run")) {
      preview = true;
    } else if (allArgs[first] == QARN_T("--no-journal")) {
      journal = false;
    } else if (allArgs[first] == QARN_T("--watch")) {
      watch = true;
    } else if (allArgs[first] == QARN_T("--settle") && allArgs.size() - first > 5) {
      // Its value, too, stands before the four parameters.
      ++first;
      const std::optional<std::int32_t> seconds =
          IsNumber(allArgs[first]) ? ToOlderThan(allArgs[first]) : std::nullopt;
      if (!seconds || *seconds > kMaxSettleSeconds) {
        out.Line(AsciiText("Error, --settle takes a number of seconds up to 86400"));
        return kExitRefused;
      }
      settle = seconds;
    } else {
      break;
    }
  }
  if (settle && !watch) {
    out.Line(AsciiText("Error, --settle goes with --watch"));
    return kExitRefused;
  }
  if (watch && preview) {
    out.Line(AsciiText("Error, --watch cannot preview"));
    return kExitRefused;
  }
  const std::vector<Text> args(allArgs.begin() + static_cast<std::ptrdiff_t>(first), allArgs.end());
  if (args.size() == 1 && args[0] == QARN_T("--version")) {
    out.Line(AsciiText("qarn " QARN_VERSION));
    return kExitOk;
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

  const RunEnvironment runEnv{env.fileSystem,
                              env.clock,
                              env.dateSettings,
                              Wording::Console,
                              journal ? env.journal : nullptr,
                              preview};
  try {
    if (watch) {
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
      times.settleMs = std::int64_t{settle.value_or(kDefaultSettleSeconds)} * 1000;
      return WatchAndOrder(request, times, runEnv, out, *watcher);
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
