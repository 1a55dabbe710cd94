// The pieces the run, the preview and the undo share: the sink that shows a
// run's events in the status bar, and the window's state while one lasts.
#pragma once

#include <cstdint>
#include <optional>

#include "progress_lines.h"
#include "window_core.h"
#include "window_texts.h"

namespace qarn::window {

// Every event of the run becomes the status bar's text, and the lines of the
// files that did not move (and of an undo's journal that could not be read)
// are kept for the warning after the run. A status bar, a progress bar and a
// repaint for each file would cost a run more than its moves: the newest
// line and count are shown, and the window let repaint (and take a Cancel),
// at most once an interval by the services' clock.
class StatusSink final : public ProgressSink {
 public:
  StatusSink(WindowView& view, Clock& clock, int intervalMs)
      : view_(view), clock_(clock), intervalNs_(std::int64_t{intervalMs} * 1000000) {}

  void Started(const RunStart& start) override { Offer(StartLine(start)); }

  void Tried(const FileOutcome& file) override {
    WriteFileLine(file, line_);
    if (file.outcome.failed()) {
      if (!notMoved_.empty()) notMoved_ += QARN_T("\n");
      notMoved_ += line_;
    }
    Offer(line_);
  }

  // The core shows the run's end with its counts.
  void Finished() override {}

  void NotRead(const UnreadJournalLine& line) override {
    const Text text = NotReadLine(line);
    if (!notMoved_.empty()) notMoved_ += QARN_T("\n");
    notMoved_ += text;
    Offer(text);
  }

  void Progress(std::size_t handled, std::size_t total) override {
    handled_ = handled;
    total_ = total;
    progressDue_ = true;
    Tick();
  }

  /// The lines of the files that did not move, and of the journal that
  /// could not be read, one a line.
  const Text& NotMovedLines() const { return notMoved_; }

 private:
  void Offer(const Text& line) {
    shown_.assign(line);
    lineDue_ = true;
    Tick();
  }

  void Tick() {
    const UnixTime now = clock_.Now();
    if (last_) {
      const std::int64_t elapsed =
          (now.seconds - last_->seconds) * 1000000000 + (now.nanoseconds - last_->nanoseconds);
      // A clock set back counts as time gone by.
      if (elapsed >= 0 && elapsed < intervalNs_) return;
    }
    last_ = now;
    if (lineDue_) view_.SetStatus(shown_);
    if (progressDue_) view_.ShowProgress(handled_, total_);
    lineDue_ = progressDue_ = false;
    view_.KeepPainted();
  }

  WindowView& view_;
  Clock& clock_;
  std::int64_t intervalNs_;
  std::optional<UnixTime> last_;  // nothing shown yet: the first event is
  Text line_;
  Text shown_;
  bool lineDue_ = false;
  std::size_t handled_ = 0;
  std::size_t total_ = 0;
  bool progressDue_ = false;
  Text notMoved_;
};

// The window while a run lasts: no input but the Cancel the Order button
// becomes (and Esc, and closing), the busy cursor, the progress indicator;
// all undone however the run ends. The run asks it whether to stop.
class WindowCore::Busy final : public RunStop {
 public:
  explicit Busy(WindowCore& core) : core_(core) {
    core_.running_ = true;
    core_.cancelRequested_ = false;
    orderEnabled_ = core_.view_.IsEnabled(Control::btn1);
    core_.view_.SetBusy(true);
    core_.view_.SetControlText(Control::btn1, kCancelCaption);
    core_.view_.SetEnabled(Control::btn1, true);
    core_.view_.ShowProgress(0, 0);
  }
  ~Busy() override {
    core_.view_.HideProgress();
    core_.view_.SetControlText(Control::btn1, kOrderCaption);
    core_.view_.SetEnabled(Control::btn1, orderEnabled_);
    core_.view_.SetBusy(false);
    core_.running_ = false;
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

  bool StopRequested() override { return core_.cancelRequested_; }

 private:
  WindowCore& core_;
  bool orderEnabled_ = false;
};

}  // namespace qarn::window
