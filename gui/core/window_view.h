// What the window core asks of a window: the passive view. A view shows what
// it is told and forwards what the user did (as calls of WindowCore's
// handlers); every rule, text and decision sits in the core. The Qt window on
// Linux, the Win32 window on Windows and the tests' fake view implement it.
//
// Texts are the engine's Text: bytes on Linux (a path exactly as the file
// system holds it, messages in UTF-8), UTF-16 on Windows.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "preview_rows.h"
#include "text.h"
#include "window_state.h"

namespace qarn::window {

/// The controls whose state the core reads or sets, by the names the window
/// has always given them.
enum class Control {
  btn1,                     // Order button
  Executeorder1,            // File, "Execute order"
  edt1,                     // mask box
  cbb1,                     // sort type box (its text; its item through SortItem)
  chk1,                     // age checkbox (its tick through Checked)
  edt2,                     // age box
  Addtofoldercontextmenu1,  // Context, the entry's caption
  Previeworder1,            // File, "Preview order..."
  Undolastorder1,           // File, "Undo last order"
  Keepajournal1,            // File, "Keep a journal for undo" (its tick through SetMenuChecked)
};

enum class BoxKind { Confirmation, Warning, Information, Error };

/// How a message box was closed. A confirmation is answered Yes or No
/// (closing it counts as No); the other kinds are closed with Ok.
enum class Answer { Yes, No, Ok };

enum class FileDialogKind { Save, Open };  // dlgSave1, dlgOpen1

class WindowView {
 public:
  virtual ~WindowView() = default;

  // Controls.
  virtual Text ControlText(Control control) const = 0;
  /// Raises no change handler of its own: where the core changes a text it
  /// applies that control's rule itself. (A view whose toolkit reports the
  /// change anyway may pass it on; each rule gives the same result twice.)
  virtual void SetControlText(Control control, const Text& text) = 0;
  /// How long typing may make the text of a box (edt1, edt2), in UTF-16
  /// code units as the toolkits count; never shorter than the text the box
  /// holds, and a text the core sets is shown in full, so only typing is
  /// held back.
  virtual void SetTypedLength(Control control, std::size_t length) = 0;
  virtual bool IsEnabled(Control control) const = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;
  /// The age checkbox's tick; setting it raises no chk1Click of its own: the
  /// core applies its rule itself where it changes the tick.
  virtual bool Checked() const = 0;
  virtual void SetChecked(bool checked) = 0;
  /// The sort type box's selected item (0 to 7), or -1 while none is
  /// selected. Selecting -1 also empties the box's text. Neither raises
  /// cbb1Change.
  virtual int SortItem() const = 0;
  virtual void SelectSortItem(int item) = 0;
  /// The tick of a checkable menu entry (Keepajournal1); raises no handler.
  virtual void SetMenuChecked(Control control, bool checked) = 0;

  // The folder views.
  /// The tree's selected folder as its path; an empty path for an item of the
  /// namespace that has none; nothing while no folder is selected.
  virtual std::optional<Text> SelectedFolder() const = 0;
  /// Expands the tree down to the folder, selects it and shows it in the
  /// list (which raises tv1FolderSelected); false when the tree cannot find
  /// it. A folder the tree read before is read again on the way down when
  /// it lacks the next step, so that a folder made since is found. A view
  /// never selects a folder by itself: where the selected folder goes away,
  /// the tree follows it to its new name if it was renamed (raising
  /// tv1FolderSelected), else selects nothing and raises tv1FolderGone.
  virtual bool SelectFolder(const Text& path) = 0;
  /// Selects the entry `name` of the folder the list shows, as soon as the
  /// list has read it; raises no handler. A name the list does not show
  /// leaves the list as it is.
  virtual void SelectInList(const Text& name) = 0;
  /// The folder list shows files matching `mask` (and every subfolder).
  virtual void SetListFilter(const Text& mask) = 0;
  /// Reads the folder list afresh, then the tree from its selected folder,
  /// then every open folder of the tree.
  virtual void RefreshViews() = 0;

  // Boxes and dialogs, modal. `details` may be empty.
  virtual Answer ShowMessage(BoxKind kind, const Text& text, const Text& details) = 0;
  /// The standard error box: caption "Quarrin", error icon, OK. `text` is
  /// shown as given (the core has added the "." already).
  virtual void ShowStandardError(const Text& text, const Text& details) = 0;
  /// Asks for a settings file; nothing when the dialog is cancelled.
  virtual std::optional<Text> AskFileName(FileDialogKind kind) = 0;
  /// The preview dialog: the rows in a list (Name, Subfolder, Outcome), the
  /// counts in a line, a Close button. Returns when the user closes it.
  virtual void ShowPreview(const PreviewRows& preview) = 0;

  // Status and progress.
  virtual void SetStatus(const Text& text) = 0;
  /// `handled` of `total` listed entries; busy while `total` is 0.
  virtual void ShowProgress(std::size_t handled, std::size_t total) = 0;
  virtual void HideProgress() = 0;
  /// While a run lasts the window takes no input and shows the busy cursor.
  virtual void SetBusy(bool busy) = 0;
  /// Called now and then during a run, which holds the window's only
  /// thread: let the window repaint what changed.
  virtual void KeepPainted() = 0;

  /// Closes the window, which ends the program.
  virtual void Close() = 0;

  // What the window remembers between starts (window_state.h). A view that
  // keeps none of it leaves these as they are: nothing is then remembered.
  /// The window's place now; nothing when it has none to tell.
  virtual std::optional<WindowPlacement> Placement() const { return std::nullopt; }
  /// The work areas of the monitors attached now.
  virtual std::vector<ScreenRect> WorkAreas() const { return {}; }
  /// Puts the window, not yet shown, at `bounds`, maximised over them when
  /// asked.
  virtual void SetPlacement(const WindowPlacement& /*placement*/) {}
  /// The folder list's column widths, at 96 DPI, in the columns' order.
  virtual std::vector<int> ColumnWidths() const { return {}; }
  virtual void SetColumnWidths(const std::vector<int>& /*widths*/) {}
};

}  // namespace qarn::window
