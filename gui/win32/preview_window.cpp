/*
 * Shows the rows of a preview in a window of its own and keeps the caller waiting until it closes.
 * Run creates the window on a class whose procedure is the system's default, attaches the object
 * and WindowProc to it, adds the controls, then disables the owner and pumps messages itself. The
 * list stores no texts: each one it needs comes as a notification that HandleMessage passes to
 * FillRow. Closing only sets done_, which ends the loop; Run then enables the owner and destroys
 * the window.
 */
#include "preview_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "resource.h"

namespace qarn::win32 {
namespace {

// The window keeps a bare pointer to this object, so the object has to live until Run has
// destroyed the window. ShowPreviewWindow does this by holding it on its stack.
class PreviewWindow {
 public:
  PreviewWindow(const window::PreviewRows& preview, HFONT font, Dpi dpi)
      : preview_(preview), font_(font), dpi_(dpi) {}

  void Run(HWND owner);

 private:
  static LRESULT CALLBACK WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void Layout();
  void FillRow(NMLVDISPINFOW& info);

  // Held by reference: the list is told the row count once, in CreateControls, and reads the rows
  // whenever it paints, so they must stay as they are until Run returns.
  const window::PreviewRows& preview_;
  // Borrowed from the caller and not deleted here.
  HFONT font_;
  Dpi dpi_;
  HWND hwnd_ = nullptr;
  HWND counts_ = nullptr;
  HWND list_ = nullptr;
  HWND close_ = nullptr;
  std::wstring outcome_;  // the text of the last Outcome cell asked for
  bool done_ = false;
};

// A class name can be registered only once per module, so the result of the first call is kept in
// a static and later previews reuse it. A failure is kept as well, and Run then returns without
// showing anything.
bool RegisterOnce(HINSTANCE instance) {
  static const bool registered = [instance] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Messages sent while the window is being created arrive before it has an object, so the class
    // starts with the default procedure and Run swaps in WindowProc afterwards.
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = QARNG_PREVIEW_CLASS;
    return RegisterClassExW(&windowClass) != 0;
  }();
  return registered;
}

void PreviewWindow::Run(HWND owner) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterOnce(instance)) return;
  // Centred over the window that opens it, and wholly on its monitor's work
  // area: at 192 DPI on a small screen its size would pass the screen's.
  RECT ownerBounds{};
  GetWindowRect(owner, &ownerBounds);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  // The smaller of the wanted size and the work area. If dpi_(640) gives 1280 and the work area is
  // 1024 wide, the window is 1024 wide. This also keeps the lower bound of the clamps below from
  // passing the upper one.
  const int width = std::min(dpi_(640), static_cast<int>(work.right - work.left));
  const int height = std::min(dpi_(420), static_cast<int>(work.bottom - work.top));
  // An owner from 100 to 900 and a width of 640 give (100 + 900 - 640) / 2 = 180. An owner from
  // -300 to 500 gives -220, which the clamp moves to the work area's left edge.
  const int left = std::clamp(static_cast<int>(ownerBounds.left + ownerBounds.right - width) / 2,
                              static_cast<int>(work.left), static_cast<int>(work.right) - width);
  const int top = std::clamp(static_cast<int>(ownerBounds.top + ownerBounds.bottom - height) / 2,
                             static_cast<int>(work.top), static_cast<int>(work.bottom) - height);
  hwnd_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, QARNG_PREVIEW_CLASS,
                          window::PreviewTitle(preview_).c_str(),
                          WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN,
                          left, top, width, height, owner, nullptr, instance, nullptr);
  // Leaving here is harmless to the owner, which is disabled only further down.
  if (hwnd_ == nullptr) return;
  // The object goes in before the procedure that reads it.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
  // The controls are created with no size, so Layout has to place them before the window is first
  // shown.
  CreateControls();
  Layout();

  // This is what makes the window modal: the owner gets no mouse or keyboard input, while its
  // other messages still pass through the loop below.
  EnableWindow(owner, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  SetFocus(list_);
  MSG message;
  while (!done_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // The program is ending: the main loop gets its quit message back.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // Handles Tab between the controls, and turns Esc into a WM_COMMAND with IDCANCEL, the same
    // one the Close button sends.
    if (IsDialogMessageW(hwnd_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The owner is enabled first, so that the system activates it and not
  // another program's window.
  EnableWindow(owner, TRUE);
  DestroyWindow(hwnd_);
  SetActiveWindow(owner);
}

void PreviewWindow::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  counts_ = CreateWindowExW(0, L"STATIC", window::PreviewCountsText(preview_).c_str(),
                            WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, hwnd_,
                            reinterpret_cast<HMENU>(IDC_PREVIEW_COUNTS), instance, nullptr);
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                              LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                          0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(IDC_PREVIEW_LIST), instance,
                          nullptr);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  close_ =
      CreateWindowExW(0, L"BUTTON", L"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                      0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(IDCANCEL), instance, nullptr);
  for (HWND control : {counts_, list_, close_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }

  // One width for each caption of kPreviewColumns, in the same order; a further caption needs a
  // further width here, as the loop indexes this array unchecked.
  const int widths[] = {dpi_(240), dpi_(130), dpi_(220)};
  int column = 0;
  for (const char* caption : window::kPreviewColumns) {
    // Widened character by character, which is right for ASCII captions only. The copy is also
    // writable, as pszText asks for.
    std::wstring text(caption, caption + strlen(caption));
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT | LVCF_WIDTH;
    item.pszText = text.data();
    item.cx = widths[column];
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&item));
    ++column;
  }
  ListView_SetItemCountEx(list_, static_cast<int>(preview_.rows.size()), LVSICF_NOINVALIDATEALL);
}

void PreviewWindow::Layout() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int margin = dpi_(8);
  const int line = dpi_(16);
  const int buttonWidth = dpi_(75);
  const int buttonHeight = dpi_(23);
  const int width = client.right - 2 * margin;
  const int listTop = margin + line + dpi_(4);
  const int buttonTop = client.bottom - margin - buttonHeight;
  MoveWindow(counts_, margin, margin, width, line, TRUE);
  // With a client height of 400 and unscaled sizes, listTop is 8 + 16 + 4 = 28 and buttonTop 400 -
  // 8 - 23 = 369, which leaves the list 369 - 8 - 28 = 333. In a very low window the height stops
  // at 0.
  MoveWindow(list_, margin, listTop, width, std::max(0, buttonTop - margin - listTop), TRUE);
  MoveWindow(close_, client.right - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight,
             TRUE);
}

