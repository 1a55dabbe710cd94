#include "win_entry.h"

#include "win_error.h"
#include "win_time.h"

namespace qarn {

namespace {

DWORD SysAttributes(const wchar_t* path, DWORD& error) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) error = GetLastError();
  return attributes;
}

bool SysAttributesEx(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA& data, DWORD& error) {
  if (GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return true;
  error = GetLastError();
  return false;
}

bool SysTarget(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA& data, DWORD& error) {
  // Reading attributes needs no share rights, and backup semantics let a
  // folder be opened; without FILE_FLAG_OPEN_REPARSE_POINT the link is followed.
  const HANDLE handle = CreateFileW(path, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(handle, &info) != FALSE;
  if (!ok) error = GetLastError();
  CloseHandle(handle);
  if (!ok) return false;
  data.dwFileAttributes = info.dwFileAttributes;
  data.ftCreationTime = info.ftCreationTime;
  data.ftLastAccessTime = info.ftLastAccessTime;
  data.ftLastWriteTime = info.ftLastWriteTime;
  data.nFileSizeHigh = info.nFileSizeHigh;
  data.nFileSizeLow = info.nFileSizeLow;
  return true;
}

bool SysFind(const wchar_t* path, WIN32_FIND_DATAW& data, DWORD& error) {
  const HANDLE search = FindFirstFileW(path, &data);
  if (search == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  FindClose(search);
  return true;
}

// The reasons for which a path whose attributes cannot be read is no directory.
bool FailureMeansDirectory(DWORD error) {
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
         error != ERROR_BAD_NETPATH && error != ERROR_INVALID_NAME;
}

// ERROR_DIRECTORY_NOT_SUPPORTED, which mingw-w64's headers lack.
constexpr DWORD kDirectoryNotSupported = 336;

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Another process holds the file so that not even its attributes can be read
// (the paging file, some backup and database files).
bool HeldByAnotherProcess(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

void ReadModified(const EntryCalls& calls, const wchar_t* path, EntryInfo& info) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  DWORD error = ERROR_SUCCESS;
  bool ok = calls.attributesEx(path, data, error);
  if (ok && IsLink(data.dwFileAttributes)) ok = calls.target(path, data, error);
  if (!ok && HeldByAnotherProcess(error)) {
    // The directory search reads the folder, not the file, so it still answers.
    WIN32_FIND_DATAW found{};
    ok = calls.find(path, found, error);
    data.dwFileAttributes = found.dwFileAttributes;
    data.ftLastWriteTime = found.ftLastWriteTime;
  }
  if (!ok) {
    info.modifiedError = SystemMessage(error);
    return;
  }
  if (IsFolder(data.dwFileAttributes)) {
    info.modifiedError = SystemMessage(kDirectoryNotSupported);
    return;
  }
  info.modifiedKnown = true;
  info.modified = UnixTimeFromFileTime(data.ftLastWriteTime);
}

}  // namespace

const EntryCalls& SystemEntryCalls() {
  static const EntryCalls calls = {SysAttributes, SysAttributesEx, SysTarget, SysFind};
  return calls;
}

bool DirectoryTest(const EntryCalls& calls, const Text& path) {
  DWORD error = ERROR_SUCCESS;
  const DWORD attributes = calls.attributes(path.c_str(), error);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FailureMeansDirectory(error);
  if (!IsFolder(attributes)) return false;
  if (!IsLink(attributes)) return true;
  // A link to a folder, or a junction: it counts only when what it leads to opens.
  WIN32_FILE_ATTRIBUTE_DATA target{};
  return calls.target(path.c_str(), target, error) && IsFolder(target.dwFileAttributes);
}

EntryInfo ExamineEntry(const EntryCalls& calls, const Text& path) {
  EntryInfo info;
  info.isDirectory = DirectoryTest(calls, path);
  if (info.isDirectory) return info;

  ReadModified(calls, path.c_str(), info);

  // The creation time is the entry's own, as the folder lists it.
  WIN32_FIND_DATAW found{};
  DWORD error = ERROR_SUCCESS;
  if (calls.find(path.c_str(), found, error)) {
    info.creationKnown = true;
    info.creation = UnixTimeFromFileTime(found.ftCreationTime);
    info.creationIsBirth = true;
    // No file index: that would take opening the file. The creation time
    // and size stand in for it where files are compared.
    info.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    info.system = (found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0;
  }
  return info;
}

}  // namespace qarn
