// stat1: the status bar along the bottom edge, one text and, while a run
// lasts, a progress bar at its right end.
#pragma once

#include <cstddef>
#include <string>

#include "window_basics.h"

namespace qarn::win32 {

class StatusBar {
 public:
  void Create(HWND parent, int id);
  HWND hwnd() const { return bar_; }
  int Height() const;

  /// The one text. It is the bar's window text as well (WM_GETTEXT), so a
  /// test in another process reads it.
  void SetText(const std::wstring& text);

  /// `handled` of `total`; a bar that keeps moving while `total` is 0.
  void ShowProgress(std::size_t handled, std::size_t total, Dpi dpi);
  void HideProgress();

  /// Follows the parent's new size.
  void Resize(Dpi dpi);

 private:
  void PlaceParts(Dpi dpi);

  HWND bar_ = nullptr;
  HWND progress_ = nullptr;
  bool marquee_ = false;
};

}  // namespace qarn::win32
