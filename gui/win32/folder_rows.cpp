#include "folder_rows.h"

#include <algorithm>
#include <memory>

#include "win32_ui.h"
#include "window_basics.h"

namespace qarn::win32 {
namespace {

struct FindCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};
using FindHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser>;

ULONGLONG TimeValue(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

int CompareRows(const ListRow& a, const ListRow& b, SortColumn column) {
  switch (column) {
    case SortColumn::Size:
      if (a.size != b.size) return a.size < b.size ? -1 : 1;
      break;
    case SortColumn::Type:
      if (const int order = StrCmpLogicalW(a.type.c_str(), b.type.c_str()); order != 0)
        return order;
      break;
    case SortColumn::Modified:
      if (TimeValue(a.modified) != TimeValue(b.modified)) {
        return TimeValue(a.modified) < TimeValue(b.modified) ? -1 : 1;
      }
      break;
    case SortColumn::Name:
      break;
  }
  return StrCmpLogicalW(a.name.c_str(), b.name.c_str());
}

/// Folders first, then by the column.
auto RowOrder(SortColumn column, bool ascending) {
  return [column, ascending](const ListRow& a, const ListRow& b) {
    if (a.folder != b.folder) return a.folder;
    const int order = CompareRows(a, b, column);
    return ascending ? order < 0 : order > 0;
  };
}

}  // namespace

bool MatchesMask(const std::wstring& name, const std::wstring& mask) {
  return mask.empty() || PathMatchSpecW(name.c_str(), mask.c_str());
}

void ReadFileSystemFolder(const std::wstring& path, const std::wstring& mask,
                          const RowVisitor& take) {
  WIN32_FIND_DATAW found;
  const HANDLE first = FindFirstFileExW(JoinPath(path, L"*").c_str(), FindExInfoBasic, &found,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (first == INVALID_HANDLE_VALUE) return;
  const FindHandle search(first);
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    ListRow row;
    row.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!row.folder && !MatchesMask(name, mask)) continue;
    row.name = name;
    row.attributes = found.dwFileAttributes;
    row.size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    row.modified = found.ftLastWriteTime;
    if (!take(std::move(row))) return;
  } while (FindNextFileW(search.get(), &found));
}

void ReadShellFolder(PCIDLIST_ABSOLUTE folderPidl, const std::wstring& mask,
                     const RowVisitor& take) {
  const ComPtr<IShellFolder> folder = BindFolder(folderPidl);
  ComPtr<IEnumIDList> items;
  // No window: a folder that would ask the user something (a network
  // password) is read without asking.
  if (!folder ||
      folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                          items.Put()) != S_OK ||
      !items) {
    return;
  }
  for (;;) {
    ITEMIDLIST* raw = nullptr;
    if (items->Next(1, &raw, nullptr) != S_OK) break;
    ListRow row;
    row.child.reset(raw);
    PCUITEMID_CHILD id = raw;
    SFGAOF attributes = SFGAO_FOLDER | SFGAO_STREAM | SFGAO_FILESYSTEM;
    if (FAILED(folder->GetAttributesOf(1, &id, &attributes))) continue;
    row.folder = (attributes & SFGAO_FOLDER) != 0 && (attributes & SFGAO_STREAM) == 0;
    // The mask applies to the file's own name, not to what the shell shows
    // (which may hide the extension).
    if (!row.folder &&
        !MatchesMask(DisplayName(folder.get(), id, SHGDN_INFOLDER | SHGDN_FORPARSING), mask)) {
      continue;
    }
    row.name = DisplayName(folder.get(), id, SHGDN_INFOLDER);
    row.detailed = false;
    WIN32_FIND_DATAW data{};
    if ((attributes & SFGAO_FILESYSTEM) != 0 &&
        SUCCEEDED(SHGetDataFromIDListW(folder.get(), id, SHGDFIL_FINDDATA, &data, sizeof data))) {
      row.attributes = data.dwFileAttributes;
      row.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      row.modified = data.ftLastWriteTime;
      row.detailed = true;
    }
    if (!take(std::move(row))) return;
  }
}

void SortRows(std::vector<ListRow>& rows, SortColumn column, bool ascending) {
  std::stable_sort(rows.begin(), rows.end(), RowOrder(column, ascending));
}

void MergeRows(std::vector<ListRow>& rows, std::vector<ListRow> more, SortColumn column,
               bool ascending) {
  const auto order = RowOrder(column, ascending);
  std::stable_sort(more.begin(), more.end(), order);
  // Each new row's place among the old ones is found by halving, and the
  // rows are moved from the back: comparisons grow with the new rows only,
  // not with the whole list as a merge's do (names compare slowly).
  std::size_t unplaced = rows.size();  // old rows not yet at their places
  rows.resize(rows.size() + more.size());
  std::size_t write = rows.size();
  for (std::size_t index = more.size(); index-- > 0;) {
    const auto place = static_cast<std::size_t>(
        std::upper_bound(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(unplaced),
                         more[index], order) -
        rows.begin());
    while (unplaced > place) rows[--write] = std::move(rows[--unplaced]);
    rows[--write] = std::move(more[index]);
  }
}

std::wstring SizeText(const ListRow& row) {
  if (row.folder || !row.detailed) return {};
  wchar_t text[64] = L"";
  // Explorer's own Size column: whole KB of 1024 bytes, Windows' one
  // convention for sizes (the Linux window's decimal kB are its desktops').
  StrFormatKBSizeW(static_cast<LONGLONG>(row.size), text, 64);
  return text;
}

std::wstring ModifiedText(const ListRow& row) {
  SYSTEMTIME utc, local;
  if (TimeValue(row.modified) == 0 || !FileTimeToSystemTime(&row.modified, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return {};
  }
  wchar_t date[80] = L"", time[80] = L"";
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 80, nullptr);
  GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, 80);
  return std::wstring(date) + L" " + time;
}

}  // namespace qarn::win32
