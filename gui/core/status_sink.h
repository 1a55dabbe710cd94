// The pieces the run, the preview and the undo share: the sink that shows a
// run's events in the status bar, and the window's state while one lasts.
#pragma once

#include <chrono>

#include "progress_lines.h"
#include "window_core.h"

namespace qarn::window {

// Every event of the run becomes the status bar's text, and the lines of the
// files that did not move (and of an undo's journal that could not be read)
// are kept for the warning after the run. The run
// holds the window's only thread, so the window is let repaint now and then.
class StatusSink final : public ProgressSink {
 public:
  StatusSink(WindowView& view, int repaintIntervalMs)
      : view_(view),
        repaintInterval_(repaintIntervalMs),
        lastPainted_(std::chrono::steady_clock::now()) {}

  void Started(const RunStart& start) override { Show(StartLine(start)); }

  void Tried(const FileOutcome& file) override {
    WriteFileLine(file, line_);
    if (file.outcome.failed()) {
      if (!notMoved_.empty()) notMoved_ += QARN_T("\n");
      notMoved_ += line_;
    }
    Show(line_);
  }

  void Finished() override { Show(FinishLine()); }

  void NotRead(const UnreadJournalLine& line) override {
    const Text text = NotReadLine(line);
    if (!notMoved_.empty()) notMoved_ += QARN_T("\n");
    notMoved_ += text;
    Show(text);
  }

  void Progress(std::size_t handled, std::size_t total) override {
    view_.ShowProgress(handled, total);
    KeepPainted();
  }

  /// The lines of the files that did not move, and of the journal that
  /// could not be read, one a line.
  const Text& NotMovedLines() const { return notMoved_; }

 private:
  void Show(const Text& line) {
    view_.SetStatus(line);
    KeepPainted();
  }

  void KeepPainted() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPainted_ < repaintInterval_) return;
    view_.KeepPainted();
    lastPainted_ = now;
  }

  WindowView& view_;
  std::chrono::milliseconds repaintInterval_;
  std::chrono::steady_clock::time_point lastPainted_;
  Text line_;
  Text notMoved_;
};

// The window while a run lasts: no input, the busy cursor, the progress
// indicator; all undone however the run ends.
class WindowCore::Busy {
 public:
  explicit Busy(WindowCore& core) : core_(core) {
    core_.running_ = true;
    core_.view_.SetBusy(true);
    core_.view_.ShowProgress(0, 0);
  }
  ~Busy() {
    core_.view_.HideProgress();
    core_.view_.SetBusy(false);
    core_.running_ = false;
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  WindowCore& core_;
};

}  // namespace qarn::window
