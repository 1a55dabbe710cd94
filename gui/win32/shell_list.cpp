/*
 * Shows one folder in a list view that holds no rows itself and asks for each text and icon as it
 * draws. The rows come either from browser_, in batches, or from shellRows_, read in one go
 * through the shell; ReadThroughShell decides which, and RowCount and RowData hide the difference.
 * Batches wait in batches_ under a mutex until a posted message has TakeRows accept them, and a
 * change in the folder posts a message that leads to Refresh. The control knows selection by row
 * number only, so it is saved in the rows' viewMarks before they move and restored afterwards.
 * Create has to run before a folder is shown.
 */
#include "shell_list.h"

#include <algorithm>
#include <iterator>

#include "resource.h"
#include "shell_menu.h"
#include "win32_ui.h"
#include "window_texts.h"

namespace qarn::win32 {
namespace {

// A column's place in kColumns is its number everywhere: in the switch of GetDisplayInfo, in the
// cast to gui::SortColumn on a header click, and in the lists of widths. Reordering the table
// means changing those too.
struct Column {
  const wchar_t* title;
  int width;  // at 96 DPI
  int format;
};
constexpr Column kColumns[] = {
    {L"Name", 200, LVCFMT_LEFT},
    {L"Size", 70, LVCFMT_RIGHT},
    {L"Type", 120, LVCFMT_LEFT},
    {L"Date Modified", 125, LVCFMT_LEFT},
};

// The view's marks on a row (BrowserRow::viewMarks).
constexpr std::uint32_t kSelected = 1;
// Bits, so that a row both selected and focused carries 1 | 2 = 3; 0 means neither.
constexpr std::uint32_t kFocused = 2;

// Cuts the text to fit, with `capacity` counting the terminator: "report" into a capacity of 5
// becomes "repo".
void CopyText(const std::wstring& text, wchar_t* out, int capacity) {
  if (out == nullptr || capacity <= 0) return;
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
  std::copy_n(text.begin(), count, out);
  out[count] = L'\0';
}

// Files whose icon is their own (a program's, a shortcut's target's), not
// their kind's.
bool HasOwnIcon(const std::wstring& name) {
  static constexpr const wchar_t* kExtensions[] = {L".exe", L".lnk", L".ico", L".cur",
                                                   L".ani", L".url", L".scr"};
  // Points at the dot of the extension, or at the terminating zero when there is none, which
  // matches none of the entries. The comparison ignores case, so "SETUP.EXE" counts too.
  const wchar_t* extension = PathFindExtensionW(name.c_str());
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [extension](const wchar_t* own) { return lstrcmpiW(extension, own) == 0; });
}

}  // namespace

// Both callbacks only post to the list, so the work on the rows is done in ListProc, on the thread
// that owns the window. They capture `this` and use list_ and the message numbers, which Create
// sets.
ShellList::ShellList()
    : browser_(SystemFileSystem(),
               [this](std::shared_ptr<gui::FolderBrowser::Batch> batch) {
                 bool first = false;
                 {
                   const std::lock_guard lock(batchesMutex_);
                   first = batches_.empty();
                   batches_.push_back(std::move(batch));
                 }
                 // Only a batch that finds the queue empty posts, because TakeRows empties the
                 // whole queue at once: three batches that arrive before it runs cost one message.
                 // Whatever leaves batches in the queue must therefore post the message itself.
                 if (first) PostMessageW(list_, rowsMessage_, 0, 0);
               }),
      changes_([this] { PostMessageW(list_, changedMessage_, 0, 0); }) {}

