/*
 * Wraps a status bar control and a progress bar that is its child. The progress bar starts hidden;
 * ShowProgress splits the bar into two parts and lays it over the second, and HideProgress makes
 * the bar one part again. Resize must follow each size change of the parent, as the progress bar
 * doesn't move by itself.
 */
#include "status_bar.h"

#include <algorithm>

#include "win32_ui.h"

namespace qarn::win32 {

void StatusBar::Create(HWND parent, int id) {
  bar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0,
                         0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
  progress_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, bar_, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
}

int StatusBar::Height() const {
  RECT bounds{};
  GetWindowRect(bar_, &bounds);
  return bounds.bottom - bounds.top;
}

void StatusBar::SetText(const std::wstring& text) {
  SendMessageW(bar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void StatusBar::ShowProgress(std::size_t handled, std::size_t total, Dpi dpi) {
  const bool marquee = total == 0;
  // Style, parts and visibility change just when the kind of progress does or the bar is hidden,
  // so repeated calls merely move the position.
  if (marquee != marquee_ || !IsWindowVisible(progress_)) {
    marquee_ = marquee;
    const LONG_PTR style = GetWindowLongPtrW(progress_, GWL_STYLE);
    SetWindowLongPtrW(progress_, GWL_STYLE, marquee ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
    SendMessageW(progress_, PBM_SETMARQUEE, marquee ? TRUE : FALSE, 0);
    PlaceParts(dpi);
    ShowWindow(progress_, SW_SHOWNA);
  }
  if (marquee) return;
  // The bar's range is an int; a count beyond it is shown in proportion.
  const std::size_t kMax = 1u << 30;
  // A total of 3,000,000,000 gives 2 + 1 = 3 and a range of 1,000,000,000; `handled` is divided by
  // the same 3.
  const std::size_t scale = total > kMax ? total / kMax + 1 : 1;
  SendMessageW(progress_, PBM_SETRANGE32, 0, static_cast<LPARAM>(total / scale));
  // With visual styles the bar glides towards a new position; a step back
  // first makes it jump there at once, as a short run needs.
  const auto position = static_cast<WPARAM>(handled / scale);
  SendMessageW(progress_, PBM_SETPOS, position + 1, 0);
  SendMessageW(progress_, PBM_SETPOS, position, 0);
}

void StatusBar::HideProgress() {
  if (!IsWindowVisible(progress_)) return;
  ShowWindow(progress_, SW_HIDE);
  // -1 as a part's edge means the bar's right border.
  int whole = -1;
  SendMessageW(bar_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&whole));
}

void StatusBar::Resize(Dpi dpi) {
  // The control works out its own place from its parent on WM_SIZE, so the zeros don't matter. It
  // must come before PlaceParts, which reads the new width.
  SendMessageW(bar_, WM_SIZE, 0, 0);
  if (IsWindowVisible(progress_)) PlaceParts(dpi);
}

void StatusBar::PlaceParts(Dpi dpi) {
  RECT client{};
  GetClientRect(bar_, &client);
  // With a client width of 800 and dpi(180) at 180, the text part ends at 620. The max keeps a
  // narrow bar from giving a negative edge.
  int edges[2] = {std::max(0, static_cast<int>(client.right) - dpi(180)), -1};
  SendMessageW(bar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
  RECT part{};
  SendMessageW(bar_, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
  InflateRect(&part, -dpi(2), -dpi(2));
  part.right -= GetSystemMetricsForDpi(SM_CXVSCROLL, dpi.value);  // clear of the size grip
  MoveWindow(progress_, part.left, part.top, part.right - part.left, part.bottom - part.top, TRUE);
}

}  // namespace qarn::win32
