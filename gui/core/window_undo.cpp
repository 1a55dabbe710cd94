// The preview of a run, the undo of the last one, and whether runs keep a
// journal to be taken back.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "preview_rows.h"
#include "run_error.h"
#include "status_sink.h"
#include "undo.h"
#include "window_core.h"
#include "window_texts.h"

namespace qarn::window {

namespace {

// Keeps every foretold move as a row of the dialog, while the status bar
// and the progress show the preview as they show a run.
class PreviewSink final : public ProgressSink {
 public:
  PreviewSink(WindowView& view, Clock& clock, int repaintIntervalMs, PreviewRows& rows)
      : status_(view, clock, repaintIntervalMs), rows_(rows) {}

  void Started(const RunStart& start) override { status_.Started(start); }
  void Finished() override { status_.Finished(); }
  void Progress(std::size_t handled, std::size_t total) override {
    status_.Progress(handled, total);
  }

  void Tried(const FileOutcome& file) override {
    status_.Tried(file);
    PreviewRow& row = rows_.rows.emplace_back();
    row.name.assign(file.name);
    row.subfolder.assign(file.key);
    if (file.outcome.ok()) {
      row.outcome = PreviewOutcome::WouldMove;
      ++rows_.wouldMove;
    } else if (file.outcome.status == Status::InPlace) {
      row.outcome = PreviewOutcome::InPlace;
      ++rows_.inPlace;
    } else {
      row.outcome = PreviewOutcome::WouldNotMove;
      row.reason = file.outcome.message;
      ++rows_.wouldNotMove;
    }
  }

 private:
  StatusSink status_;
  PreviewRows& rows_;
};

// "2024-06-15 14:00", the local time the run started.
Text StartedText(Clock& clock, std::uint64_t microseconds) {
  // The fraction of a second is cut off, not rounded: 1,999,999 microseconds give 1.
  const auto seconds = static_cast<std::int64_t>(microseconds / 1000000);
  const DateParts parts = clock.LocalParts({seconds, 0});
  // A four-digit year needs 16 characters and the terminator; snprintf would cut a longer text
  // short rather than write past the array.
  char text[32];
  (void)std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", parts.year, parts.month,
                      parts.day, parts.hour, parts.minute);
  return AsciiText(text);
}

}  // namespace

void WindowCore::Previeworder1Click() {
  Guarded([this] { PreviewOrder(); });
}

void WindowCore::Undolastorder1Click() {
  Guarded([this] { UndoLastOrder(); });
}

void WindowCore::Keepajournal1Click() {
  Guarded([this] {
    // The flag is the setting and the tick in the menu copies it, so the flag has to change first.
    keepJournal_ = !keepJournal_;
    view_.SetMenuChecked(Control::Keepajournal1, keepJournal_);
  });
}

void WindowCore::PreviewOrder() {
  if (running_) return;
  // The checks of a run, without its question: a preview changes nothing.
  const std::optional<Text> folder = FolderToOrder();
  if (!folder || RefusesProgramFolder(*folder)) return;
  const std::optional<OrderRequest> request = CheckedRequest();
  if (!request) return;

  PreviewRows preview;
  preview.folder = *folder;
  PreviewSink sink(view_, services_.clock, services_.repaintIntervalMs, preview);
  RunSummary summary;
  try {
    Busy busy(*this);
    RunEnvironment env = Environment(true);
    env.stop = &busy;
    summary = OrderFolder(*request, sink, env);
  } catch (const RunError& error) {
    ShowRunError(error);
    CloseIfAsked();
    return;
  }
  view_.SetStatus(RunEndText(RunKind::Preview, summary));
  // A cancelled preview is not worth a dialog: the status bar tells how far
  // it got.
  if (CloseIfAsked() || summary.stopped) return;
  preview.tooRecent = summary.tooRecent;
  view_.ShowPreview(preview);
}

