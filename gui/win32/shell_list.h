// lv1: the folder list, a details view (name, size, type, date modified) of
// the folder chosen in the tree: its subfolders and the files that match the
// mask, with the shell's icons; renaming in place; a double-click on a
// folder opens it. A folder of the file system is the core's folder browser
// (gui/core/folder_browser.h), whose rows come in from its thread while the
// window goes on answering; they are drawn on demand (an owner-data list), so
// a folder of many files costs little. A folder of the file system is read
// again when it changes on disk (gui/core/folder_changes.h). Only a folder
// without a path (the desktop's namespace, This PC) is read here, through
// the shell.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "folder_browser.h"
#include "folder_changes.h"
#include "folder_rows.h"
#include "win32_ui.h"
#include "window_basics.h"

namespace qarn::win32 {

class ShellList {
 public:
  ShellList();
  void Create(HWND parent, int id, Dpi dpi);
  HWND hwnd() const { return list_; }
  /// Rescales the columns from one DPI to another.
  void SetDpi(Dpi from, Dpi to);
  /// The columns' widths at 96 DPI, and set from such widths.
  std::vector<int> ColumnWidths(Dpi dpi) const;
  void SetColumnWidths(const std::vector<int>& widths, Dpi dpi);
  /// How wide the list must be to show every column whole, with its
  /// scroll bar and border.
  int WidthForColumns() const;

  /// A folder double-clicked, or Enter pressed on it: its absolute item.
  std::function<void(PCIDLIST_ABSOLUTE)> onOpenFolder;
  /// Backspace: up one level.
  std::function<void()> onUp;
  /// A drag of the selected rows begins.
  std::function<void()> onBeginDrag;
  /// The context menu asked for by a right click or the keyboard, and where
  /// on the screen it opens.
  std::function<void(POINT)> onContextMenu;
  /// A folder of the list was renamed: the tree shows it too.
  std::function<void()> onFolderRenamed;
  std::function<void(const std::wstring&)> onError;

  /// Shows a folder: through the file system when it has a path, else (and
  /// for the desktop, whose namespace is more than its folder) through the
  /// shell.
  void ShowFolder(PCIDLIST_ABSOLUTE pidl, const std::wstring& path);
  void SetFilter(const std::wstring& mask);
  /// Reads the shown folder afresh.
  void Refresh();
  /// While paused the list does not follow changes of its folder on disk
  /// (a run of the window's own); on resuming it reads the folder again.
  void SetWatchPaused(bool paused) { changes_.SetPaused(paused); }
  /// Whether the shown folder is still being read.
  bool Reading() const { return !ReadThroughShell() && browser_.Reading(); }
  /// Folders moved into from a drop: the core's move, its failures' texts.
  gui::FolderBrowser::DropOutcome MoveInto(const std::vector<std::wstring>& paths,
                                           const std::wstring& folder) {
    return browser_.MoveInto(paths, folder);
  }

  /// The shown folder's path; empty while it is read through the shell.
  const std::wstring& FolderPath() const { return path_; }
  /// Full paths of the selected rows; none while the folder has no path.
  std::vector<std::wstring> SelectedPaths() const;
  /// The shell's items of the selected rows.
  std::vector<Pidl> SelectedItems() const;
  /// The row under a point of the screen, or -1.
  int RowAt(POINT screen) const;
  /// The full path of a row that is a folder of the file system, else empty.
  std::wstring FolderPathOf(int row) const;
  /// Marks one row as the target of a drop (-1: none).
  void SetDropTarget(int row);
  /// Whether names of the list can be edited (those of the file system).
  bool CanRename() const { return !ReadThroughShell(); }
  /// Starts editing the name of the focused row in place.
  void EditName();

  /// Handles the list's WM_NOTIFY.
  LRESULT OnNotify(NMHDR* header);

 private:
  static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR data);
  /// Starts reading the folder; `keepRows`: the rows shown stay until the
  /// first new ones come.
  void Reload(bool keepRows);
  /// Takes the batches the browser's thread has handed over.
  void TakeRows();
  /// The text of the list's state, shown over an empty list and readable as
  /// the list's window text.
  void ShowState();
  void PaintState();
  void ShowCount();
  void SortAndShow();
  void ShowSortArrow();
  /// Keeps the selection on the same rows while they move.
  void MarkSelection();
  /// False when no row was marked.
  bool RestoreSelection();
  POINT KeyboardMenuPoint() const;
  std::size_t RowCount() const;
  const gui::BrowserRow& RowData(std::size_t row) const;
  gui::BrowserRow& RowData(std::size_t row);
  bool Detailed(std::size_t row) const;
  /// The shell's item of a row.
  Pidl ItemOf(std::size_t row) const;
  /// The shell's icon and type name of a row, looked up when first shown.
  const std::pair<int, std::wstring>& IconAndType(std::size_t row) const;
  void GetDisplayInfo(NMLVDISPINFOW& info);
  LRESULT OnEndLabelEdit(const NMLVDISPINFOW& info);
  /// Opens the row when it is a folder.
  void Activate(int row);
  bool ReadThroughShell() const { return path_.empty(); }

  HWND list_ = nullptr;
  Pidl folder_;
  std::wstring path_;
  std::wstring mask_ = L"*.*";
  // The rows of a folder read through the shell.
  std::vector<ShellRow> shellRows_;
  UINT rowsMessage_ = 0;
  UINT changedMessage_ = 0;  // the folder changed on disk
  // Batches from the browser's thread, waiting for the window's.
  std::mutex batchesMutex_;
  std::deque<std::shared_ptr<gui::FolderBrowser::Batch>> batches_;
  bool editing_ = false;  // a name is being edited: the rows keep their places
  // Icon and type name of each extension (lower case) met so far, and of
  // each folder or file whose icon is its own, by name.
  mutable std::unordered_map<std::wstring, std::pair<int, std::wstring>> kinds_;
  mutable std::unordered_map<std::wstring, std::pair<int, std::wstring>> ownIcons_;
  gui::RowOrder order_;
  int dropTarget_ = -1;
  // Last: their threads end before anything they hand their news to goes.
  gui::FolderBrowser browser_;
  gui::FolderChanges changes_;
};

}  // namespace qarn::win32
