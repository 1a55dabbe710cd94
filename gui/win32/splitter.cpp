/*
 * Registers a window class for the bar on first need and turns mouse messages on it into onDrag
 * calls. Create hands its Splitter to the window, which keeps the pointer in its user data, so the
 * object must stay at its address while the window lives. A press sets grab_ and the capture,
 * moves report a position, and the release ends the drag.
 */
#include "splitter.h"

#include "win32_ui.h"

namespace qarn::win32 {
namespace {

constexpr wchar_t kClassName[] = L"Quarrin.Splitter";

}  // namespace

void Splitter::Create(HWND parent, int id) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (!GetClassInfoExW(instance, kClassName, &windowClass)) {
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_SIZEWE);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
  }
  bar_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
}

LRESULT CALLBACK Splitter::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  // Null for messages that come before WM_NCCREATE; those end in the default branch, which doesn't
  // touch it.
  auto* self = reinterpret_cast<Splitter*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_LBUTTONDOWN:
      self->grab_ = GET_X_LPARAM(lParam);
      SetCapture(window);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == window && self->onDrag) {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        MapWindowPoints(window, GetParent(window), &point, 1);
        // Taken 3 pixels in, with the mouse now at 203 in the parent, the bar's left edge is 200.
        self->onDrag(point.x - self->grab_);
      }
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace qarn::win32
