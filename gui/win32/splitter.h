// spl1: the thin bar between the two panes, dragged with the mouse to shift
// the border between them.
#pragma once

#include <functional>

#include "window_basics.h"

namespace qarn::win32 {

class Splitter {
 public:
  void Create(HWND parent, int id);
  HWND hwnd() const { return bar_; }

  /// While dragged: where the bar's left edge would be, in the parent's
  /// client coordinates. The parent decides and lays itself out.
  std::function<void(int left)> onDrag;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND bar_ = nullptr;
  int grab_ = 0;  // where in the bar the mouse took it
};

}  // namespace qarn::win32