void ShellList::Create(HWND parent, int id, Dpi dpi) {
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                              LVS_EDITLABELS | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                          0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
  SetWindowTheme(list_, L"Explorer", nullptr);
  // Registered numbers cannot collide with the list view's own messages. They are set before
  // ListProc is installed, as it compares every message with them.
  rowsMessage_ = RegisterWindowMessageW(L"Quarrin.FolderRows");
  changedMessage_ = RegisterWindowMessageW(L"Quarrin.FolderChanged");
  // The subclass keeps this object's address, so the object must outlive the window or the
  // subclass.
  SetWindowSubclass(list_, ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
  ListView_SetExtendedListViewStyle(
      list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP | LVS_EX_LABELTIP);
  // The shell's shared list of small icons: LVS_SHAREIMAGELISTS keeps the
  // list from destroying it.
  SHFILEINFOW info{};
  // The path hardly matters: with SHGFI_SYSICONINDEX the return value is the system image list,
  // and the icon numbers that IconAndType finds are indexes into it.
  const auto images = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  ListView_SetImageList(list_, images, LVSIL_SMALL);
  int index = 0;
  for (const Column& column : kColumns) {
    LVCOLUMNW data{};
    data.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    data.pszText = const_cast<wchar_t*>(column.title);
    data.cx = dpi(column.width);
    data.fmt = column.format;
    ListView_InsertColumn(list_, index++, &data);
  }
  // There are no rows yet; this hands the initial order to browser_ and draws the arrow in the
  // header.
  SortAndShow();
}

void ShellList::SetDpi(Dpi from, Dpi to) {
  for (int index = 0; index < static_cast<int>(std::size(kColumns)); ++index) {
    // Scales the present width and not the one in kColumns, so columns the user has resized keep
    // their proportions: 200 going from 96 to 144 DPI becomes 300.
    const int width = ListView_GetColumnWidth(list_, index);
    ListView_SetColumnWidth(
        list_, index, MulDiv(width, static_cast<int>(to.value), static_cast<int>(from.value)));
  }
}

// Widths as they would be at 96 DPI, so that they can be applied at another scale: 300 at 144 DPI
// gives 200. SetColumnWidths is the way back.
std::vector<int> ShellList::ColumnWidths(Dpi dpi) const {
  std::vector<int> widths;
  for (int index = 0; index < static_cast<int>(std::size(kColumns)); ++index) {
    widths.push_back(MulDiv(ListView_GetColumnWidth(list_, index), USER_DEFAULT_SCREEN_DPI,
                            static_cast<int>(dpi.value)));
  }
  return widths;
}

void ShellList::SetColumnWidths(const std::vector<int>& widths, Dpi dpi) {
  // A list of another length is accepted: surplus widths are ignored, and columns without one keep
  // the width they have.
  for (std::size_t index = 0; index < widths.size() && index < std::size(kColumns); ++index) {
    ListView_SetColumnWidth(list_, static_cast<int>(index), dpi(widths[index]));
  }
}

int ShellList::WidthForColumns() const {
  int width = 0;
  for (int index = 0; index < static_cast<int>(std::size(kColumns)); ++index) {
    width += ListView_GetColumnWidth(list_, index);
  }
  const UINT dpi = GetDpiForWindow(list_);
  // Room for the vertical scroll bar and for the sunken edge on both sides, so that the columns
  // fit without horizontal scrolling.
  return width + GetSystemMetricsForDpi(SM_CXVSCROLL, dpi) +
         2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi);
}

