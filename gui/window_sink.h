// The window's progress sink: each line becomes the status bar's text, the
// count of handled entries moves the progress indicator, and the window is
// repainted now and then, as the run holds the window's only thread.
#pragma once

#include <QElapsedTimer>
#include <QStringList>

#include "order.h"
#include "status_line.h"

namespace qarn::gui {

class WindowSink final : public ProgressSink {
 public:
  /// `repaintIntervalMs`: the least time between two repaints (0: at every
  /// line and count).
  WindowSink(StatusLine& status, int repaintIntervalMs);

  void Line(const Text& line) override;
  void Progress(std::size_t handled, std::size_t total) override;

  /// The lines of the files that did not move, as shown.
  const QStringList& NotMovedLines() const { return notMoved_; }

 private:
  void KeepPainted();

  StatusLine& status_;
  int repaintIntervalMs_;
  QElapsedTimer sincePainted_;
  QStringList notMoved_;
};

}  // namespace qarn::gui
