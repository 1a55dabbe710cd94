#include "shell_list.h"

#include <algorithm>
#include <iterator>

#include "resource.h"
#include "shell_menu.h"
#include "win32_ui.h"
#include "window_texts.h"

namespace qarn::win32 {
namespace {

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

// Rows merged into the list per message: a few milliseconds of the window's
// time, even where comparing names is slow.
constexpr std::size_t kRowsAtOnce = 2048;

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
  const wchar_t* extension = PathFindExtensionW(name.c_str());
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [extension](const wchar_t* own) { return lstrcmpiW(extension, own) == 0; });
}

}  // namespace

void ShellList::Create(HWND parent, int id, Dpi dpi) {
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                              LVS_EDITLABELS | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                          0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
  SetWindowTheme(list_, L"Explorer", nullptr);
  rowsMessage_ = RegisterWindowMessageW(L"Quarrin.FolderRows");
  reader_.SetWindow(list_, rowsMessage_);
  SetWindowSubclass(list_, ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
  ListView_SetExtendedListViewStyle(
      list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP | LVS_EX_LABELTIP);
  // The shell's shared list of small icons: LVS_SHAREIMAGELISTS keeps the
  // list from destroying it.
  SHFILEINFOW info{};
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
  SortAndShow();
}

void ShellList::SetDpi(Dpi from, Dpi to) {
  for (int index = 0; index < static_cast<int>(std::size(kColumns)); ++index) {
    const int width = ListView_GetColumnWidth(list_, index);
    ListView_SetColumnWidth(
        list_, index, MulDiv(width, static_cast<int>(to.value), static_cast<int>(from.value)));
  }
}

LRESULT CALLBACK ShellList::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<ShellList*>(data);
  if (message == self->rowsMessage_) {
    self->TakeRows();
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
  path_ = IsEmptyPidl(pidl) ? std::wstring() : path;
  Reload(false);
}

void ShellList::SetFilter(const std::wstring& mask) { mask_ = mask; }

void ShellList::Refresh() {
  if (folder_) Reload(true);
}

void ShellList::Reload(bool keepRows) {
  reader_.Start(ClonePidl(folder_.get()), path_, mask_);
  reading_ = true;
  SetPropW(list_, QARNG_LIST_READING, reinterpret_cast<HANDLE>(1));
  stale_ = keepRows;
  if (keepRows) return;
  // Another folder: none of the rows shown before stays.
  rows_.clear();
  SetDropTarget(-1);
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ShowCount();
  ListView_EnsureVisible(list_, 0, FALSE);
}

void ShellList::TakeRows() {
  if (editing_) return;  // taken when the edit ends
  FolderReader::Batch batch = reader_.Take(kRowsAtOnce);
  if (batch.rows.empty() && !batch.done) return;
  if (stale_) {
    stale_ = false;
    rows_.clear();
    SetDropTarget(-1);
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  if (!batch.rows.empty()) {
    if (sortColumn_ == SortColumn::Type) {
      for (ListRow& row : batch.rows) LoadIconAndType(row);
    }
    MarkSelection();
    SetDropTarget(-1);
    MergeRows(rows_, std::move(batch.rows), sortColumn_, ascending_);
    RestoreSelection();
  }
  ShowCount();
  if (batch.done) {
    reading_ = false;
    RemovePropW(list_, QARNG_LIST_READING);
  }
}

void ShellList::ShowCount() {
  ListView_SetItemCountEx(list_, static_cast<int>(rows_.size()), LVSICF_NOSCROLL);
  InvalidateRect(list_, nullptr, TRUE);
}

void ShellList::MarkSelection() {
  for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
    rows_[static_cast<std::size_t>(row)].selected = true;
  }
  const int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  if (focused >= 0 && static_cast<std::size_t>(focused) < rows_.size())
    rows_[static_cast<std::size_t>(focused)].focused = true;
}

void ShellList::RestoreSelection() {
  const bool any = std::any_of(rows_.begin(), rows_.end(),
                               [](const ListRow& row) { return row.selected || row.focused; });
  if (!any) return;
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    ListRow& row = rows_[index];
    const UINT state = (row.selected ? LVIS_SELECTED : 0u) | (row.focused ? LVIS_FOCUSED : 0u);
    if (state != 0) ListView_SetItemState(list_, static_cast<int>(index), state, state);
    row.selected = row.focused = false;
  }
}