LRESULT CALLBACK ShellList::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<ShellList*>(data);
  if (message == self->rowsMessage_) {
    self->TakeRows();
    return 0;
  }
  if (message == self->changedMessage_) {
    self->Refresh();
    return 0;
  }
  if (message == WM_PAINT) {
    // The control paints first, as its own painting would cover the text that PaintState adds.
    const LRESULT painted = DefSubclassProc(list, message, wParam, lParam);
    self->PaintState();
    return painted;
  }
  // Enter opens a folder row as a double click does. The window's dialog
  // keys (IsDialogMessageW) would take it for a default button first.
  if (message == WM_GETDLGCODE && lParam != 0) {
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    // Claims this one key press only; Tab and Esc go on working as dialog keys.
    if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
      return DefSubclassProc(list, message, wParam, lParam) | DLGC_WANTMESSAGE;
  }
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    // Without a focused row this passes -1, which Activate ignores.
    self->Activate(ListView_GetNextItem(list, -1, LVNI_FOCUSED));
    return 0;
  }
  // Shift+F10 and the menu key (a right click comes as NM_RCLICK).
  if (message == WM_CONTEXTMENU && lParam == -1 && self->onContextMenu) {
    self->onContextMenu(self->KeyboardMenuPoint());
    return 0;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

void ShellList::ShowFolder(PCIDLIST_ABSOLUTE pidl, const std::wstring& path) {
  folder_ = ClonePidl(pidl);
  // An empty ID list, the desktop, gets an empty path even when the caller gives one.
  path_ = IsEmptyPidl(pidl) ? std::wstring() : path;
  // Watched before it is read: nothing that arrives meanwhile goes unseen.
  changes_.Watch(path_);
  Reload(false);
}

void ShellList::SetFilter(const std::wstring& mask) {
  // Kept for ReadShellFolder, which Reload calls with it; browser_ has a mask of its own to set.
  mask_ = mask;
  browser_.SetMask(mask);
}

void ShellList::Refresh() {
  if (!folder_) return;
  // Watched anew: a watch holds its folder open, and a folder removed while
  // it is held lingers (Windows deletes it once the last handle closes),
  // while a folder made again under its name is another one to watch.
  changes_.Watch(path_);
  Reload(true);
}

// `keepRows` means the same folder is read again: browser_ then keeps its old rows until the first
// new ones arrive, so the list does not flash empty and the selection can be carried over.
void ShellList::Reload(bool keepRows) {
  if (!keepRows) {
    // Another folder: none of the rows shown before stays.
    SetDropTarget(-1);
    // Index -1 addresses all rows. The control keeps these states by number, so row 3 of the old
    // folder would otherwise leave row 3 of the new one selected.
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // Keyed by bare name, so an entry could show a namesake in the new folder with the wrong icon.
    // kinds_ depends on the extension alone and stays.
    ownIcons_.clear();
  }
  shellRows_.clear();
  if (ReadThroughShell()) {
    browser_.Close();
    // Read completely before going on, so the rows are sorted here and the reading mark is removed
    // at once instead of in TakeRows.
    shellRows_ = ReadShellFolder(folder_.get(), mask_);
    std::stable_sort(shellRows_.begin(), shellRows_.end(),
                     [this](const ShellRow& a, const ShellRow& b) { return order_(a.row, b.row); });
    RemovePropW(list_, QARNG_LIST_READING);
  } else {
    if (keepRows) {
      browser_.Reload();
    } else {
      browser_.Open(path_);
    }
    // Only the presence of the property counts; the 1 is there because a null handle would look
    // like no property.
    SetPropW(list_, QARNG_LIST_READING, reinterpret_cast<HANDLE>(1));
  }
  ShowState();
  ShowCount();
  if (!keepRows) ListView_EnsureVisible(list_, 0, FALSE);
}

void ShellList::TakeRows() {
  // Accepting rows now could move another one under the open edit box. The batches stay queued,
  // and since new ones do not post while the queue is filled, OnEndLabelEdit posts the message.
  if (editing_) return;  // taken when the edit ends
  std::deque<std::shared_ptr<gui::FolderBrowser::Batch>> batches;
  {
    const std::lock_guard lock(batchesMutex_);
    // Taking the whole queue keeps the lock short, and leaves it empty so that the next batch
    // posts again.
    batches.swap(batches_);
  }
  bool changed = false;
  for (const auto& batch : batches) {
    const bool hadSelection = ListView_GetSelectedCount(list_) > 0;
    // Before Accept, because the marks travel with the rows while the control's row numbers stay
    // put.
    MarkSelection();
    if (!browser_.Accept(*batch)) {
      // A refused batch moved nothing, so the control's selection still holds. The marks must go,
      // or a later RestoreSelection would select these rows again.
      for (std::size_t index = 0; index < RowCount(); ++index) RowData(index).viewMarks = 0;
      continue;
    }
    changed = true;
    // The drop highlight is tied to a row number, which may now belong to another row.
    SetDropTarget(-1);
    // A reload's first rows replace the old ones, and their selection.
    if (!RestoreSelection() && hadSelection) {
      ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
  }
  if (!changed) return;
  ShowCount();
  ShowState();
  // Last, after the new count is in the control, so that a program waiting for the mark to vanish
  // finds all the rows there.
  if (!browser_.Reading()) RemovePropW(list_, QARNG_LIST_READING);
}

// The state text is stored as the list's window text, which the control does not draw itself;
// PaintState reads it from there. Comparing first avoids a repaint for each batch that leaves it
// unchanged.
void ShellList::ShowState() {
  const std::wstring text = ReadThroughShell() ? std::wstring() : browser_.StateText();
  if (WindowText(list_) != text) {
    SetWindowTextW(list_, text.c_str());
    InvalidateRect(list_, nullptr, TRUE);
  }
}

void ShellList::PaintState() {
  if (RowCount() != 0) return;
  const std::wstring text = WindowText(list_);
  if (text.empty()) return;
  RECT area{};
  GetClientRect(list_, &area);
  const HWND header = ListView_GetHeader(list_);
  RECT headerArea{};
  if (header != nullptr && GetWindowRect(header, &headerArea)) {
    // The header's rectangle is in screen coordinates, so only its height is used, to start the
    // text below it.
    area.top += headerArea.bottom - headerArea.top;
  }
  InflateRect(&area, -8, -8);
  // A device context of its own, since the control has already finished the one for WM_PAINT.
  const HDC dc = GetDC(list_);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0));
  const HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  // The control's font is only borrowed, so the previous one is selected back before the context
  // is released.
  SelectObject(dc, old);
  ReleaseDC(list_, dc);
}

