// The window's behaviour, written once for every toolkit: the control rules,
// GetSortingParams, the run flow, the status texts, Save and Load Settings,
// the context-menu entry and the start folder. A view (window_view.h)
// forwards each user action to the handler of the same name.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "context_menu.h"
#include "date_settings.h"
#include "file_system.h"
#include "journal.h"
#include "order.h"
#include "run_error.h"
#include "text.h"
#include "watch_lock.h"
#include "window_state.h"
#include "window_view.h"

namespace qarn::window {

/// What the core works with besides its view; tests put their own in place.
struct CoreServices {
  FileSystem& fileSystem;
  Clock& clock;
  /// Reads the user's regional date settings; at start and on every change.
  std::function<DateSettings()> loadDateSettings;
  /// Where the folder context-menu entry lives; the platform's own store
  /// when none is given.
  std::shared_ptr<gui::ContextMenuStore> contextMenu = nullptr;
  /// The program the entry starts; the running program file when empty.
  Text programPath = {};
  /// The command-line arguments after the program's name; the first names
  /// the folder to open on.
  std::vector<Text> arguments = {};
  /// The folder a relative argument is taken from; the process's current
  /// folder when empty.
  Text currentFolder = {};
  /// Where runs write their journals and undo reads them; the user's own
  /// (SystemJournalStore in UserStateFolder) when none is given.
  JournalStore* journals = nullptr;
  /// The locks that keep an undo from a folder a watch (qarn --watch)
  /// orders; the user's own (SystemWatchLocks in UserStateFolder) when none
  /// is given.
  WatchLocks* watchLocks = nullptr;
  /// The least time between two showings of a run's newest line and count,
  /// and between two repaints of the window during a run (which are when a
  /// Cancel gets through), by `clock`.
  int repaintIntervalMs = 50;
  /// Where the window's place, last folder and columns are kept from one
  /// start to the next; nothing is remembered when none is given.
  std::shared_ptr<WindowStateStore> windowState = nullptr;
  /// The About box's line naming the edition ("Linux edition, made with Qt
  /// 6.4.2"); the line is left out when empty.
  Text edition = {};
};

/// The real file system, clock, regional settings, context-menu store and
/// running program; no arguments.
CoreServices SystemServices();

class WindowCore {
 public:
  WindowCore(WindowView& view, CoreServices services);

  // Handlers, by the names the window has always given them. Whatever fails
  // inside one ends in the standard error box, and the window goes on.
  /// Before the window is first shown: it takes the place it had when last
  /// closed, and opens on the last folder when no argument names one.
  void FormCreate();
  /// The window is closing: what it remembers is kept for the next start.
  void FormClose();
  void btn1Click();
  void Executeorder1Click();
  void cbb1Change();
  void chk1Click();
  void edt1Change();
  void edt2Change();
  void tv1FolderSelected(const Text& path);
  /// The selected folder went away, or took a name the tree could not
  /// follow: nothing is selected now.
  void tv1FolderGone();
  /// The folder list opened a folder (or went up a level): the tree follows.
  void lv1FolderOpened(const Text& path);
  void About1Click();
  void Exit1Click();
  void CheckMenuStatus();
  void ExecuteFromContextMenu();
  void Addtofoldercontextmenu1Click();
  void SaveSettings1Click();
  void LoadSettings1Click();
  /// What a run would do with the present inputs, moving nothing.
  void Previeworder1Click();
  /// Takes back the newest run on the selected folder.
  void Undolastorder1Click();
  /// Turns the journal of the next runs on or off.
  void Keepajournal1Click();
  /// The system announced a change of the regional settings.
  void RegionalSettingsChanged();

  /// Stores the run's mask, sort type and folder from the controls.
  const OrderRequest& GetSortingParams();

  /// Esc, or the Order button while a run lasts (it reads Cancel then): asks
  /// the run, preview or undo under way to stop after the file in hand;
  /// nothing when none lasts.
  void CancelRun();
  /// The window is asked to close (its close button, Alt+F4): true when it
  /// may close now; while a run lasts, false, the run asked to stop, and the
  /// window closed (through the view's Close) once it has.
  bool FormCloseQuery();

