/*
 * Fonts, window text and path text for the window's controls. The path functions work on the
 * characters alone and never ask the file system, so "..", forward slashes and short names are not
 * resolved; IsWithin builds on SamePath for its letter case rule.
 */
#include "window_basics.h"

namespace qarn::win32 {

GdiObject<HFONT> CreateMessageFont(Dpi dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                  dpi.value)) {
    // Before Windows 10 1607: the metrics at the system's DPI, scaled.
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi.value),
               static_cast<int>(GetDpiForSystem()));
  }
  return GdiObject<HFONT>(CreateFontIndirectW(&metrics.lfMessageFont));
}

// WM_SETFONT hands over no ownership, so the caller must keep the font alive while these windows
// use it. EnumChildWindows also reaches children of children.
void SetFontOnTree(HWND window, HFONT font) {
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EnumChildWindows(
      window,
      [](HWND child, LPARAM value) {
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(value), TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(font));
}

std::wstring WindowText(HWND window) {
  // The extra character is room for the terminating null, which GetWindowTextW counts in its
  // limit; the resize then cuts to the length copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'\\') return folder + name;
  return folder + L'\\' + name;
}

std::wstring ParentPath(const std::wstring& path) {
  const std::size_t last = path.find_last_of(L'\\');
  if (last == std::wstring::npos) return {};
  const std::wstring parent = path.substr(0, last);
  // A bare "C:" would mean the drive's current folder. A root is its own parent, so a climb must
  // stop when the path no longer changes.
  return parent.size() == 2 && parent[1] == L':' ? parent + L'\\' : parent;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool IsWithin(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() < folder.size()) return false;
  if (!SamePath(path.substr(0, folder.size()), folder)) return false;
  // The prefix must end at a separator: "C:\ab" is not within "C:\a", as 'b' follows it.
  return path.size() == folder.size() || folder.back() == L'\\' || path[folder.size()] == L'\\';
}

}  // namespace qarn::win32
