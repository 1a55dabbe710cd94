// The watch mode on Windows: ReadDirectoryChangesW on the folder, the stop
// source's event beside it, and a share mode that lets no writer in to tell
// whether a file is open for writing.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "folder_watch.h"
#include "win32_api.h"
#include "win_error.h"

namespace qarn {

namespace {

// Changes a run cares about: names that arrive, and writes (size, time).
constexpr DWORD kNotify =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

std::int64_t UnixFromFileTime(const LARGE_INTEGER& ticks) {
  return ticks.QuadPart / 10000 - 11644473600000LL;  // in milliseconds
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// One folder's changes, asked for with overlapped ReadDirectoryChangesW.
class Listener {
 public:
  Listener(HANDLE folder, DWORD filter) : folder_(folder), filter_(filter) {
    overlapped_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ~Listener() {
    if (folder_ != INVALID_HANDLE_VALUE) {
      CancelIoEx(folder_, &overlapped_);
      DWORD ignored = 0;
      GetOverlappedResult(folder_, &overlapped_, &ignored, TRUE);
      CloseHandle(folder_);
    }
    if (overlapped_.hEvent != nullptr) CloseHandle(overlapped_.hEvent);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool Open() const { return folder_ != INVALID_HANDLE_VALUE && overlapped_.hEvent != nullptr; }
  HANDLE Event() const { return overlapped_.hEvent; }
  const char* Buffer() const { return buffer_; }

  // Asks for the next changes; false when the folder refuses.
  bool Listen() {
    if (!Open()) return false;
    const HANDLE event = overlapped_.hEvent;
    std::memset(&overlapped_, 0, sizeof overlapped_);
    overlapped_.hEvent = event;
    return ReadDirectoryChangesW(folder_, buffer_, sizeof buffer_, FALSE, filter_, nullptr,
                                 &overlapped_, nullptr) != FALSE;
  }

  // After its event: how many bytes the changes took (0: more came than the
  // buffer holds); nothing when the folder no longer answers.
  std::optional<DWORD> Collect() {
    DWORD bytes = 0;
    if (!GetOverlappedResult(folder_, &overlapped_, &bytes, FALSE)) return std::nullopt;
    return bytes;
  }

 private:
  HANDLE folder_;
  DWORD filter_;
  OVERLAPPED overlapped_{};
  alignas(DWORD) char buffer_[64 * 1024];
};

HANDLE OpenFolderToWatch(const wchar_t* path) {
  // Sharing everything, so that the folder can still be renamed and removed
  // (which ends the watch).
  return CreateFileW(path, FILE_LIST_DIRECTORY,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
}

// The folder above the one `folder` is open on, opened to be watched; none
// for a drive's root, or where it cannot be found.
HANDLE OpenParentOf(HANDLE folder) {
  Text full(32768, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(
      folder, full.data(), static_cast<DWORD>(full.size()), FILE_NAME_NORMALIZED);
  if (length == 0 || length >= full.size()) return INVALID_HANDLE_VALUE;
  full.resize(length);
  const std::size_t last = full.find_last_of(L'\\');
  if (last == Text::npos || last + 1 == full.size()) return INVALID_HANDLE_VALUE;
  return OpenFolderToWatch(full.substr(0, last + 1).c_str());
}

class WinFolderWatch final : public FolderWatch {
 public:
  WinFolderWatch(const Text& path, HANDLE folder, std::optional<FileIdentity> id, StopSource& stop,
                 DWORD notify)
      : prefix_(path + L"\\"),
        identity_(id),
        stop_(stop),
        folder_(folder, notify),
        // A folder's own removal or rename shows in the folder above it.
        parent_(OpenParentOf(folder), FILE_NOTIFY_CHANGE_DIR_NAME) {}
  ~WinFolderWatch() override { Release(); }
  WinFolderWatch(const WinFolderWatch&) = delete;
  WinFolderWatch& operator=(const WinFolderWatch&) = delete;

  // Starts the first requests for changes; false when the folder refuses.
  bool Listen() {
    // Without the folder above (a drive's root, which cannot go), the
    // folder's own changes must do.
    if (!parent_.Listen()) parentListening_ = false;
    return folder_.Listen();
  }

  WaitResult Wait(std::int64_t timeoutMs) override {
    WaitResult result;
    const HANDLE handles[3] = {stop_.Handle(), folder_.Event(), parent_.Event()};
    const DWORD count = parentListening_ ? 3 : 2;
    const DWORD timeout = timeoutMs < 0
                              ? INFINITE
                              : static_cast<DWORD>(std::min<std::int64_t>(timeoutMs, 0x7FFFFFFF));
    const DWORD woke = WaitForMultipleObjects(count, handles, FALSE, timeout);
    if (stop_.StopRequested()) {
      result.end = WaitEnd::Stop;
      return result;
    }
    if (woke == WAIT_OBJECT_0 + 2) {
      parentListening_ = parent_.Collect().has_value() && parent_.Listen();
      if (Text gone = GoneReason(); !gone.empty()) {
        result.end = WaitEnd::FolderGone;
        result.reason = gone;
      }
      return result;
    }
    if (woke != WAIT_OBJECT_0 + 1) {
      result.end = WaitEnd::TimedOut;
      return result;
    }
    const std::optional<DWORD> bytes = folder_.Collect();
    if (!bytes || !folder_.Listen()) {
      // The folder no longer answers: it was removed, or its volume went.
      result.end = WaitEnd::FolderGone;
      result.reason = GoneReason();
      if (result.reason.empty()) result.reason = L"the folder can no longer be watched";
      return result;
    }
    result.end = WaitEnd::Changed;
    // No bytes: more changes came than the buffer holds.
    if (*bytes == 0) result.lostTrack = true;
    const char* buffer = folder_.Buffer();
    for (DWORD offset = 0; offset < *bytes;) {
      FILE_NOTIFY_INFORMATION info;
      std::memcpy(&info, buffer + offset, offsetof(FILE_NOTIFY_INFORMATION, FileName));
      const wchar_t* name = reinterpret_cast<const wchar_t*>(
          buffer + offset + offsetof(FILE_NOTIFY_INFORMATION, FileName));
      if (info.Action == FILE_ACTION_ADDED || info.Action == FILE_ACTION_MODIFIED ||
          info.Action == FILE_ACTION_RENAMED_NEW_NAME) {
        result.names.emplace_back(name, info.FileNameLength / sizeof(wchar_t));
      }
      if (info.NextEntryOffset == 0) break;
      offset += info.NextEntryOffset;
    }
    return result;
  }

  bool StopRequested() override { return stop_.StopRequested(); }

  EntryState Look(TextView name) override {
    EntryState state;
    const HANDLE file = CreateFileW(
        PathOf(name), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      // Held by a program that shares nothing: it exists, and counts as
      // changed now.
      if (GetLastError() == ERROR_SHARING_VIOLATION) {
        state.exists = true;
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        LARGE_INTEGER ticks;
        ticks.LowPart = now.dwLowDateTime;
        ticks.HighPart = static_cast<LONG>(now.dwHighDateTime);
        SetChanged(state, UnixFromFileTime(ticks));
      }
      return state;
    }
    FILE_BASIC_INFO info{};
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) {
      state.exists = true;
      state.isDirectory = (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      // The change time moves with renames and attribute changes too; the
      // last-write time where a file system keeps no change time.
      SetChanged(state,
                 std::max(UnixFromFileTime(info.ChangeTime), UnixFromFileTime(info.LastWriteTime)));
    }
    CloseHandle(file);
    return state;
  }

  Hold HoldAgainstWriters(TextView name) override {
    Release();
    // Reading shared, writing not: refused while any program has the file
    // open for writing, and while held no program can open it so. Deleting
    // shared, so that the run's own move goes through. A file the user may
    // not read is opened for deleting instead, which the move needs anyway
    // and which the share mode checks the same way.
    for (const DWORD access : {DWORD{GENERIC_READ}, DWORD{DELETE}}) {
      const HANDLE file =
          CreateFileW(PathOf(name), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        held_ = file;
        return Hold::Held;
      }
      switch (GetLastError()) {
        case ERROR_SHARING_VIOLATION:
          return Hold::OpenForWriting;
        case ERROR_ACCESS_DENIED:
          continue;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
          return Hold::NoWriterSeen;  // gone: the look that follows tells
        default:
          return Hold::Unknown;
      }
    }
    // Not even deleting allowed: the move, which opens it for deleting the
    // same way, fails and says so; nothing can be moved while written.
    return Hold::NoWriterSeen;
  }

  void Release() override {
    if (held_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(held_);
    held_ = INVALID_HANDLE_VALUE;
  }

  Text GoneReason() override {
    const Text folder = prefix_.substr(0, prefix_.size() - 1);
    const HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return L"the folder is no longer there";
    const std::optional<FileIdentity> now = IdentityOfHandle(handle);
    CloseHandle(handle);
    if (identity_ && now && !(*now == *identity_)) return L"another folder has taken its place";
    return {};
  }

 private:
  static void SetChanged(EntryState& state, std::int64_t ms) {
    std::int64_t seconds = ms / 1000;
    std::int64_t rest = ms % 1000;
    if (rest < 0) {
      rest += 1000;
      --seconds;
    }
    state.changed = {seconds, static_cast<std::int32_t>(rest * 1000000)};
  }

  const wchar_t* PathOf(TextView name) {
    path_.assign(prefix_).append(name);
    return path_.c_str();
  }

  Text prefix_;  // the folder's path and a separator
  Text path_;    // reused from name to name
  std::optional<FileIdentity> identity_;
  StopSource& stop_;
  Listener folder_;
  Listener parent_;
  bool parentListening_ = true;
  HANDLE held_ = INVALID_HANDLE_VALUE;
};

}  // namespace

std::unique_ptr<FolderWatch> WatchFolder(const Text& path, StopSource& stop, OpResult& error,
                                         WatchFor watchFor) {
  auto fail = [&error](const Text& what) {
    error = {Status::Other, what + L": " + SystemMessage(GetLastError())};
    return nullptr;
  };
  const HANDLE folder = OpenFolderToWatch(path.c_str());
  if (folder == INVALID_HANDLE_VALUE) return fail(L"CreateFileW");
  // A list of the folder also shows its subfolders come and go (files that
  // leave are name changes already).
  const DWORD notify =
      kNotify | (watchFor == WatchFor::AnyChange ? FILE_NOTIFY_CHANGE_DIR_NAME : 0);
  auto watch =
      std::make_unique<WinFolderWatch>(path, folder, IdentityOfHandle(folder), stop, notify);
  if (!watch->Listen()) return fail(L"ReadDirectoryChangesW");
  return watch;
}

}  // namespace qarn