std::size_t ShellList::RowCount() const {
  return ReadThroughShell() ? shellRows_.size() : browser_.Rows().size();
}

// `row` must be below RowCount(); this does not check it. The reference lasts only until the rows
// are next replaced or sorted.
const gui::BrowserRow& ShellList::RowData(std::size_t row) const {
  return ReadThroughShell() ? shellRows_[row].row : browser_.Rows()[row];
}

gui::BrowserRow& ShellList::RowData(std::size_t row) {
  return ReadThroughShell() ? shellRows_[row].row : browser_.MutableRows()[row];
}

bool ShellList::Detailed(std::size_t row) const {
  return !ReadThroughShell() || shellRows_[row].detailed;
}

void ShellList::ShowCount() {
  // LVSICF_NOSCROLL keeps the scroll position while batches come in. The same count can stand for
  // different rows, so the next line redraws everything.
  ListView_SetItemCountEx(list_, static_cast<int>(RowCount()), LVSICF_NOSCROLL);
  InvalidateRect(list_, nullptr, TRUE);
}

// Copies selection and focus from the control into the rows. It only adds bits, so the marks must
// be 0 beforehand; RestoreSelection leaves them that way.
void ShellList::MarkSelection() {
  const std::size_t count = RowCount();
  for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
    // The control can still count more rows than there are, as its count follows only in
    // ShowCount.
    if (static_cast<std::size_t>(row) < count)
      RowData(static_cast<std::size_t>(row)).viewMarks |= kSelected;
  }
  const int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  if (focused >= 0 && static_cast<std::size_t>(focused) < count)
    RowData(static_cast<std::size_t>(focused)).viewMarks |= kFocused;
}

// Gives the marked rows their state back at their new numbers and clears the marks: a selected row
// that moved from 3 to 0 ends up selected at 0. Returns false, leaving the control alone, when no
// row is marked.
bool ShellList::RestoreSelection() {
  const std::size_t count = RowCount();
  bool any = false;
  for (std::size_t index = 0; index < count && !any; ++index) any = RowData(index).viewMarks != 0;
  if (!any) return false;
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  for (std::size_t index = 0; index < count; ++index) {
    gui::BrowserRow& row = RowData(index);
    const UINT state = ((row.viewMarks & kSelected) != 0 ? LVIS_SELECTED : 0u) |
                       ((row.viewMarks & kFocused) != 0 ? LVIS_FOCUSED : 0u);
    if (state != 0) ListView_SetItemState(list_, static_cast<int>(index), state, state);
    row.viewMarks = 0;
  }
  return true;
}

