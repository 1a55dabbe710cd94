// The window's start, its error reporting, the status texts, the About box
// and the folder context-menu entry.
#include "window_core.h"

#include <exception>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>

#include "native.h"
#include "program_folder.h"
#include "run_error.h"
#include "start_folder.h"
#include "unicode.h"
#include "user_state_folder.h"
#include "window_texts.h"

namespace qarn::window {

namespace {

// Sets up the window core with its services, restores and saves what the window remembers, opens
// the folder to start in and reports failures in message boxes. The constructor fills in services
// the caller left out, and FormCreate then prepares the controls and the start folder. The tree's
// handlers keep the chosen folder in chosen_. Work in the handlers runs inside Guarded, which
// turns exceptions into error boxes. A cancel or a close during a run only sets flags, and the
// window closes later through CloseIfAsked.
Text ProcessCurrentFolder() {
  std::error_code error;
  return std::filesystem::current_path(error).native();
}

// std::exception speaks UTF-8 (or ASCII); the platform's text may not.
Text FromUtf8(std::string_view text) { return gui::CharsToText(gui::DecodeUtf8(text)); }

}  // namespace

// Journals, watch locks and the current folder are not set here; the constructor supplies them
// where they are null or empty.
CoreServices SystemServices() {
  CoreServices services{SystemFileSystem(), SystemClock(), [] { return LoadDateSettings(); }};
  services.contextMenu = gui::SystemContextMenuStore();
  services.programPath = gui::CurrentProgramPath();
  return services;
}

// Replaces only what the caller left empty, so services passed in, such as a test's fakes, stay in
// use. The parameter has been moved from by the time the body runs, so the body must read
// services_.
WindowCore::WindowCore(WindowView& view, CoreServices services)
    : view_(view), services_(std::move(services)) {
  if (!services_.contextMenu) services_.contextMenu = gui::SystemContextMenuStore();
  if (services_.programPath.empty()) services_.programPath = gui::CurrentProgramPath();
  if (services_.currentFolder.empty()) services_.currentFolder = ProcessCurrentFolder();
  // The user's state folder is looked up only if one of the two stores is needed; a caller that
  // gives both never reaches it.
  if (services_.journals == nullptr || services_.watchLocks == nullptr) {
    const Text stateFolder = UserStateFolder();
    if (services_.journals == nullptr) {
      // userJournals_ owns the store and services_.journals only points to it, so the two must
      // stay together. The watch locks below work the same way.
      userJournals_ = SystemJournalStore(stateFolder);
      services_.journals = userJournals_.get();
    }
    if (services_.watchLocks == nullptr) {
      userWatchLocks_ = SystemWatchLocks(stateFolder);
      services_.watchLocks = userWatchLocks_.get();
    }
  }
  dateSettings_ = services_.loadDateSettings();
}

// An exception ends the handler at the step that threw: later steps are skipped, and changes
// already made stay. bad_alloc must be caught before std::exception, its base, or its own message
// would never be used.
void WindowCore::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const RunError& error) {
    ShowStandardError(error.message(), error.detail());
  } catch (const std::bad_alloc&) {
    ShowStandardError(QARN_T("Out of memory"), {});
  } catch (const std::exception& error) {
    ShowStandardError(FromUtf8(error.what()), {});
  }
}

void WindowCore::ShowStandardError(const Text& message, const Text& details) {
  view_.ShowStandardError(StandardErrorText(message), details);
}

void WindowCore::ShowRunError(const RunError& error) {
  // The detail names the file and the system's reason: it belongs in the
  // box's text, as on the console's line, not behind a button.
  const Text text = ErrorText(error.message(), error.detail());
  view_.ShowStandardError(text, {});
  view_.SetStatus(OneLine(text));
}

void WindowCore::Warn(const Text& text) { view_.ShowMessage(BoxKind::Warning, text, {}); }

void WindowCore::FormCreate() {
  Guarded([this] {
    KeepTypedLength(Control::edt1);
    KeepTypedLength(Control::edt2);
    view_.SetEnabled(Control::btn1, false);
    view_.SetEnabled(Control::Undolastorder1, false);
    view_.SetMenuChecked(Control::Keepajournal1, keepJournal_);
    // Has to come before OpenStartFolder, which reads the last folder from the state loaded here.
    RestoreWindowState();
    // A failure of the store skips the remaining steps; the window is shown
    // all the same.
    if (!ShowMenuStatus()) return;
    OpenStartFolder();
    view_.SetListFilter(view_.ControlText(Control::edt1));
  });
}

void WindowCore::FormClose() {
  Guarded([this] {
    if (!services_.windowState) return;
    // A placement or widths the view cannot give leave the remembered values as they were, so they
    // are not overwritten with nothing.
    if (std::optional<WindowPlacement> placement = view_.Placement()) {
      remembered_.placement = placement;
    }
    if (std::vector<int> widths = view_.ColumnWidths(); !widths.empty()) {
      remembered_.columnWidths = std::move(widths);
    }
    services_.windowState->Save(remembered_);
  });
}

void WindowCore::RestoreWindowState() {
  if (!services_.windowState) return;
  remembered_ = services_.windowState->Load();
  if (remembered_.placement) {
    // The saved bounds are checked against the present work areas; when no usable bounds come
    // back, the view keeps its own placement.
    if (const std::optional<ScreenRect> bounds =
            RestoredBounds(remembered_.placement->bounds, view_.WorkAreas())) {
      view_.SetPlacement({*bounds, remembered_.placement->maximized});
    }
  }
  if (std::vector<int> widths =
          RestoredColumnWidths(remembered_.columnWidths, view_.ColumnWidths().size());
      !widths.empty()) {
    view_.SetColumnWidths(widths);
  }
}

