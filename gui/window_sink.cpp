#include "window_sink.h"

#include <QCoreApplication>

namespace qarn::gui {

namespace {

// A per-file line reads "file: <name> moved to: <folder>/<key>/" when the
// file moved, and ends with the system's reason in parentheses when it did
// not; the other lines of a run never begin with "file: ".
bool IsNotMovedLine(const Text& line) {
  return line.rfind("file: ", 0) == 0 && !line.empty() && line.back() == ')';
}

}  // namespace

WindowSink::WindowSink(StatusLine& status, int repaintIntervalMs)
    : status_(status), repaintIntervalMs_(repaintIntervalMs) {
  sincePainted_.start();
}

void WindowSink::Line(const Text& line) {
  const QString shown = QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
  status_.SetText(shown);
  if (IsNotMovedLine(line)) notMoved_.append(shown);
  KeepPainted();
}

void WindowSink::Progress(std::size_t handled, std::size_t total) {
  status_.ShowProgress(handled, total);
  KeepPainted();
}

void WindowSink::KeepPainted() {
  if (sincePainted_.elapsed() < repaintIntervalMs_) return;
  // Input reaches only disabled controls while a run lasts, and is dropped
  // there; what gets through is painting, timers and the list's loading.
  QCoreApplication::processEvents();
  sincePainted_.restart();
}

}  // namespace qarn::gui
