// The run flow: the checks, the question, the capture of the inputs, the run
// with its status lines and progress, the refresh of both views, and the
// report of what failed.
#include <chrono>
#include <optional>

#include "integer_value.h"
#include "progress_lines.h"
#include "run_error.h"
#include "window_core.h"
#include "window_texts.h"

namespace qarn::window {

namespace {

// Every event of the run becomes the status bar's text, and the lines of the
// files that did not move are kept for the warning after the run. The run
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

  void Progress(std::size_t handled, std::size_t total) override {
    view_.ShowProgress(handled, total);
    KeepPainted();
  }

  /// The lines of the files that did not move, one a line.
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

}  // namespace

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

void WindowCore::btn1Click() {
  Guarded([this] { ExecuteOrder(); });
}

void WindowCore::Executeorder1Click() { btn1Click(); }

const OrderRequest& WindowCore::GetSortingParams() {
  request_.FilesMask = view_.ControlText(Control::edt1);
  request_.SortType = static_cast<SortType>(SelectedSortItem() + 1);
  request_.FolderPath = view_.SelectedFolder().value_or(Text());
  return request_;
}

std::int32_t WindowCore::OlderThan() const {
  // Typed ages are digits; one loaded from a settings file is taken as it
  // stands, and a run with an age that is no whole number must not go on as
  // if there were no age limit.
  const Text age = view_.ControlText(Control::edt2);
  const std::optional<int> days = gui::ParseIntegerValue(age);
  if (!days) throw RunError(gui::InvalidIntegerMessage(age), {});
  return *days;
}

void WindowCore::ExecuteOrder() {
  // One run at a time, should a view let a click through while one lasts.
  if (running_) return;
  const std::optional<Text> folder = view_.SelectedFolder();
  if (!folder) {
    Warn(QARN_T("Please select a folder to order"));
    return;
  }
  // A folder without a path has nothing to order; the question would name none.
  if (folder->empty()) return;

  const Text question =
      OrderQuestion(view_.ControlText(Control::edt1), view_.ControlText(Control::edt2),
                    view_.ControlText(Control::cbb1), *folder);
  if (view_.ShowMessage(BoxKind::Confirmation, question, {}) != Answer::Yes) return;

  OrderRequest request = GetSortingParams();
  if (request.SortType == SortType::None) {
    Warn(QARN_T("Select a sorting type first !"));
    return;
  }
  request.OlderThan = OlderThan();

  StatusSink sink(view_, services_.repaintIntervalMs);
  RunSummary summary;
  try {
    const Busy busy(*this);
    const RunEnvironment env{services_.fileSystem, services_.clock, dateSettings_, Wording::Window};
    summary = RoutineFor(request.SortType)(request, sink, env);
  } catch (const RunError& error) {
    // Files moved before the failure stay moved; the views show the folder
    // as it was until the next selection or run.
    ShowStandardError(error.message(), error.detail());
    return;
  }

  view_.RefreshViews();
  if (summary.notMoved > 0) {
    view_.ShowMessage(BoxKind::Warning, NotMovedText(summary.notMoved), sink.NotMovedLines());
  }
}

}  // namespace qarn::window
