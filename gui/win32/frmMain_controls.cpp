// TForm1's controls: creation with their texts and hints, the font, and the
// layout at 96 DPI scaled by the monitor's DPI.
#include <algorithm>

#include "frmMain.h"
#include "resource.h"
#include "win32_ui.h"
#include "window_texts.h"

namespace qarn::win32 {
namespace {

HWND CreateChild(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id,
                 DWORD exStyle = 0) {
  return CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

int TextWidth(HWND control, HFONT font) {
  const std::wstring text = WindowText(control);
  const HDC dc = GetDC(control);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

// The top bar (pnl1) and the panes below it, at 96 DPI.
constexpr int kTopBarHeight = 41;
constexpr int kPaneTopMargin = 20;
constexpr int kSplitterWidth = 4;
constexpr int kClientWidth = 524;
constexpr int kClientHeight = 420;

}  // namespace

void TForm1::CreateControls() {
  // Tab order is the order of creation among the controls that take focus:
  // edt1, cbb1, chk1, edt2, tv1, lv1. btn1 takes none.
  btn1 = CreateChild(hwnd_, WC_BUTTONW, L"Order >>", BS_PUSHBUTTON | WS_DISABLED, IDC_BTN1);
  edt1 =
      CreateChild(hwnd_, WC_EDITW, L"*.*", WS_TABSTOP | ES_AUTOHSCROLL, IDC_EDT1, WS_EX_CLIENTEDGE);
  SendMessageW(edt1, EM_LIMITTEXT, 6, 0);
  cbb1.Create(hwnd_, IDC_CBB1, window::SortItems(), L"Select a sorting type");
  chk1 = CreateChild(hwnd_, WC_BUTTONW, L"Apply to files older than (days):",
                     WS_TABSTOP | BS_AUTOCHECKBOX, IDC_CHK1);
  edt2 = CreateChild(hwnd_, WC_EDITW, L"0", WS_TABSTOP | WS_DISABLED | ES_AUTOHSCROLL | ES_NUMBER,
                     IDC_EDT2, WS_EX_CLIENTEDGE);
  SendMessageW(edt2, EM_LIMITTEXT, 4, 0);
  lbl1 =
      CreateChild(hwnd_, WC_STATICW, L"Select the target folder:", SS_LEFT | SS_NOPREFIX, IDC_LBL1);
  tv1.Create(hwnd_, IDC_TV1, dpi_);
  spl1.Create(hwnd_, IDC_SPL1);
  spl1.onDrag = [this](int left) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    // The same bounds as Layout's, so that the width kept is the one shown.
    leftWidth_ = std::clamp(
        left, dpi_(60),
        std::max(dpi_(60), static_cast<int>(client.right) - dpi_(kSplitterWidth) - dpi_(100)));
    Layout();
  };
  lbl2 = CreateChild(hwnd_, WC_STATICW, L"Folder Content view:", SS_LEFT | SS_NOPREFIX, IDC_LBL2);
  lv1.Create(hwnd_, IDC_LV1, dpi_);
  stat1.Create(hwnd_, IDC_STAT1);

  hints_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, hwnd_, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  AddHint(btn1, L"Start order process...");
  AddHint(edt1, L"Select files mask");
  AddHint(cbb1.hwnd(), L"Select a sorting type");
  AddHint(cbb1.edit(), L"Select a sorting type");
  AddHint(chk1, L"Apply sorting to files older than X days");
  // A disabled button gets no mouse messages, its window does: the hint of
  // btn1 is also the window's over the button's place.
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = hwnd_;
  tool.uId = IDC_BTN1;
  tool.lpszText = const_cast<wchar_t*>(L"Start order process...");
  SendMessageW(hints_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));

