#include "folder_rows.h"

#include "mask.h"
#include "win32_ui.h"
#include "window_basics.h"

namespace qarn::win32 {
namespace {

// 100-nanosecond ticks from 1601 to 1970.
constexpr long long kTicksTo1970 = 116444736000000000LL;

UnixTime UnixTimeOf(const FILETIME& time) {
  const long long ticks =
      static_cast<long long>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                             time.dwLowDateTime) -
      kTicksTo1970;
  const long long seconds = ticks >= 0 ? ticks / 10000000 : -((-ticks + 9999999) / 10000000);
  return {seconds, static_cast<std::int32_t>((ticks - seconds * 10000000) * 100)};
}

FILETIME FileTimeOf(UnixTime moment) {
  const auto ticks =
      static_cast<ULONGLONG>(moment.seconds * 10000000 + moment.nanoseconds / 100 + kTicksTo1970);
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

std::vector<ShellRow> ReadShellFolder(PCIDLIST_ABSOLUTE folderPidl, const std::wstring& mask) {
  std::vector<ShellRow> rows;
  const Mask matcher(mask);
  const ComPtr<IShellFolder> folder = BindFolder(folderPidl);
  ComPtr<IEnumIDList> items;
  // No window: a folder that would ask the user something (a network
  // password) is read without asking.
  if (!folder ||
      folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                          items.Put()) != S_OK ||
      !items) {
    return rows;
  }
  for (;;) {
    ITEMIDLIST* raw = nullptr;
    if (items->Next(1, &raw, nullptr) != S_OK) break;
    ShellRow item;
    item.child.reset(raw);
    PCUITEMID_CHILD id = raw;
    SFGAOF attributes = SFGAO_FOLDER | SFGAO_STREAM | SFGAO_FILESYSTEM;
    if (FAILED(folder->GetAttributesOf(1, &id, &attributes))) continue;
    gui::BrowserRow& row = item.row;
    row.isFolder = (attributes & SFGAO_FOLDER) != 0 && (attributes & SFGAO_STREAM) == 0;
    // The mask applies to the file's own name, not to what the shell shows
    // (which may hide the extension).
    if (!row.isFolder &&
        !matcher.Matches(DisplayName(folder.get(), id, SHGDN_INFOLDER | SHGDN_FORPARSING))) {
      continue;
    }
    FolderEntry entry;
    const std::wstring name = DisplayName(folder.get(), id, SHGDN_INFOLDER);
    entry.name = name;
    entry.isDirectory = row.isFolder;
    item.detailed = false;
    WIN32_FIND_DATAW data{};
    if ((attributes & SFGAO_FILESYSTEM) != 0 &&
        SUCCEEDED(SHGetDataFromIDListW(folder.get(), id, SHGDFIL_FINDDATA, &data, sizeof data))) {
      entry.compressed = (data.dwFileAttributes & FILE_ATTRIBUTE_COMPRESSED) != 0;
      entry.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      entry.modified = UnixTimeOf(data.ftLastWriteTime);
      item.detailed = true;
    }
    row = gui::RowFromEntry(entry);
    rows.push_back(std::move(item));
  }
  return rows;
}

std::wstring SizeText(const gui::BrowserRow& row, bool detailed) {
  if (row.isFolder || !detailed) return {};
  wchar_t text[64] = L"";
  // Explorer's own Size column: whole KB of 1024 bytes, Windows' one
  // convention for sizes (the Linux window's decimal kB are its desktops').
  StrFormatKBSizeW(static_cast<LONGLONG>(row.size), text, 64);
  return text;
}

std::wstring ModifiedText(const gui::BrowserRow& row, bool detailed) {
  // Before 1601 no FILETIME holds it.
  if (!detailed || row.modified.seconds < -kTicksTo1970 / 10000000) return {};
  const FILETIME time = FileTimeOf(row.modified);
  SYSTEMTIME utc, local;
  if (!FileTimeToSystemTime(&time, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return {};
  }
  wchar_t date[80] = L"", clock[80] = L"";
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 80, nullptr);
  GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, clock, 80);
  return std::wstring(date) + L" " + clock;
}

}  // namespace qarn::win32
