// The journals on Windows, in %LOCALAPPDATA%\Quarrin.
#include <algorithm>
#include <string>

#include "journal.h"
#include "win_error.h"

namespace qarn {

namespace {

// Widens unit by unit with no code page, which is right only for ASCII: a byte of 0x80 or above
// would come out as some other character.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Owns the handle it is given and closes it once, so copying is ruled out. Closing does not flush:
// a caller that needs the records on disk calls Sync first.
class WinJournalFile final : public JournalFile {
 public:
  explicit WinJournalFile(HANDLE file) : file_(file) {}
  ~WinJournalFile() override { CloseHandle(file_); }
  WinJournalFile(const WinJournalFile&) = delete;
  WinJournalFile& operator=(const WinJournalFile&) = delete;

  OpResult Write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD written = 0;
      // WriteFile counts in a 32-bit DWORD, so a large batch goes in pieces of at most 1 GiB: 2.5
      // GiB takes three calls.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 30));
      // A call that succeeds but writes nothing counts as a failure too, or the loop would never
      // end.
      if (!WriteFile(file_, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
        // Taken at once, since the calls below can overwrite the thread's last error.
        const DWORD error = GetLastError();
        // The part of the batch that was written goes again: a record cut
        // off by a full disk is not to be read as a move.
        if (done != 0) {
          LARGE_INTEGER at;
          at.QuadPart = static_cast<LONGLONG>(length_);
          if (SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) SetEndOfFile(file_);
        }
        // With no error code set, a write fault stands in, so that the failure is not reported as
        // code 0, which means success.
        return ResultFromWin32Error(error != 0 ? error : ERROR_WRITE_FAULT);
      }
      done += written;
    }
    // Reached only when the whole batch is written, so after a failure the length still marks the
    // end of the last complete batch.
    length_ += done;
    return {};
  }

  OpResult Sync() override {
    if (FlushFileBuffers(file_)) return {};
    return ResultFromWin32Error(GetLastError());
  }

 private:
  HANDLE file_;
  // Starts at 0 because Create hands over only newly made files.
  std::size_t length_ = 0;  // written so far
};

class WinJournalStore final : public JournalStore {
 public:
  explicit WinJournalStore(std::wstring folder) : folder_(std::move(folder)) {}

  Text Location() override {
    const std::wstring& folder = folder_;
    return folder.empty() ? Text(L"%LOCALAPPDATA%\\Quarrin") : folder;
  }

  std::unique_ptr<JournalFile> Create(const std::string& name, OpResult& error) override {
    const std::wstring& folder = folder_;
    if (folder.empty()) {
      error = {Status::NotFound, L"LOCALAPPDATA is not set"};
      return nullptr;
    }
    // The base folder exists on every Windows; only ours may be missing.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      error = ResultFromWin32Error(GetLastError());
      return nullptr;
    }
    // CREATE_NEW fails on a name already taken, so an existing journal is never overwritten.
    // Others may read while this handle is open, but not write, rename or delete.
    const HANDLE file =
        CreateFileW((folder + L"\\" + Wide(name)).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      error = ResultFromWin32Error(GetLastError());
      return nullptr;
    }
    return std::make_unique<WinJournalFile>(file);
  }

  // A missing folder and one without matches both give an empty list. The order is whatever the
  // search returns; nothing is sorted here.
  std::vector<std::string> Names() override {
    std::vector<std::string> names;
    const std::wstring& folder = folder_;
    if (folder.empty()) return names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\run-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      // Journal names are ASCII; any other file is no journal of ours.
      if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; })) {
        names.emplace_back(name.begin(), name.end());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  OpResult Read(const std::string& name, std::size_t limit, std::string& bytes) override {
    bytes.clear();
    // Sharing writes is needed to open a journal whose writer still has it open.
    const HANDLE file = CreateFileW((folder_ + L"\\" + Wide(name)).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ResultFromWin32Error(GetLastError());
    char buffer[65536];
    while (bytes.size() < limit) {
      DWORD got = 0;
      if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        return ResultFromWin32Error(error);
      }
      if (got == 0) break;
      bytes.append(buffer, got);
    }
    CloseHandle(file);
    // Whole buffers are appended, so the last one can overshoot: with a limit of 100000, two full
    // reads give 131072 bytes, cut back to 100000.
    if (bytes.size() > limit) bytes.resize(limit);
    return {};
  }

  OpResult Rename(const std::string& from, const std::string& to) override {
    const std::wstring folder = folder_ + L"\\";
    // Without flags the move does not replace: an existing target makes it fail.
    if (MoveFileExW((folder + Wide(from)).c_str(), (folder + Wide(to)).c_str(), 0)) return {};
    return ResultFromWin32Error(GetLastError());
  }

  OpResult Remove(const std::string& name) override {
    if (DeleteFileW((folder_ + L"\\" + Wide(name)).c_str())) return {};
    return ResultFromWin32Error(GetLastError());
  }

  std::uint64_t NowMicroseconds() override {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // From 100 ns since 1601 to microseconds since 1970.
    return ticks / 10 - 11644473600ULL * 1000000ULL;
  }

  std::uint64_t ProcessId() override { return GetCurrentProcessId(); }

 private:
  const std::wstring folder_;  // empty: the user has none
};

}  // namespace

std::unique_ptr<JournalStore> SystemJournalStore(const Text& folder) {
  return std::make_unique<WinJournalStore>(folder);
}

}  // namespace qarn
