/*
 * Gives the program its Windows side of text conversion, line endings, its own path, and reading
 * and replacing whole files. A replacement first follows links to the real file, then writes and
 * flushes a temporary file in the same folder, closes it and swaps it in, so a write that fails
 * halfway leaves the old content untouched. Failures carry the call, the path and the system's
 * reason; the error code must be fetched before any other system call can change it.
 */
#include <windows.h>

#include <atomic>

#include "executable_path.h"
#include "native.h"
#include "unicode.h"
#include "win_message.h"

namespace qarn::gui {
namespace {

// Code 5 from ReadFile on C:\a.ini gives "ReadFile(C:\a.ini): " and the system's text for access
// denied.
std::wstring Describe(const wchar_t* operation, const std::wstring& path, DWORD code) {
  return std::wstring(operation) + L"(" + path + L"): " + SystemMessage(code);
}

// Owns a file handle. CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null, so that
// value stands for "none" here.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Can be called early to learn whether closing worked. The handle is forgotten either way, so a
  // second call, or the destructor, does nothing.
  bool Close() {
    const bool closed = !valid() || CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// The file a path leads to once every link on it is followed; the path as
// given when it does not exist yet.
std::wstring FinalPath(const std::wstring& path) {
  // Access 0 asks for neither reading nor writing, which is enough to query the name; the backup
  // flag is needed to open a folder.
  Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return path;
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return path;
    // When the buffer is large enough the length excludes the closing null character, so it is
    // below the size. Otherwise it is the size needed, and the loop tries again.
    if (length < final.size()) {
      final.resize(length);
      return final;
    }
    final.resize(length + 1);
  }
}

// Keeps the separator: C:\a\b.ini gives C:\a\, and a bare b.ini gives an empty text, which leaves
// the name relative to the current folder.
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

}  // namespace

std::u32string TextToChars(TextView text) {
  // A wchar_t is one UTF-16 unit on Windows, so the units can be viewed as char16_t without
  // copying.
  return DecodeUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

Text CharsToText(std::u32string_view chars) {
  const std::u16string units = EncodeUtf16(chars);
  return Text(units.begin(), units.end());
}

std::u32string_view NativeLineEnding() { return U"\r\n"; }

Text CurrentProgramPath() { return ExecutablePath(); }

FileBytes ReadFileBytes(const Text& path) {
  FileBytes result;
  Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    // A missing file or folder is a state of its own, so that a caller can tell it from a file
    // that exists but cannot be opened.
    result.state = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                       ? FileState::Missing
                       : FileState::Failed;
    result.error = Describe(L"CreateFileW", path, error);
    return result;
  }
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) {
      result.state = FileState::Failed;
      result.error = Describe(L"ReadFile", path, GetLastError());
      return result;
    }
    // A successful read of 0 bytes is the end of the file.
    if (read == 0) break;
    result.bytes.append(buffer, read);
  }
  result.state = FileState::Read;
  return result;
}

Result ReplaceFileBytes(const Text& path, std::string_view bytes, bool /*executable*/) {
  // Replacing the path as given would put a plain file where a link was; this way the link stays
  // and its target changes.
  const std::wstring target = FinalPath(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // No system call has failed at this point, so the error code is supplied by hand.
    return Result::Failure(Describe(L"CreateFileW", target, ERROR_ACCESS_DENIED));
  }
  // The replacement would go through; the user marked the file read-only,
  // so it stays as it is.
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
    return Result::Failure(Describe(L"CreateFileW", target, ERROR_ACCESS_DENIED));
  }

  static std::atomic<unsigned> counter{0};
  std::wstring temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  // CREATE_NEW never opens an existing file, so a leftover with the same name only costs one
  // attempt; the counter gives the next name. Any other error ends the search at once.
  for (int attempt = 0; created == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    temp = FolderOf(target) + L".qarn-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(counter++) + L".tmp";
    created = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return Result::Failure(Describe(L"CreateFileW", temp, GetLastError()));
    }
  }
  Handle file(created);
  if (!file.valid()) return Result::Failure(Describe(L"CreateFileW", temp, ERROR_FILE_EXISTS));

  const auto fail = [&](const wchar_t* operation, const std::wstring& name) {
    // Fetched first, because closing and deleting below can change the last error.
    const DWORD error = GetLastError();
    file.Close();
    DeleteFileW(temp.c_str());
    return Result::Failure(Describe(operation, name, error));
  };
  while (!bytes.empty()) {
    DWORD written = 0;
    // At most 1 MiB a call, which also keeps the size within a DWORD: 2,500,000 bytes go as
    // 1,048,576 twice and then 402,848, if each call writes all it is given.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) {
      return fail(L"WriteFile", temp);
    }
    bytes.remove_prefix(written);
  }
  if (!FlushFileBuffers(file.get())) return fail(L"FlushFileBuffers", temp);
  // The file was opened without sharing, so it has to be closed before it can be renamed.
  if (!file.Close()) return fail(L"CloseHandle", temp);
  // ReplaceFileW gives the new file the old one's security, attributes and
  // creation time; a file that did not exist is simply moved into place.
  const bool replaced = exists ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                               : MoveFileExW(temp.c_str(), target.c_str(),
                                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!replaced) return fail(exists ? L"ReplaceFileW" : L"MoveFileExW", target);
  return Result::Success();
}

}  // namespace qarn::gui
