#include "qarn.h"

#include <new>

#include "command_line.h"
#include "run_error.h"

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

}  // namespace

int RunQarn(const std::vector<Text>& args, const ConsoleEnvironment& env, ConsoleOutput& out) {
  if (args.size() == 1 && (args[0] == QARN_T("--help") || args[0] == QARN_T("-h"))) {
    for (const Text& line : Banner()) out.Line(line);
    return kExitOk;
  }
  if (args.size() == 1 && args[0] == QARN_T("--version")) {
    out.Line(AsciiText("qarn 1.3.0"));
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

  const RunEnvironment runEnv{env.fileSystem, env.clock, env.dateSettings, Wording::Console};
  try {
    const RunSummary summary = RoutineFor(request.SortType)(request, out, runEnv);
    out.Flush();
    return summary.notMoved > 0 ? kExitNotAllMoved : kExitOk;
  } catch (const RunError& error) {
    return ReportUnexpected(out, env, error.message(), error.detail());
  } catch (const std::bad_alloc&) {
    return ReportUnexpected(out, env, AsciiText("out of memory"), {});
  }
}

}  // namespace qarn
