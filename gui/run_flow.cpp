#include "run_flow.h"

#include <QApplication>
#include <QFile>

#include "control_rules.h"
#include "entry_moves.h"
#include "message_box.h"
#include "run_error.h"
#include "status_line.h"
#include "window_sink.h"

namespace qarn::gui {

namespace {

// The window while a run lasts: no input, the busy cursor, the progress
// indicator; all undone however the run ends.
class BusyWindow {
 public:
  explicit BusyWindow(RunHost& host) : host_(host) {
    host_.SetInputEnabled(false);
    host_.Status().ShowProgress(0, 0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyWindow() {
    QApplication::restoreOverrideCursor();
    host_.Status().HideProgress();
    host_.SetInputEnabled(true);
  }
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

 private:
  RunHost& host_;
};

QString Shown(const Text& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString NotMovedText(int count) {
  return count == 1 ? QStringLiteral("1 file could not be moved.")
                    : QStringLiteral("%1 files could not be moved.").arg(count);
}

void ExecuteOrder(RunHost& host) {
  const std::optional<QByteArray> folder = host.SelectedFolder();
  if (!folder) {
    MessageBoxes::Warning(QStringLiteral("Please select a folder to order"));
    return;
  }
  // A folder without a path has nothing to order; the question would name none.
  if (folder->isEmpty()) return;

  const QString question =
      OrderQuestion(host.MaskText(), host.AgeText(), host.SortTypeText(), ShownPath(*folder));
  if (!MessageBoxes::Confirm(question)) return;

  OrderRequest request = host.GetSortingParams();
  if (request.SortType == SortType::None) {
    MessageBoxes::Warning(QStringLiteral("Select a sorting type first !"));
    return;
  }
  request.OlderThan = host.OlderThan();

  WindowSink sink(host.Status(), host.RepaintIntervalMs());
  RunSummary summary;
  try {
    BusyWindow busy(host);
    summary = RoutineFor(request.SortType)(request, sink, host.Environment());
  } catch (const RunError& error) {
    // Files moved before the failure stay moved; the views show the folder
    // as it was until the next selection or run.
    ShowStandardError(Shown(error.message()), Shown(error.detail()));
    return;
  }

  host.RefreshViews();
  if (summary.notMoved > 0) {
    MessageBoxes::Warning(NotMovedText(summary.notMoved),
                          sink.NotMovedLines().join(QLatin1Char('\n')));
  }
}

}  // namespace qarn::gui