void ShellList::SortAndShow() {
  // The marks have to be set before either sort and turned back into selection after both. Only
  // one of the two sources holds the rows shown, but both get the order, so that the next folder
  // uses it whichever way it is read.
  MarkSelection();
  browser_.SetOrder(order_);
  std::stable_sort(shellRows_.begin(), shellRows_.end(),
                   [this](const ShellRow& a, const ShellRow& b) { return order_(a.row, b.row); });
  RestoreSelection();
  ShowCount();
  ShowSortArrow();
}

void ShellList::ShowSortArrow() {
  // The sort arrow on the sorted column's header.
  const HWND header = ListView_GetHeader(list_);
  for (int index = 0; index < static_cast<int>(std::size(kColumns)); ++index) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, index, &item);
    // Both flags are cleared on every column first, which also removes the arrow from the column
    // sorted before.
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (index == static_cast<int>(order_.column))
      item.fmt |= order_.ascending ? HDF_SORTUP : HDF_SORTDOWN;
    Header_SetItem(header, index, &item);
  }
}

// Finds a row's icon number and type name, asking the shell once and caching the answer: by name
// in ownIcons_ for folders, files with their own icon and rows read through the shell, by
// extension in kinds_ for the rest. The control asks again at every repaint, so the cache matters.
const std::pair<int, std::wstring>& ShellList::IconAndType(std::size_t index) const {
  const gui::BrowserRow& row = RowData(index);
  SHFILEINFOW file{};
  constexpr UINT kFlags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_TYPENAME;
  if (ReadThroughShell() || row.isFolder || HasOwnIcon(row.name)) {
    const auto known = ownIcons_.find(row.name);
    if (known != ownIcons_.end()) return known->second;
    if (ReadThroughShell()) {
      // SHGFI_PIDL needs an absolute ID list, while the row holds only its part below the folder.
      const Pidl item = CombinePidl(folder_.get(), shellRows_[index].child.get());
      SHGetFileInfoW(reinterpret_cast<LPCWSTR>(item.get()), 0, &file, sizeof file,
                     kFlags | SHGFI_PIDL);
    } else {
      // Without SHGFI_USEFILEATTRIBUTES the shell looks at the item itself, which is how a
      // program's or a folder's own icon is found.
      SHGetFileInfoW(JoinPath(path_, row.name).c_str(),
                     row.isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &file,
                     sizeof file, kFlags);
    }
    return ownIcons_.emplace(row.name, std::make_pair(file.iIcon, std::wstring(file.szTypeName)))
        .first->second;
  }
  // Any other file shows its kind's icon and type, known from its
  // extension without looking at the file: that look costs wine a read of
  // the whole folder, most of a second in a folder of 100,000 files.
  std::wstring key = PathFindExtensionW(row.name.c_str());
  // ".TXT" and ".txt" share one entry; files without an extension share the one with the empty
  // key.
  CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
  const auto known = kinds_.find(key);
  if (known != kinds_.end()) return known->second;
  SHGetFileInfoW(row.name.c_str(), FILE_ATTRIBUTE_NORMAL, &file, sizeof file,
                 kFlags | SHGFI_USEFILEATTRIBUTES);
  return kinds_.emplace(std::move(key), std::make_pair(file.iIcon, std::wstring(file.szTypeName)))
      .first->second;
}

void ShellList::GetDisplayInfo(NMLVDISPINFOW& info) {
  // The control may ask for a row that has just gone, before ShowCount gives it the new count.
  if (info.item.iItem < 0 || static_cast<std::size_t>(info.item.iItem) >= RowCount()) return;
  const auto index = static_cast<std::size_t>(info.item.iItem);
  const gui::BrowserRow& row = RowData(index);
  if ((info.item.mask & LVIF_IMAGE) != 0) info.item.iImage = IconAndType(index).first;
  if ((info.item.mask & LVIF_TEXT) == 0) return;
  switch (info.item.iSubItem) {
    case 0:
      CopyText(row.name, info.item.pszText, info.item.cchTextMax);
      break;
    case 1:
      CopyText(SizeText(row, Detailed(index)), info.item.pszText, info.item.cchTextMax);
      break;
    case 2:
      CopyText(IconAndType(index).second, info.item.pszText, info.item.cchTextMax);
      break;
    case 3:
      CopyText(ModifiedText(row, Detailed(index)), info.item.pszText, info.item.cchTextMax);
      break;
    default:
      break;
  }
}

