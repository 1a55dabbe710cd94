// Small pieces that every control wrapper of the window uses.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "win32_ui.h"

namespace qarn::win32 {

/// Sizes are written at 96 DPI, as the window was designed, and scaled once,
/// here, by the DPI of the monitor the window is on.
struct Dpi {
  UINT value = USER_DEFAULT_SCREEN_DPI;

  int operator()(int at96) const {
    return MulDiv(at96, static_cast<int>(value), USER_DEFAULT_SCREEN_DPI);
  }
};

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
/// A font, brush or bitmap the window created and deletes.
template <typename Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

/// The system's message font at `dpi`: Segoe UI 9 on Windows 10 and 11,
/// Tahoma 8 under wine.
GdiObject<HFONT> CreateMessageFont(Dpi dpi);

/// Sets `font` on `window` and on every child window of it.
void SetFontOnTree(HWND window, HFONT font);

std::wstring WindowText(HWND window);

/// `folder` and `name` joined with one backslash; a folder that already ends
/// in one (a drive root, "C:\") gets none added.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

/// The folder that holds `path`: its text before the last backslash, kept
/// for a drive root ("C:\x" gives "C:\").
std::wstring ParentPath(const std::wstring& path);

/// Whether two paths name one folder or file by their text, letter case
/// ignored as Windows ignores it.
bool SamePath(const std::wstring& a, const std::wstring& b);
/// Whether `path` is `folder` or lies below it (letter case ignored).
bool IsWithin(const std::wstring& path, const std::wstring& folder);

}  // namespace qarn::win32