void WindowCore::UndoLastOrder() {
  if (running_) return;
  const std::optional<Text> folder = FolderToOrder();
  if (!folder) return;
  const std::optional<JournalRun> run = RunToUndo(*folder);
  if (!run) {
    // Another window, or qarn, may have taken it back since the menu was set.
    view_.ShowMessage(BoxKind::Information, QARN_T("Nothing to undo in ") + *folder, {});
    ShowUndoStatus();
    return;
  }
  const Text question = QARN_T("Take back the order of ") + *folder + QARN_T(" made on ") +
                        StartedText(services_.clock, run->startedMicroseconds) +
                        QARN_T(", moving its files back out of their subfolders ?");
  if (view_.ShowMessage(BoxKind::Confirmation, question, {}) != Answer::Yes) return;
  if (!StillChosen(*folder) || view_.SelectedFolder() != folder) return;

  // A watch would order again, within seconds, what the undo puts back.
  std::unique_ptr<FolderLock> lock;
  if (const std::optional<FileIdentity> identity = services_.fileSystem.IdentityOf(*folder)) {
    bool watched = false;
    OpResult error;
    lock = services_.watchLocks->ForUndo(*identity, watched, error);
    if (watched) {
      Warn(QARN_T("qarn --watch is running on ") + *folder +
           QARN_T(": stop it before taking back an order."));
      return;
    }
    if (!lock) {
      ShowStandardError(QARN_T("Can't take back the last order of ") + *folder, error.message);
      return;
    }
  }

  StatusSink sink(view_, services_.clock, services_.repaintIntervalMs);
  std::optional<RunSummary> summary;
  try {
    Busy busy(*this);
    view_.SetStatus(QARN_T("Taking back the last order of ") + *folder + QARN_T("..."));
    summary = UndoLastRun(*folder, sink, services_.fileSystem, *services_.journals, &busy);
  } catch (const RunError& error) {
    view_.RefreshViews();
    ShowUndoStatus();
    ShowRunError(error);
    CloseIfAsked();
    return;
  }

  view_.RefreshViews();
  ShowUndoStatus();
  if (summary) view_.SetStatus(RunEndText(RunKind::Undo, *summary));
  if (CloseIfAsked()) return;
  if (summary && (summary->notMoved > 0 || summary->notRead > 0)) {
    view_.ShowMessage(BoxKind::Warning, NotTakenBackText(summary->notMoved, summary->notRead),
                      sink.NotMovedLines());
  }
}

// A folder noted as last ordered without a journal yields nothing, even if an older journal exists
// for it: taking back that older run would skip the later moves.
std::optional<JournalRun> WindowCore::RunToUndo(const Text& folder) {
  const std::optional<FileIdentity> identity = LastingIdentityOf(services_.fileSystem, folder);
  for (std::size_t i = 0; i < unjournaledPaths_.size(); ++i) {
    if (IsUnjournaled(i, folder, identity)) return std::nullopt;
  }
  return LatestRun(*services_.journals, RunFolderOf(services_.fileSystem, folder));
}

// Two known identities decide alone, so a renamed folder still matches and a new folder at an old
// path does not. If either is missing, the paths must be equal to the letter. `i` must be a valid
// index into both lists.
bool WindowCore::IsUnjournaled(std::size_t i, const Text& folder,
                               const std::optional<FileIdentity>& identity) const {
  return identity && unjournaledIds_[i] ? *identity == *unjournaledIds_[i]
                                        : folder == unjournaledPaths_[i];
}

// Drops the folder's old entries first and then adds one if the run kept no journal, so repeated
// runs do not pile up entries. The two lists are parallel and must be changed together.
void WindowCore::NoteJournal(const Text& folder, bool kept) {
  const std::optional<FileIdentity> identity = LastingIdentityOf(services_.fileSystem, folder);
  // `i` stays put after an erase, since the next entry has moved into its place: with A and B,
  // erasing 0 puts B at 0.
  for (std::size_t i = 0; i < unjournaledPaths_.size();) {
    if (IsUnjournaled(i, folder, identity)) {
      unjournaledPaths_.erase(unjournaledPaths_.begin() + static_cast<std::ptrdiff_t>(i));
      unjournaledIds_.erase(unjournaledIds_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (!kept) {
    unjournaledPaths_.push_back(folder);
    unjournaledIds_.push_back(identity);
  }
}

void WindowCore::ShowUndoStatus() {
  const std::optional<Text> folder = view_.SelectedFolder();
  const std::optional<JournalRun> run =
      folder && !folder->empty() ? RunToUndo(*folder) : std::nullopt;
  Text caption = QARN_T("Undo last order");
  // A journal that cannot be read tells neither: the undo then says why.
  if (run && run->unreadable.empty()) {
    // The entry names the run it takes back: when it was made, and how many
    // files it moved.
    const std::size_t files = run->moves.size();
    caption += QARN_T(" (") + StartedText(services_.clock, run->startedMicroseconds) +
               QARN_T(", ") + AsciiText(std::to_string(files)) +
               (files == 1 ? QARN_T(" file)") : QARN_T(" files)"));
  }
  view_.SetControlText(Control::Undolastorder1, caption);
  // A run with unreadable journal lines leaves the entry enabled under the plain caption, so the
  // user can still start the undo and be told what is wrong.
  view_.SetEnabled(Control::Undolastorder1, run.has_value());
}

}  // namespace qarn::window