// Empty for a folder read through the shell; SelectedItems serves both kinds of folder.
std::vector<std::wstring> ShellList::SelectedPaths() const {
  std::vector<std::wstring> paths;
  if (ReadThroughShell()) return paths;
  for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
    if (static_cast<std::size_t>(row) < RowCount())
      paths.push_back(JoinPath(path_, RowData(static_cast<std::size_t>(row)).name));
  }
  return paths;
}

std::vector<Pidl> ShellList::SelectedItems() const {
  std::vector<Pidl> items;
  for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
    // An item that cannot be resolved, such as a file deleted since it was listed, is left out, so
    // the result can be shorter than the selection.
    if (Pidl item = ItemOf(static_cast<std::size_t>(row))) items.push_back(std::move(item));
  }
  return items;
}

// An absolute ID list owned by the caller, or an empty one when the shell cannot parse the path.
// `row` must be in range.
Pidl ShellList::ItemOf(std::size_t row) const {
  if (ReadThroughShell()) return CombinePidl(folder_.get(), shellRows_[row].child.get());
  ITEMIDLIST* item = nullptr;
  if (FAILED(SHParseDisplayName(JoinPath(path_, RowData(row).name).c_str(), nullptr, &item, 0,
                                nullptr))) {
    return {};
  }
  return Pidl(item);
}

int ShellList::RowAt(POINT screen) const {
  LVHITTESTINFO hit{};
  hit.pt = screen;
  ScreenToClient(list_, &hit.pt);
  const int row = ListView_HitTest(list_, &hit);
  // -1 below the last row or beside the items, which FolderPathOf accepts and answers with an
  // empty path.
  return (hit.flags & LVHT_ONITEM) != 0 ? row : -1;
}

std::wstring ShellList::FolderPathOf(int row) const {
  if (ReadThroughShell() || row < 0 || static_cast<std::size_t>(row) >= RowCount()) return {};
  const gui::BrowserRow& data = RowData(static_cast<std::size_t>(row));
  return data.isFolder ? JoinPath(path_, data.name) : std::wstring();
}

void ShellList::EditName() {
  // The focused row is preferred if it is selected too; otherwise the first selected row is
  // edited.
  int row = ListView_GetNextItem(list_, -1, LVNI_FOCUSED | LVNI_SELECTED);
  if (row < 0) row = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
  if (row < 0) return;
  SetFocus(list_);  // the list edits only while it has the focus
  ListView_EditLabel(list_, row);
}

POINT ShellList::KeyboardMenuPoint() const {
  RECT bounds{};
  const int row = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  if (row < 0 || !ListView_GetItemRect(list_, row, &bounds, LVIR_LABEL)) bounds = {};
  // An empty rectangle stands for no focused row. The name is qualified because this member
  // function hides the free one.
  return qarn::win32::KeyboardMenuPoint(list_, bounds);
}

// Keeps at most one row highlighted; -1 means none. The early return spares a redraw at each mouse
// move over the same row.
void ShellList::SetDropTarget(int row) {
  if (row == dropTarget_) return;
  if (dropTarget_ >= 0) ListView_SetItemState(list_, dropTarget_, 0, LVIS_DROPHILITED);
  if (row >= 0) ListView_SetItemState(list_, row, LVIS_DROPHILITED, LVIS_DROPHILITED);
  dropTarget_ = row;
}

