// A temporary folder on Windows (under GetTempPathW, so on the wine drive
// under wine) for tests that must touch a real disk; removed with everything
// in it when the test ends.
#pragma once

#include <cstdlib>
#include <set>
#include <string>

#include "win32_api.h"

namespace qarn::testing {

class TempFolder {
 public:
  TempFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) std::abort();
    static unsigned counter = 0;
    for (;;) {
      path_ = std::wstring(temp, length) + L"quarrin-test-" +
              std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
      if (CreateDirectoryW(path_.c_str(), nullptr)) break;
      if (GetLastError() != ERROR_ALREADY_EXISTS) std::abort();
    }
  }
  ~TempFolder() { RemoveTree(L"\\\\?\\" + path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& relative) const { return path_ + L"\\" + relative; }
  /// The same behind the long-path prefix, which keeps a name as it is
  /// ("notes.", "aux") and passes 260 characters; the folder's own helpers
  /// all use it, so that they make and remove such names too.
  std::wstring Long(const std::wstring& relative) const { return L"\\\\?\\" + (*this / relative); }

  /// Writes a file whose content is `content`, or its name when that is empty.
  void Write(const std::wstring& relative, const std::string& content = {}) const {
    const HANDLE file = CreateFileW(Long(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) std::abort();
    const std::string bytes = content.empty() ? Narrow(relative) : content;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }

  /// Sets the last-write and creation times (seconds since 1970, UTC);
  /// -1 leaves a time as it is.
  void SetTimes(const std::wstring& relative, long long modified, long long created = -1) const {
    const HANDLE file = CreateFileW(Long(relative).c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) std::abort();
    const FILETIME modifiedTime = ToFileTime(modified);
    const FILETIME createdTime = ToFileTime(created);
    SetFileTime(file, created == -1 ? nullptr : &createdTime, nullptr,
                modified == -1 ? nullptr : &modifiedTime);
    CloseHandle(file);
  }

  /// Sets the attributes (FILE_ATTRIBUTE_SYSTEM, say) of an entry.
  void SetAttributes(const std::wstring& relative, DWORD attributes) const {
    if (!SetFileAttributesW(Long(relative).c_str(), attributes)) std::abort();
  }

  void MakeFolder(const std::wstring& relative) const {
    if (!CreateDirectoryW(Long(relative).c_str(), nullptr)) std::abort();
  }

  /// Content of a file, or "<missing>".
  std::string Read(const std::wstring& relative) const {
    const HANDLE file = CreateFileW(Long(relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
      content.append(buffer, got);
    CloseHandle(file);
    return content;
  }

  /// Every path below the folder, relative, folders with a trailing "\".
  std::set<std::wstring> Tree() const {
    std::set<std::wstring> out;
    Collect(L"\\\\?\\" + path_, L"", out);
    return out;
  }

 private:
  static FILETIME ToFileTime(long long unixSeconds) {
    // FILETIME counts 100 ns ticks from 1601, hence the scale and the offset to 1970: 1 second
    // becomes 116444736010000000.
    const unsigned long long ticks =
        static_cast<unsigned long long>(unixSeconds * 10000000LL + 116444736000000000LL);
    return {static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  }

  // Test names are chosen ASCII wherever a file's default content matters.
  static std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }

  template <typename Visit>
  static void ForEach(const std::wstring& folder, Visit visit) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that can't be listed counts as empty.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") visit(name, found.dwFileAttributes);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }

  // The absolute folder drives the search while the relative prefix builds the names: a.txt inside
  // sub yields "sub\" and "sub\a.txt".
  static void Collect(const std::wstring& folder, const std::wstring& relative,
                      std::set<std::wstring>& out) {
    ForEach(folder, [&](const std::wstring& name, DWORD attributes) {
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        out.insert(relative + name + L"\\");
        Collect(folder + L"\\" + name, relative + name + L"\\", out);
      } else {
        out.insert(relative + name);
      }
    });
  }

  static void RemoveTree(const std::wstring& folder) {
    ForEach(folder, [&](const std::wstring& name, DWORD attributes) {
      const std::wstring path = folder + L"\\" + name;
      // DeleteFileW refuses read-only files, so the attributes are reset first; the directory test
      // below uses the value captured by the search.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    });
    // RemoveDirectoryW accepts only an empty folder, so this must follow the loop.
    RemoveDirectoryW(folder.c_str());
  }

  std::wstring path_;
};

}  // namespace qarn::testing