void ShellList::SortAndShow() {
  if (sortColumn_ == SortColumn::Type) {
    for (ListRow& row : rows_) LoadIconAndType(row);
  }
  MarkSelection();
  SortRows(rows_, sortColumn_, ascending_);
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
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (index == static_cast<int>(sortColumn_)) item.fmt |= ascending_ ? HDF_SORTUP : HDF_SORTDOWN;
    Header_SetItem(header, index, &item);
  }
}

void ShellList::LoadIconAndType(ListRow& row) const {
  if (row.icon >= 0) return;
  SHFILEINFOW file{};
  constexpr UINT kFlags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_TYPENAME;
  if (row.child) {
    const Pidl item = CombinePidl(folder_.get(), row.child.get());
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(item.get()), 0, &file, sizeof file,
                   kFlags | SHGFI_PIDL);
  } else if (row.folder || HasOwnIcon(row.name)) {
    SHGetFileInfoW(JoinPath(path_, row.name).c_str(), row.attributes, &file, sizeof file, kFlags);
  } else {
    // Any other file shows its kind's icon and type, known from its
    // extension without looking at the file: that look costs wine a read of
    // the whole folder, most of a second in a folder of 100,000 files.
    const wchar_t* extension = PathFindExtensionW(row.name.c_str());
    std::wstring key = extension;
    CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
    const auto known = kinds_.find(key);
    if (known != kinds_.end()) {
      row.icon = known->second.first;
      row.type = known->second.second;
      return;
    }
    SHGetFileInfoW(row.name.c_str(), FILE_ATTRIBUTE_NORMAL, &file, sizeof file,
                   kFlags | SHGFI_USEFILEATTRIBUTES);
    kinds_.emplace(std::move(key), std::make_pair(file.iIcon, std::wstring(file.szTypeName)));
  }
  row.icon = file.iIcon;
  row.type = file.szTypeName;
}

void ShellList::GetDisplayInfo(NMLVDISPINFOW& info) {
  if (info.item.iItem < 0 || static_cast<std::size_t>(info.item.iItem) >= rows_.size()) return;
  ListRow& row = rows_[static_cast<std::size_t>(info.item.iItem)];
  if ((info.item.mask & LVIF_IMAGE) != 0 || info.item.iSubItem == 2) LoadIconAndType(row);
  if ((info.item.mask & LVIF_IMAGE) != 0) info.item.iImage = row.icon;
  if ((info.item.mask & LVIF_TEXT) == 0) return;
  switch (info.item.iSubItem) {
    case 0:
      CopyText(row.name, info.item.pszText, info.item.cchTextMax);
      break;
    case 1:
      CopyText(SizeText(row), info.item.pszText, info.item.cchTextMax);
      break;
    case 2:
      CopyText(row.type, info.item.pszText, info.item.cchTextMax);
      break;
    case 3:
      CopyText(ModifiedText(row), info.item.pszText, info.item.cchTextMax);
      break;
    default:
      break;
  }
}

std::vector<std::wstring> ShellList::SelectedPaths() const {
  std::vector<std::wstring> paths;
  if (ReadThroughShell()) return paths;
  for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
    paths.push_back(JoinPath(path_, rows_[static_cast<std::size_t>(row)].name));
  }
  return paths;
}

std::vector<Pidl> ShellList::SelectedItems() const {
  std::vector<Pidl> items;
  for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
    const ListRow& data = rows_[static_cast<std::size_t>(row)];
    if (data.child) {
      items.push_back(CombinePidl(folder_.get(), data.child.get()));
      continue;
    }
    ITEMIDLIST* item = nullptr;
    if (SUCCEEDED(
            SHParseDisplayName(JoinPath(path_, data.name).c_str(), nullptr, &item, 0, nullptr))) {
      items.emplace_back(item);
    }
  }
  return items;
}

int ShellList::RowAt(POINT screen) const {
  LVHITTESTINFO hit{};
  hit.pt = screen;
  ScreenToClient(list_, &hit.pt);
  const int row = ListView_HitTest(list_, &hit);
  return (hit.flags & LVHT_ONITEM) != 0 ? row : -1;
}