void PreviewWindow::FillRow(NMLVDISPINFOW& info) {
  if ((info.item.mask & LVIF_TEXT) == 0) return;
  const auto index = static_cast<std::size_t>(info.item.iItem);
  // A negative item number became a huge unsigned one above, so this single test rejects both
  // ends.
  if (index >= preview_.rows.size()) return;
  const window::PreviewRow& row = preview_.rows[index];
  // The list copies the text before the next notification; the rows, and
  // the one outcome kept here, outlive that.
  switch (info.item.iSubItem) {
    case 0:
      info.item.pszText = const_cast<wchar_t*>(row.name.c_str());
      break;
    case 1:
      info.item.pszText = const_cast<wchar_t*>(row.subfolder.c_str());
      break;
    default:
      outcome_ = window::PreviewOutcomeText(row);
      info.item.pszText = outcome_.data();
      break;
  }
}

LRESULT CALLBACK PreviewWindow::WindowProc(HWND handle, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(handle, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT PreviewWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {dpi_(320), dpi_(200)};
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->hwndFrom == list_ && header->code == LVN_GETDISPINFOW) {
        FillRow(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
      }
      return 0;
    }
    case WM_COMMAND:
      // Only the flag is set. Destroying the window here would activate another window before Run
      // has enabled the owner; for the same reason WM_CLOSE below does not reach DefWindowProcW,
      // which would destroy it.
      if (LOWORD(wParam) == IDCANCEL) done_ = true;
      return 0;
    case WM_CLOSE:
      done_ = true;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace

void ShowPreviewWindow(HWND owner, const window::PreviewRows& preview, HFONT font, Dpi dpi) {
  PreviewWindow window(preview, font, dpi);
  window.Run(owner);
}

}  // namespace qarn::win32