  // A button that takes no focus: a click leaves the focus where it was.
  SetWindowSubclass(
      btn1,
      [](HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (message == WM_SETFOCUS && wParam != 0) {
          SetFocus(reinterpret_cast<HWND>(wParam));
          return 0;
        }
        return DefSubclassProc(button, message, wParam, lParam);
      },
      1, 0);
}

void TForm1::AddHint(HWND control, const wchar_t* text) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(hints_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TForm1::ApplyDpi() {
  font_ = CreateMessageFont(dpi_);
  SetFontOnTree(hwnd_, font_.get());
  const HDC dc = GetDC(hwnd_);
  const HGDIOBJ old = SelectObject(dc, font_.get());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  lineHeight_ = metrics.tmHeight;
  tv1.SetDpi(dpi_);
  cbb1.FitDroppedWidth();
  SendMessageW(hints_, TTM_SETMAXTIPWIDTH, 0, dpi_(400));
  Layout();
}

void TForm1::Layout() {
  if (hwnd_ == nullptr || btn1 == nullptr) return;
  const Dpi& d = dpi_;
  RECT client{};
  GetClientRect(hwnd_, &client);
  stat1.Resize(d);
  const int width = client.right;
  const int paneTop = d(kTopBarHeight);
  const int paneHeight = std::max(0, static_cast<int>(client.bottom) - paneTop - stat1.Height());

  // pnl1. The edits take the height of the combo box, which follows the font.
  RECT combo{};
  GetWindowRect(cbb1.hwnd(), &combo);
  const int fieldHeight = combo.bottom - combo.top;
  const int checkWidth =
      std::max(d(172), TextWidth(chk1, font_.get()) +
                           GetSystemMetricsForDpi(SM_CXMENUCHECK, d.value) + d(8));
  const int checkHeight = std::max(d(17), lineHeight_ + d(2));
  const int edt2Left = d(305) + checkWidth + d(2);

  // pnl2 and pnl3: the left pane keeps its width as long as both fit.
  const int splitter = d(kSplitterWidth);
  const int left = std::clamp(leftWidth_, d(60), std::max(d(60), width - splitter - d(100)));
  const int right = left + splitter;
  const int labelTop = paneTop + d(5);
  const int viewTop = std::max(paneTop + d(kPaneTopMargin), labelTop + lineHeight_ + d(2));
  const int viewHeight = std::max(0, paneTop + paneHeight - viewTop);

  HDWP moves = BeginDeferWindowPos(12);
  const auto place = [&moves](HWND control, int x, int y, int w, int h) {
    moves = DeferWindowPos(moves, control, nullptr, x, y, std::max(0, w), std::max(0, h),
                           SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(btn1, d(4), d(4), d(68), d(33));
  place(edt1, d(74), d(11), d(42), fieldHeight);
  place(cbb1.hwnd(), d(123), d(11), d(177), d(200));
  place(chk1, d(305), d(11) + (fieldHeight - checkHeight) / 2, checkWidth, checkHeight);
  place(edt2, edt2Left, d(11), d(38), fieldHeight);
  place(lbl1, d(4), labelTop, left - d(8), lineHeight_);
  place(tv1.hwnd(), 0, viewTop, left, viewHeight);
  place(spl1.hwnd(), left, paneTop, splitter, paneHeight);
  place(lbl2, right + d(4), labelTop, width - right - d(8), lineHeight_);
  place(lv1.hwnd(), right, viewTop, width - right, viewHeight);
  EndDeferWindowPos(moves);

  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = hwnd_;
  tool.uId = IDC_BTN1;
  tool.rect = {d(4), d(4), d(72), d(37)};
  SendMessageW(hints_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TForm1::PlaceCentred() {
  const Dpi& d = dpi_;
  // The client area is at least 524 wide, wider where the font needs more
  // room for the top bar than Tahoma 8 did, and wide enough for the list to
  // show every column: a new user sees each file's type and date.
  RECT age{};
  GetWindowRect(edt2, &age);
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&age), 2);
  const int listed = leftWidth_ + d(kSplitterWidth) + lv1.WidthForColumns();
  RECT bounds{0, 0, std::max({d(kClientWidth), static_cast<int>(age.right) + d(7), listed}),
              d(kClientHeight)};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  AdjustWindowRectExForDpi(&bounds, style, TRUE, exStyle, d.value);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  // Never larger than the screen, whatever the DPI.
  const int w = std::min(static_cast<int>(bounds.right - bounds.left),
                         static_cast<int>(work.right - work.left));
  const int h = std::min(static_cast<int>(bounds.bottom - bounds.top),
                         static_cast<int>(work.bottom - work.top));
  SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - w) / 2,
               work.top + (work.bottom - work.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::OnDpiChanged(UINT dpi, const RECT& suggested) {
  const Dpi before = dpi_;
  dpi_ = Dpi{dpi};
  leftWidth_ = MulDiv(leftWidth_, static_cast<int>(dpi), static_cast<int>(before.value));
  lv1.SetDpi(before, dpi_);
  ApplyDpi();
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace qarn::win32