void WindowCore::tv1FolderSelected(const Text& path) {
  Guarded([this, &path] {
    // A namespace item (This PC) is no folder to open at the next start.
    if (!path.empty()) remembered_.lastFolder = path;
    // The identity is kept beside the path because a path can come to name another folder: if sub
    // is renamed and a new sub is made, the path matches but the identity does not.
    chosen_ = ChosenFolder{path, LastingIdentityOf(services_.fileSystem, path)};
    view_.SetStatus(path.empty() ? NoFolderPathText() : QARN_T("Selected Folder: ") + path);
    // A negative sort item means that none is chosen, and a run needs one as well as a folder.
    EnableRun(SelectedSortItem() >= 0);
    ShowUndoStatus();
  });
}

void WindowCore::tv1FolderGone() {
  Guarded([this] {
    // Only the choice is dropped. The remembered last folder stays, and OpenStartFolder checks
    // that it still exists before using it.
    chosen_.reset();
    view_.SetStatus(ChosenFolderGoneText());
    EnableRun(SelectedSortItem() >= 0);
    ShowUndoStatus();
  });
}

void WindowCore::lv1FolderOpened(const Text& path) {
  Guarded([this, &path] {
    if (!view_.SelectFolder(path)) ShowStandardError(QARN_T("Invalid folder"), {});
  });
}

void WindowCore::About1Click() {
  Guarded([this] { view_.ShowMessage(BoxKind::Information, AboutText(services_.edition), {}); });
}

void WindowCore::Exit1Click() {
  Guarded([this] { view_.Close(); });
}

void WindowCore::RegionalSettingsChanged() {
  Guarded([this] { dateSettings_ = services_.loadDateSettings(); });
}

bool WindowCore::Running() const { return running_; }

void WindowCore::CancelRun() {
  // Outside a run the request is dropped, or it would cancel the next run.
  if (running_) cancelRequested_ = true;
}

// Refuses to close while a run lasts, but asks the run to stop and notes the wish to close, which
// CloseIfAsked carries out.
bool WindowCore::FormCloseQuery() {
  if (!running_) return true;
  cancelRequested_ = true;
  closeAsked_ = true;
  return false;
}

bool WindowCore::CloseIfAsked() {
  if (!closeAsked_) return false;
  // Cleared before Close, so that one request closes the window only once.
  closeAsked_ = false;
  view_.Close();
  return true;
}

void WindowCore::CheckMenuStatus() {
  Guarded([this] { ShowMenuStatus(); });
}

bool WindowCore::ShowMenuStatus() {
  const gui::MenuStatus status =
      gui::CheckMenuStatus(*services_.contextMenu, services_.programPath);
  // The caption is set even when the status carries an error; the false returned afterwards makes
  // FormCreate stop there.
  view_.SetControlText(Control::Addtofoldercontextmenu1, status.caption);
  if (status.error.empty()) return true;
  ShowStandardError(status.error, {});
  return false;
}

void WindowCore::Addtofoldercontextmenu1Click() {
  Guarded([this] {
    const gui::ToggleOutcome outcome =
        gui::ToggleEntry(*services_.contextMenu, services_.programPath);
    if (!outcome.information.empty()) {
      view_.ShowMessage(BoxKind::Information, outcome.information, {});
    }
    // No caption in the outcome leaves the menu's text as it is. Information, caption and error
    // are independent, so one click can bring more than one of them.
    if (outcome.caption) view_.SetControlText(Control::Addtofoldercontextmenu1, *outcome.caption);
    if (!outcome.error.empty()) ShowStandardError(outcome.error, {});
  });
}

void WindowCore::ExecuteFromContextMenu() {
  Guarded([this] { OpenStartFolder(); });
}

// Only the first argument counts, and once there is one the last folder is not tried, even if the
// argument fails. For a file a.txt in /work, the path is no directory but has an identity, so it
// is split, /work is selected and a.txt is picked out in the list.
void WindowCore::OpenStartFolder() {
  if (services_.arguments.empty()) {
    // The folder of the last time, while it is still there; quietly none
    // when it has gone or the tree cannot find it.
    const Text& last = remembered_.lastFolder;
    if (!last.empty() && services_.fileSystem.IsDirectory(last)) view_.SelectFolder(last);
    return;
  }
  const Text path = AbsoluteArgument(services_.arguments.front(), services_.currentFolder);
  FileSystem& fileSystem = services_.fileSystem;
  if (fileSystem.IsDirectory(path)) {
    if (!view_.SelectFolder(CleanFolderPath(path))) ShowStandardError(QARN_T("Invalid folder"), {});
    return;
  }
  // A file manager's entry for scripts cannot be kept to folders: a file
  // opens its folder, with the file picked out in the list.
  const std::optional<FileInFolder> file =
      fileSystem.IdentityOf(path) ? SplitFilePath(path) : std::nullopt;
  if (!file) {
    view_.ShowMessage(BoxKind::Error, QARN_T("Target folder doesn't exists"), {});
    return;
  }
  // The folder has to be selected first, because the name is looked for in the list of that
  // folder.
  if (!view_.SelectFolder(file->folder)) {
    ShowStandardError(QARN_T("Invalid folder"), {});
    return;
  }
  view_.SelectInList(file->name);
}

}  // namespace qarn::window