  /// True while a run, a preview or an undo lasts.
  bool Running() const;

 private:
  class Busy;

  void Guarded(const std::function<void()>& handler);
  void ShowStandardError(const Text& message, const Text& details);
  /// The error that ended a run: in the standard error box, then on the
  /// status bar.
  void ShowRunError(const RunError& error);
  /// Closes the window if it was asked to close while the run that has just
  /// ended lasted; true when it did.
  bool CloseIfAsked();
  void Warn(const Text& text);

  // The rules (window_rules.cpp).
  void ApplySortTypeRule();
  void ApplyAgeCheckboxRule();
  void ApplyAgeBoxRule();
  void ApplyMaskRule();
  void EnableRun(bool enabled);
  void SetAgeChecked(bool ticked);
  int SelectedSortItem() const;
  void SelectSortItem(int item);
  void SetTextInFull(Control box, const Text& text);
  void KeepTypedLength(Control box);

  // The run (window_run.cpp), the settings files (window_settings.cpp), the
  // context-menu entry and the start folder.
  void ExecuteOrder();
  /// The selected folder after its checks; nothing (the user warned where
  /// needed) when there is none to order.
  std::optional<Text> FolderToOrder();
  /// Whether `folder`, selected, is still the folder the user chose; when
  /// not, the user is told, and nothing may run there.
  bool StillChosen(const Text& folder);
  /// Whether `folder` holds the program itself; the user is warned then.
  bool RefusesProgramFolder(const Text& folder);
  /// The run's request from the controls, after the checks of the sort
  /// type and the age; nothing when the user was warned.
  std::optional<OrderRequest> CheckedRequest();
  RunEnvironment Environment(bool preview);
  // The preview and the undo (window_undo.cpp).
  void PreviewOrder();
  void UndoLastOrder();
  /// Enables Undo last order when the selected folder has a run to take
  /// back, and names that run in the entry.
  void ShowUndoStatus();
  /// What the newest run on `folder` is for an undo: none when there is
  /// none, or when the last run this window made there kept no journal
  /// (an older run is no longer the last order).
  std::optional<JournalRun> RunToUndo(const Text& folder);
  /// Whether the `i`th folder noted as run without a journal is `folder`.
  bool IsUnjournaled(std::size_t i, const Text& folder,
                     const std::optional<FileIdentity>& identity) const;
  /// Notes whether the run just made on `folder` kept a journal.
  void NoteJournal(const Text& folder, bool kept);
  std::int32_t OlderThan() const;
  void SaveSettings();
  void LoadSettings();
  bool ShowMenuStatus();
  void OpenStartFolder();
  /// The place and columns kept at the last close.
  void RestoreWindowState();

  WindowView& view_;
  // The user's own journals and locks, where the services named none.
  std::unique_ptr<JournalStore> userJournals_;
  std::unique_ptr<WatchLocks> userWatchLocks_;
  CoreServices services_;
  DateSettings dateSettings_;
  OrderRequest request_;  // kept from one run to the next, as GetSortingParams left it
  bool running_ = false;
  bool cancelRequested_ = false;  // of the run under way
  bool closeAsked_ = false;       // while a run lasted
  bool keepJournal_ = true;
  /// The folder the user chose, known again by its identity: a view that
  /// still shows the old path of a folder gone or renamed, or that moved
  /// the selection by itself, must not hand a run another folder.
  struct ChosenFolder {
    Text path;
    std::optional<FileIdentity> identity;  // none where the numbers do not last
  };
  std::optional<ChosenFolder> chosen_;
  /// The folders (by their lasting identity, else their spelling) whose last
  /// run in this window kept no journal.
  std::vector<std::optional<FileIdentity>> unjournaledIds_;
  std::vector<Text> unjournaledPaths_;
  /// As loaded at start, and kept up to date for the next one.
  WindowState remembered_;
};

}  // namespace qarn::window
