// lv1: the folder list, a details view (name, size, type, date modified) of
// the folder chosen in the tree: its subfolders and the files that match the
// mask, with the shell's icons; renaming in place; a double-click on a
// folder opens it. Rows are read on a thread of their own and come in while
// the window goes on answering; they are kept here and drawn on demand (an
// owner-data list), so a folder of many files costs little.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "folder_reader.h"
#include "folder_rows.h"
#include "win32_ui.h"
#include "window_basics.h"

namespace qarn::win32 {

class ShellList {
 public:
  void Create(HWND parent, int id, Dpi dpi);
  HWND hwnd() const { return list_; }
  /// Rescales the columns from one DPI to another.
  void SetDpi(Dpi from, Dpi to);

  /// A folder double-clicked: its absolute item.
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
  /// Whether the shown folder is still being read.
  bool Reading() const { return reading_; }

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
  /// Takes the rows the reader has ready.
  void TakeRows();
  void ShowCount();
  void SortAndShow();
  void ShowSortArrow();
  /// Keeps the selection on the same rows while they move.
  void MarkSelection();
  void RestoreSelection();
  POINT KeyboardMenuPoint() const;
  void LoadIconAndType(ListRow& row) const;
  void GetDisplayInfo(NMLVDISPINFOW& info);
  LRESULT OnEndLabelEdit(const NMLVDISPINFOW& info);
  bool ReadThroughShell() const { return path_.empty(); }

  HWND list_ = nullptr;
  Pidl folder_;
  std::wstring path_;
  std::wstring mask_ = L"*.*";
  std::vector<ListRow> rows_;
  FolderReader reader_;
  UINT rowsMessage_ = 0;
  bool reading_ = false;
  bool stale_ = false;    // rows_ are of the reading before the present one
  bool editing_ = false;  // a name is being edited: the rows keep their places
  // Icon and type name of each extension (lower case) met so far.
  mutable std::unordered_map<std::wstring, std::pair<int, std::wstring>> kinds_;
  SortColumn sortColumn_ = SortColumn::Name;
  bool ascending_ = true;
  int dropTarget_ = -1;
};

}  // namespace qarn::win32
