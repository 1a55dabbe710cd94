// Owners of the shell's objects: item ID lists, COM interfaces and the texts
// the shell allocates. Nothing of the shell is released by hand elsewhere.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "win32_ui.h"

namespace qarn::win32 {

struct CoTaskMemDeleter {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};

/// An item ID list (a PIDL), absolute or relative by its use.
using Pidl = std::unique_ptr<ITEMIDLIST, CoTaskMemDeleter>;

inline Pidl ClonePidl(PCUIDLIST_RELATIVE pidl) { return Pidl(ILClone(pidl)); }

inline bool IsEmptyPidl(PCUIDLIST_RELATIVE pidl) { return pidl == nullptr || pidl->mkid.cb == 0; }

/// How many items (levels below the desktop, for an absolute list) `pidl` has.
inline std::size_t PidlLength(PCUIDLIST_RELATIVE pidl) {
  std::size_t count = 0;
  for (const BYTE* item = reinterpret_cast<const BYTE*>(pidl);
       !IsEmptyPidl(reinterpret_cast<PCUIDLIST_RELATIVE>(item));
       item += reinterpret_cast<PCUIDLIST_RELATIVE>(item)->mkid.cb) {
    ++count;
  }
  return count;
}

/// The empty list: the desktop.
inline Pidl EmptyPidl() {
  Pidl empty(static_cast<ITEMIDLIST*>(CoTaskMemAlloc(sizeof(USHORT))));
  if (empty) empty->mkid.cb = 0;
  return empty;
}

/// The first `count` items of `pidl`: the ancestor at that depth.
inline Pidl PidlPrefix(PCUIDLIST_RELATIVE pidl, std::size_t count) {
  const BYTE* start = reinterpret_cast<const BYTE*>(pidl);
  const BYTE* end = start;
  for (std::size_t i = 0; i < count && !IsEmptyPidl(reinterpret_cast<PCUIDLIST_RELATIVE>(end));
       ++i) {
    end += reinterpret_cast<PCUIDLIST_RELATIVE>(end)->mkid.cb;
  }
  const std::size_t bytes = static_cast<std::size_t>(end - start);
  Pidl prefix(static_cast<ITEMIDLIST*>(CoTaskMemAlloc(bytes + sizeof(USHORT))));
  if (!prefix) return prefix;
  BYTE* out = reinterpret_cast<BYTE*>(prefix.get());
  std::copy(start, end, out);
  out[bytes] = out[bytes + 1] = 0;  // the terminating empty item
  return prefix;
}

/// `parent` followed by `child`.
inline Pidl CombinePidl(PCIDLIST_ABSOLUTE parent, PCUIDLIST_RELATIVE child) {
  return Pidl(ILCombine(parent, child));
}

/// A COM interface pointer, released when it goes.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() {
    if (pointer_ != nullptr) pointer_->Release();
  }

  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  /// For the out-parameter of a call that creates the object.
  Interface** Put() {
    *this = ComPtr();
    return &pointer_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

 private:
  Interface* pointer_ = nullptr;
};

/// The calling thread in a single-threaded COM apartment, as the shell's
/// objects need, with OLE's drag and drop and clipboard, for as long as the
/// holder lives.
// COM on a thread of its own, for the shell's folders read there.
class ComApartment {
 public:
  ComApartment()
      : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (ok_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool ok_;
};

class OleApartment {
 public:
  OleApartment() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleApartment() {
    if (ok_) OleUninitialize();
  }
  OleApartment(const OleApartment&) = delete;
  OleApartment& operator=(const OleApartment&) = delete;

 private:
  bool ok_;
};

/// The desktop folder, root of the shell's namespace.
inline ComPtr<IShellFolder> DesktopFolder() {
  ComPtr<IShellFolder> desktop;
  SHGetDesktopFolder(desktop.Put());
  return desktop;
}

/// The folder object of `pidl` (the desktop for an empty list); empty when
/// it cannot be bound.
inline ComPtr<IShellFolder> BindFolder(PCIDLIST_ABSOLUTE pidl) {
  ComPtr<IShellFolder> desktop = DesktopFolder();
  if (!desktop || ILIsEmpty(pidl)) return desktop;
  ComPtr<IShellFolder> folder;
  desktop->BindToObject(pidl, nullptr, IID_IShellFolder, folder.PutVoid());
  return folder;
}

/// What `folder` calls its child `child`, by `flags` (SHGDN_*).
inline std::wstring DisplayName(IShellFolder* folder, PCUITEMID_CHILD child, SHGDNF flags) {
  STRRET result{};
  if (FAILED(folder->GetDisplayNameOf(child, flags, &result))) return {};
  wchar_t* text = nullptr;
  if (FAILED(StrRetToStrW(&result, child, &text))) return {};
  const std::unique_ptr<wchar_t, CoTaskMemDeleter> owned(text);
  return owned.get();
}

/// The file-system path of an absolute item; empty for a virtual item (This
/// PC, Network). Trailing backslashes are dropped except a drive root's, as
/// wine adds one to some of the user's folders where Windows does not.
inline std::wstring PathOfPidl(PCIDLIST_ABSOLUTE pidl) {
  std::wstring path(32768, L'\0');
  if (!SHGetPathFromIDListEx(pidl, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT)) {
    return {};
  }
  path.resize(wcslen(path.c_str()));
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

}  // namespace qarn::win32