std::wstring ShellList::FolderPathOf(int row) const {
  if (ReadThroughShell() || row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return {};
  const ListRow& data = rows_[static_cast<std::size_t>(row)];
  return data.folder ? JoinPath(path_, data.name) : std::wstring();
}

void ShellList::EditName() {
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
  return qarn::win32::KeyboardMenuPoint(list_, bounds);
}

void ShellList::SetDropTarget(int row) {
  if (row == dropTarget_) return;
  if (dropTarget_ >= 0) ListView_SetItemState(list_, dropTarget_, 0, LVIS_DROPHILITED);
  if (row >= 0) ListView_SetItemState(list_, row, LVIS_DROPHILITED, LVIS_DROPHILITED);
  dropTarget_ = row;
}

LRESULT ShellList::OnEndLabelEdit(const NMLVDISPINFOW& info) {
  editing_ = false;
  // Rows that came in meanwhile, once this one is renamed.
  if (reading_) PostMessageW(list_, rowsMessage_, 0, 0);
  if (info.item.pszText == nullptr || *info.item.pszText == L'\0' || info.item.iItem < 0 ||
      static_cast<std::size_t>(info.item.iItem) >= rows_.size()) {
    return FALSE;
  }
  ListRow& row = rows_[static_cast<std::size_t>(info.item.iItem)];
  const std::wstring error =
      MoveWithoutReplacing(JoinPath(path_, row.name), JoinPath(path_, info.item.pszText));
  if (!error.empty()) {
    if (onError) onError(error);
    return FALSE;
  }
  row.name = info.item.pszText;
  row.icon = -1;  // a new extension may bring another icon and type
  ListView_RedrawItems(list_, info.item.iItem, info.item.iItem);
  if (row.folder && onFolderRenamed) onFolderRenamed();
  return TRUE;
}

LRESULT ShellList::OnNotify(NMHDR* header) {
  switch (header->code) {
    case LVN_GETDISPINFOW:
      GetDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(header));
      return 0;
    case LVN_ITEMACTIVATE: {
      const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
      if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() ||
          !rows_[static_cast<std::size_t>(row)].folder) {
        return 0;
      }
      const ListRow& data = rows_[static_cast<std::size_t>(row)];
      Pidl item;
      if (data.child) {
        item = CombinePidl(folder_.get(), data.child.get());
      } else {
        ITEMIDLIST* raw = nullptr;
        if (SUCCEEDED(SHParseDisplayName(JoinPath(path_, data.name).c_str(), nullptr, &raw, 0,
                                         nullptr))) {
          item.reset(raw);
        }
      }
      if (item && onOpenFolder) onOpenFolder(item.get());
      return 0;
    }
    case LVN_COLUMNCLICK: {
      const auto column = static_cast<SortColumn>(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
      ascending_ = column == sortColumn_ ? !ascending_ : true;
      sortColumn_ = column;
      SortAndShow();
      return 0;
    }
    case LVN_BEGINDRAG:
      if (!ReadThroughShell() && onBeginDrag) onBeginDrag();
      return 0;
    case LVN_BEGINLABELEDITW: {
      // Only names of the file system are renamed here.
      editing_ = !ReadThroughShell();
      const int item = reinterpret_cast<NMLVDISPINFOW*>(header)->item.iItem;
      if (editing_ && item >= 0 && static_cast<std::size_t>(item) < rows_.size()) {
        const ListRow& row = rows_[static_cast<std::size_t>(item)];
        // A file's name before its extension, as Explorer selects it;
        // posted, as the list selects the whole name after this returns.
        PostMessageW(ListView_GetEditControl(list_), EM_SETSEL, 0,
                     static_cast<LPARAM>(
                         window::RenameSelectionLength(std::wstring_view(row.name), row.folder)));
      }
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
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      const auto row = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
      if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && row < rows_.size() &&
          (rows_[row].attributes & FILE_ATTRIBUTE_COMPRESSED) != 0) {
        draw->clrText = RGB(0, 0, 255);  // compressed files in blue, as Explorer draws them
      }
      return CDRF_DODEFAULT;
    }
    default:
      return 0;
  }
}

}  // namespace qarn::win32
