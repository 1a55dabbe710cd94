// The run flow: the checks, the question, the capture of the inputs, the run
// with its status lines and progress, the refresh of both views, and the
// report of what failed.
#include <optional>

#include "integer_value.h"
#include "program_folder.h"
#include "run_error.h"
#include "status_sink.h"
#include "window_core.h"
#include "window_texts.h"

namespace qarn::window {

void WindowCore::btn1Click() {
  // The button reads Cancel while a run lasts.
  if (running_) {
    CancelRun();
    return;
  }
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

std::optional<Text> WindowCore::FolderToOrder() {
  std::optional<Text> folder = view_.SelectedFolder();
  if (!folder) {
    Warn(QARN_T("Please select a folder to order"));
    return std::nullopt;
  }
  // A folder without a path has nothing to order; the question would name none.
  if (folder->empty()) return std::nullopt;
  if (!StillChosen(*folder)) return std::nullopt;
  return folder;
}

bool WindowCore::StillChosen(const Text& folder) {
  FileSystem& fileSystem = services_.fileSystem;
  const bool same = chosen_ && chosen_->path == folder &&
                    (chosen_->identity ? LastingIdentityOf(fileSystem, folder) == chosen_->identity
                                       : fileSystem.IsDirectory(folder));
  if (same) return true;
  view_.SetStatus(ChosenFolderGoneText());
  Warn(ChosenFolderGoneText());
  return false;
}

bool WindowCore::RefusesProgramFolder(const Text& folder) {
  // As qarn refuses it: the program's own files would be ordered away.
  if (!IsProgramFolder(folder, ProgramFolderOf(services_.programPath), services_.fileSystem)) {
    return false;
  }
  Warn(ProgramFolderText());
  return true;
}

std::optional<OrderRequest> WindowCore::CheckedRequest() {
  OrderRequest request = GetSortingParams();
  if (request.SortType == SortType::None) {
    Warn(QARN_T("Select a sorting type first !"));
    return std::nullopt;
  }
  request.OlderThan = OlderThan();
  return request;
}

RunEnvironment WindowCore::Environment(bool preview) {
  RunEnvironment env{services_.fileSystem, services_.clock, dateSettings_, Wording::Window};
  env.preview = preview;
  if (keepJournal_ && !preview) env.journal = services_.journals;
  return env;
}

void WindowCore::ExecuteOrder() {
  // One run at a time, should a view let a click through while one lasts.
  if (running_) return;
  const std::optional<Text> folder = FolderToOrder();
  if (!folder || RefusesProgramFolder(*folder)) return;

  const Text question =
      OrderQuestion(view_.ControlText(Control::edt1), view_.ControlText(Control::edt2),
                    view_.ControlText(Control::cbb1), *folder);
  if (view_.ShowMessage(BoxKind::Confirmation, question, {}) != Answer::Yes) return;

  const std::optional<OrderRequest> request = CheckedRequest();
  if (!request) return;
  // The question waited for the user, and the folder may have gone
  // meanwhile; the run goes nowhere but to the folder the question named.
  if (!StillChosen(*folder) || request->FolderPath != *folder) return;

  StatusSink sink(view_, services_.clock, services_.repaintIntervalMs);
  RunSummary summary;
  try {
    Busy busy(*this);
    RunEnvironment env = Environment(false);
    env.stop = &busy;
    summary = OrderFolder(*request, sink, env);
  } catch (const RunError& error) {
    // Files moved before the failure stay moved, and in the journal. The
    // views are read once the run has ended, however it ended.
    view_.RefreshViews();
    // Moves it may have made without a journal come after any older run.
    if (!keepJournal_) NoteJournal(*folder, false);
    ShowUndoStatus();
    ShowRunError(error);
    CloseIfAsked();
    return;
  }

  view_.RefreshViews();
  // A run that moved nothing leaves the last order as it was.
  if (summary.moved > 0) NoteJournal(*folder, keepJournal_);
  ShowUndoStatus();
  view_.SetStatus(RunEndText(RunKind::Order, summary));
  if (CloseIfAsked()) return;
  if (summary.notMoved > 0) {
    view_.ShowMessage(BoxKind::Warning, NotMovedText(summary.notMoved), sink.NotMovedLines());
  }
}

}  // namespace qarn::window
