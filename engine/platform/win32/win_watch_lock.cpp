// The watches' locks on Windows: LockFileEx on a file in the state folder,
// shared by the watches of a folder and taken alone by an undo of it. The
// system lets a lock go when its handle closes, also when the process is
// ended (Task Manager, schtasks /End).
#include <cstdio>
#include <string>
#include <utility>

#include "watch_lock.h"
#include "win_error.h"

namespace qarn {

namespace {

class WinFolderLock final : public FolderLock {
 public:
  explicit WinFolderLock(HANDLE file) : file_(file) {}
  ~WinFolderLock() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  WinFolderLock(const WinFolderLock&) = delete;
  WinFolderLock& operator=(const WinFolderLock&) = delete;

 private:
  HANDLE file_;  // INVALID_HANDLE_VALUE: nothing to hold
};

std::wstring LockName(const FileIdentity& folder) {
  wchar_t name[64];
  std::swprintf(name, 64, L"watch-%llx-%llx.lock", static_cast<unsigned long long>(folder.volume),
                static_cast<unsigned long long>(folder.file));
  return name;
}

OpResult LockError(const std::wstring& path, DWORD error) {
  return {Status::Other, L"can't lock " + path + L": " + ResultFromWin32Error(error).message};
}

HANDLE OpenLockFile(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Locks the file's first byte; `flags` as LockFileEx takes them.
bool LockFirstByte(HANDLE file, DWORD flags) {
  OVERLAPPED at{};
  return LockFileEx(file, flags, 0, 1, 0, &at) != 0;
}

class WinWatchLocks final : public WatchLocks {
 public:
  explicit WinWatchLocks(std::wstring folder) : folder_(std::move(folder)) {}

  std::unique_ptr<FolderLock> ForWatch(const FileIdentity& folder, OpResult& error) override {
    // Without a state folder there is no journal either, so no undo to keep
    // out.
    const std::wstring& state = folder_;
    if (state.empty()) return std::make_unique<WinFolderLock>(INVALID_HANDLE_VALUE);
    const std::wstring path = state + L"\\" + LockName(folder);
    if (!CreateDirectoryW(state.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      error = LockError(path, GetLastError());
      return nullptr;
    }
    const HANDLE file = OpenLockFile(path);
    if (file == INVALID_HANDLE_VALUE) {
      error = LockError(path, GetLastError());
      return nullptr;
    }
    if (!LockFirstByte(file, 0)) {
      error = LockError(path, GetLastError());
      CloseHandle(file);
      return nullptr;
    }
    return std::make_unique<WinFolderLock>(file);
  }

  std::unique_ptr<FolderLock> ForUndo(const FileIdentity& folder, bool& watched,
                                      OpResult& error) override {
    watched = false;
    const std::wstring& state = folder_;
    if (state.empty()) return std::make_unique<WinFolderLock>(INVALID_HANDLE_VALUE);
    const std::wstring path = state + L"\\" + LockName(folder);
    const HANDLE file = OpenLockFile(path);
    if (file == INVALID_HANDLE_VALUE) {
      // No state folder (or a file in its place): no watch has taken the
      // lock, as a watch makes both first.
      const DWORD failure = GetLastError();
      if (failure == ERROR_PATH_NOT_FOUND || failure == ERROR_DIRECTORY) {
        return std::make_unique<WinFolderLock>(INVALID_HANDLE_VALUE);
      }
      error = LockError(path, failure);
      return nullptr;
    }
    if (!LockFirstByte(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY)) {
      const DWORD failure = GetLastError();
      CloseHandle(file);
      if (failure == ERROR_LOCK_VIOLATION || failure == ERROR_IO_PENDING) {
        watched = true;
      } else {
        error = LockError(path, failure);
      }
      return nullptr;
    }
    return std::make_unique<WinFolderLock>(file);
  }

 private:
  const std::wstring folder_;  // empty: the user has none
};

}  // namespace

std::unique_ptr<WatchLocks> SystemWatchLocks(const Text& folder) {
  return std::make_unique<WinWatchLocks>(folder);
}

}  // namespace qarn