LRESULT ShellList::OnEndLabelEdit(const NMLVDISPINFOW& info) {
  // Cleared before the message below is handled, or TakeRows would turn back again. As that
  // message is posted, the rename further down is done before any rows move.
  editing_ = false;
  // Rows that came in meanwhile, once this one is renamed.
  PostMessageW(list_, rowsMessage_, 0, 0);
  // The text is null when the edit was cancelled. FALSE tells the control to drop the new name.
  if (ReadThroughShell() || info.item.pszText == nullptr || *info.item.pszText == L'\0' ||
      info.item.iItem < 0 || static_cast<std::size_t>(info.item.iItem) >= RowCount()) {
    return FALSE;
  }
  const auto index = static_cast<std::size_t>(info.item.iItem);
  const std::wstring error = browser_.Rename(index, info.item.pszText);
  if (!error.empty()) {
    if (onError) onError(error);
    return FALSE;
  }
  ListView_RedrawItems(list_, info.item.iItem, info.item.iItem);
  // Lets the owner update what else shows the folder's name.
  if (RowData(index).isFolder && onFolderRenamed) onFolderRenamed();
  return TRUE;
}

void ShellList::Activate(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= RowCount() ||
      !RowData(static_cast<std::size_t>(row)).isFolder) {
    return;
  }
  // Can still come back empty, for instance when the folder has been removed meanwhile; nothing
  // opens then.
  const Pidl item = ItemOf(static_cast<std::size_t>(row));
  if (item && onOpenFolder) onOpenFolder(item.get());
}

LRESULT ShellList::OnNotify(NMHDR* header) {
  switch (header->code) {
    case LVN_GETDISPINFOW:
      GetDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(header));
      return 0;
    case LVN_ITEMACTIVATE:
      Activate(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
      return 0;
    case LVN_COLUMNCLICK: {
      const auto column =
          static_cast<gui::SortColumn>(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
      // A click on the sorted column reverses it, another column starts ascending: with Name
      // ascending, a click on Name gives descending, and one on Size then gives Size ascending.
      order_.ascending = column == order_.column ? !order_.ascending : true;
      order_.column = column;
      SortAndShow();
      return 0;
    }
    case LVN_BEGINDRAG:
      // Rows read through the shell cannot be dragged, as SelectedPaths has no paths for them.
      if (!ReadThroughShell() && onBeginDrag) onBeginDrag();
      return 0;
    case LVN_BEGINLABELEDITW: {
      // Only names of the file system are renamed here.
      editing_ = !ReadThroughShell();
      const int item = reinterpret_cast<NMLVDISPINFOW*>(header)->item.iItem;
      if (editing_ && item >= 0 && static_cast<std::size_t>(item) < RowCount()) {
        const gui::BrowserRow& row = RowData(static_cast<std::size_t>(item));
        // A file's name before its extension, as Explorer selects it;
        // posted, as the list selects the whole name after this returns.
        PostMessageW(ListView_GetEditControl(list_), EM_SETSEL, 0,
                     static_cast<LPARAM>(
                         window::RenameSelectionLength(std::wstring_view(row.name), row.isFolder)));
      }
      // For this notification FALSE lets the edit begin and TRUE prevents it.
      return editing_ ? FALSE : TRUE;
    }
    case LVN_ENDLABELEDITW:
      return OnEndLabelEdit(*reinterpret_cast<NMLVDISPINFOW*>(header));
    case LVN_KEYDOWN:
      switch (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey) {
        case VK_BACK:
          if (onUp) onUp();
          break;
        case VK_F2:
          ListView_EditLabel(list_, ListView_GetNextItem(list_, -1, LVNI_FOCUSED));
          break;
        case VK_F5:
          Refresh();
          break;
        default:
          break;
      }
      return 0;
    case NM_RCLICK:
      if (onContextMenu) {
        POINT mouse{};
        GetCursorPos(&mouse);
        onContextMenu(mouse);
      }
      return TRUE;  // handled: no WM_CONTEXTMENU follows
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
      // Asks for a further notification for each row; without this answer the stage that sets the
      // colour would not come.
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      const auto row = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
      if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && row < RowCount() &&
          RowData(row).compressed) {
        draw->clrText = RGB(0, 0, 255);  // compressed files in blue, as Explorer draws them
      }
      return CDRF_DODEFAULT;
    }
    default:
      return 0;
  }
}

}  // namespace qarn::win32
