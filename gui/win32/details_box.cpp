/*
 * Shows a modal, resizable message box with an icon, a text, a read-only scrolling field of
 * details, and either Yes and No or a single OK. The dialog starts from an empty template; its
 * first message stores the object's pointer in the window, and later messages find the object
 * through it. That first message also makes the font, the icon and the controls, in that order,
 * since all measuring needs the font. The measured text then sets the window's size, and each
 * later resize places the controls again. The chosen button's id ends the dialog and becomes the
 * answer.
 */
#include "details_box.h"

#include <algorithm>
#include <vector>

#include "window_basics.h"

namespace qarn::win32 {
namespace {

// Pixels, of either a client area or a whole window; Frame turns the first into the second.
struct Extent {
  int width;
  int height;
};

// The id serves both as the control's id and as the answer the box returns.
struct ButtonKind {
  int id;
  const wchar_t* caption;
};

// The sizes of a message box, at 96 DPI.
constexpr int kMargin = 11;
constexpr int kIcon = 32;
constexpr int kGap = 10;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// Only the icon bits of the flags count; flags that name no icon get the information icon too.
LPCWSTR IconOf(UINT flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONQUESTION:
      return IDI_QUESTION;
    case MB_ICONWARNING:
      return IDI_WARNING;
    case MB_ICONERROR:
      return IDI_ERROR;
    default:
      return IDI_INFORMATION;
  }
}

// The system's icon drawn for `size` pixels. mingw-w64's import library of
// the Common Controls lacks LoadIconWithScaleDown, which the DLL has since
// Vista; LoadIconW's icon, scaled, where it is missing.
HICON LoadScaledIcon(LPCWSTR name, int size) {
  using LoadScaled = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  HICON icon = nullptr;
  if (const HMODULE controls = GetModuleHandleW(L"comctl32.dll")) {
    const auto load = reinterpret_cast<LoadScaled>(
        reinterpret_cast<void (*)()>(GetProcAddress(controls, "LoadIconWithScaleDown")));
    // A failed call falls through to the copy below, so on either path the caller owns the icon
    // and may destroy it.
    if (load != nullptr && SUCCEEDED(load(nullptr, name, size, size, &icon))) return icon;
  }
  // A shared icon, which is never destroyed: a copy is.
  return CopyIcon(LoadIconW(nullptr, name));
}

class DetailsBox {
 public:
  // The title, text and details are borrowed, not copied, and must outlive the box.
  DetailsBox(const wchar_t* title, const std::wstring& text, const std::wstring& details,
             UINT flags)
      : title_(title), text_(text), details_(details), flags_(flags) {
    // The mask drops the icon bits: MB_YESNO | MB_ICONWARNING is 0x34, which leaves 0x4, MB_YESNO.
    // Other button types get the single OK.
    if ((flags & MB_TYPEMASK) == MB_YESNO) {
      buttons_ = {{IDYES, L"&Yes"}, {IDNO, L"&No"}};
      escape_ = IDNO;
    } else {
      buttons_ = {{IDOK, L"OK"}};
      escape_ = IDOK;
    }
  }
  ~DetailsBox() {
    if (icon_ != nullptr) DestroyIcon(icon_);
  }
  // A copy would destroy the same icon twice.
  DetailsBox(const DetailsBox&) = delete;
  DetailsBox& operator=(const DetailsBox&) = delete;

  int Run(HWND owner) {
    // No controls and no font in the template: they are made, in the
    // monitor's DPI, once the dialog exists.
    struct alignas(4) Template {
      // The three zero words after the header stand for no menu, the standard dialog class and an
      // empty title.
      DLGTEMPLATE dialog;
      WORD menu, windowClass, title;
    } empty{};
    empty.dialog.style =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_CLIPCHILDREN;
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &empty.dialog, owner,
                                                   Proc, reinterpret_cast<LPARAM>(this));
    // The call gives -1 when the dialog cannot be made and 0 for an invalid owner. Both count as
    // Escape, so a question that never appeared is answered No.
    return result <= 0 ? escape_ : static_cast<int>(result);
  }

 private:
  static INT_PTR CALLBACK Proc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages sent before WM_INITDIALOG find no pointer here and get the default handling.
    if (message == WM_INITDIALOG) SetWindowLongPtrW(handle, DWLP_USER, lParam);
    auto* self = reinterpret_cast<DetailsBox*>(GetWindowLongPtrW(handle, DWLP_USER));
    if (self == nullptr) return FALSE;
    if (message == WM_INITDIALOG) self->hwnd_ = handle;
    return self->Handle(message, wParam, lParam);
  }

  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_INITDIALOG:
        Create();
        return FALSE;  // the focus is set
      case WM_SIZE:
        Layout();
        return TRUE;
      case WM_GETMINMAXINFO:
        // This message can come before Create has run, when there is neither a DPI to scale by nor
        // a font to measure with.
        if (dpi_.value != 0 && font_) {
          auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
          const Extent least = Frame({dpi_(320), MinimumClientHeight()});
          info->ptMinTrackSize = {least.width, least.height};
        }
        return TRUE;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint is needed even without an icon: it validates the window, or WM_PAINT would
        // keep coming.
        const HDC dc = BeginPaint(hwnd_, &paint);
        if (icon_ != nullptr) {
          DrawIconEx(dc, dpi_(kMargin), dpi_(kMargin), icon_, dpi_(kIcon), dpi_(kIcon), 0, nullptr,
                     DI_NORMAL);
        }
        EndPaint(hwnd_, &paint);
        return TRUE;
      }
      case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Escape arrives as IDCANCEL, which is no button of this box, so it is turned into
        // escape_. Notifications from the details field carry id 0 and match nothing.
        if (id == IDCANCEL) {
          EndDialog(hwnd_, escape_);
        } else if (std::any_of(buttons_.begin(), buttons_.end(),
                               [id](const ButtonKind& kind) { return kind.id == id; })) {
          EndDialog(hwnd_, id);
        }
        return TRUE;
      }
      case WM_CLOSE:
        EndDialog(hwnd_, escape_);
        return TRUE;
      default:
        return FALSE;
    }
  }

  void Create() {
    // The DPI comes first, because the font and the icon are both made for it.
    dpi_ = Dpi{GetDpiForWindow(hwnd_)};
    font_ = CreateMessageFont(dpi_);
    SetWindowTextW(hwnd_, title_);
    icon_ = LoadScaledIcon(IconOf(flags_), dpi_(kIcon));
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // A static control that breaks a long word (a path without blanks) as
    // an edit control does, where a plain one would cut it off.
    text_control_ = CreateWindowExW(0, L"STATIC", text_.c_str(),
                                    WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL,
                                    0, 0, 0, 0, hwnd_, nullptr, instance, nullptr);
    details_control_ =
        CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL |
                            ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                        0, 0, 0, 0, hwnd_, nullptr, instance, nullptr);
    // Past the 32,767 characters an edit control takes by default.
    SendMessageW(details_control_, EM_SETLIMITTEXT, 0, 0);
    SetWindowTextW(details_control_, details_.c_str());
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      // The first button (Yes, or OK) is the one Enter presses, and has the
      // focus, as in MessageBoxW.
      const DWORD kind = i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      button_controls_.push_back(CreateWindowExW(
          0, L"BUTTON", buttons_[i].caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, 0, 0, 0, 0,
          hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(buttons_[i].id)), instance, nullptr));
    }
    SetFontOnTree(hwnd_, font_.get());
    // Lets Enter press the first button even while the details field has the focus.
    SendMessageW(hwnd_, DM_SETDEFID, static_cast<WPARAM>(buttons_.front().id), 0);

    PlaceOnMonitor(GetWindow(hwnd_, GW_OWNER));
    SetFocus(button_controls_.front());
    MessageBeep(flags_ & MB_ICONMASK);
  }

  // The size the text and the details ask for, within the work area of the
  // monitor the owner is on, and centred there.
  void PlaceOnMonitor(HWND owner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : hwnd_, MONITOR_DEFAULTTONEAREST),
                    &monitor);
    const RECT work = monitor.rcWork;
    // An empty client area leaves just what the borders and the caption add.
    const Extent frame = Frame({0, 0});
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;

    const Extent text = Measure(text_, 0);
    const Extent details = Measure(details_, 0);
    // What the field needs around its text: both sunken borders, a scroll bar and a little slack.
    // The height below reuses it.
    const int edges = 2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi_.value) +
                      GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_.value) + dpi_(8);
    const int buttons = static_cast<int>(buttons_.size()) * (dpi_(kButtonWidth) + dpi_(kButtonGap));
    int width = std::max({dpi_(2 * kMargin + kIcon + kGap) + text.width,
                          dpi_(2 * kMargin) + details.width + edges, dpi_(2 * kMargin) + buttons,
                          dpi_(320)});
    // A long line may not push the window past three quarters of the work area. The width must be
    // final before TextHeight, since a narrower box breaks the text into more lines.
    width = std::min(width, workWidth * 3 / 4 - frame.width);
    const int detailsHeight =
        std::clamp(details.height + edges, 3 * LineHeight() + edges, workHeight / 2);
    const int height = std::min(dpi_(kMargin) + TextHeight(width) + dpi_(kGap) + detailsHeight +
                                    dpi_(kGap) + dpi_(kButtonHeight) + dpi_(kMargin),
                                workHeight - frame.height);
    const Extent outer = Frame({width, height});
    SetWindowPos(hwnd_, nullptr, work.left + (workWidth - outer.width) / 2,
                 work.top + (workHeight - outer.height) / 2, outer.width, outer.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // SetWindowPos sends no WM_SIZE if the size stays the same, so the controls are placed here in
    // any case.
    Layout();
  }

  // The text hangs from the top and the buttons from the bottom right; the details take what is
  // left between, down to nothing.
  void Layout() {
    if (!font_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int width = static_cast<int>(client.right);
    const int margin = dpi_(kMargin);
    const int textLeft = dpi_(kMargin + kIcon + kGap);
    const int textHeight = TextHeight(width);
    const int buttonTop = static_cast<int>(client.bottom) - margin - dpi_(kButtonHeight);
    const int detailsTop = margin + textHeight + dpi_(kGap);
    MoveWindow(text_control_, textLeft, margin, std::max(0, width - margin - textLeft), textHeight,
               TRUE);
    MoveWindow(details_control_, margin, detailsTop, std::max(0, width - 2 * margin),
               std::max(0, buttonTop - dpi_(kGap) - detailsTop), TRUE);
    int right = width - margin;
    // Placed from the right in reverse, so that Yes stands left of No. At 96 DPI and a width of
    // 320, No starts at 309 - 75 = 234 and Yes at 234 - 6 - 75 = 153.
    for (auto button = button_controls_.rbegin(); button != button_controls_.rend(); ++button) {
      right -= dpi_(kButtonWidth);
      MoveWindow(*button, right, buttonTop, dpi_(kButtonWidth), dpi_(kButtonHeight), TRUE);
      right -= dpi_(kButtonGap);
    }
  }

  /// The text's height beside the icon in a client area `clientWidth` wide;
  /// never less than the icon's.
  int TextHeight(int clientWidth) const {
    const int width = clientWidth - dpi_(2 * kMargin + kIcon + kGap);
    // At least 1, because a width of 0 tells Measure not to break lines.
    return std::max(Measure(text_, std::max(1, width)).height, dpi_(kIcon));
  }

  int MinimumClientHeight() const {
    // Room for a text no taller than the icon and three lines of details: 97 pixels plus the lines
    // at 96 DPI. A taller text takes its space from the details.
    return dpi_(2 * kMargin + kIcon + 2 * kGap + kButtonHeight) + 3 * LineHeight();
  }

  int LineHeight() const { return Measure(L"X", 0).height; }

  /// The text's size in the box's font: its longest line and its lines, or
  /// broken into lines of `width` as the controls break them.
  Extent Measure(const std::wstring& text, int width) const {
    const HDC dc = GetDC(hwnd_);
    const HGDIOBJ old = SelectObject(dc, font_.get());
    RECT bounds{0, 0, width, 0};
    UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    // Has to match the static control's SS_EDITCONTROL style, or the text would break elsewhere
    // than measured and be cut off.
    if (width > 0) format |= DT_WORDBREAK | DT_EDITCONTROL;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, format);
    // The font must leave the DC before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return {static_cast<int>(bounds.right - bounds.left),
            static_cast<int>(bounds.bottom - bounds.top)};
  }

  /// The window's size for a client area of `client`.
  Extent Frame(Extent client) const {
    RECT bounds{0, 0, client.width, client.height};
    AdjustWindowRectExForDpi(&bounds, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE)), dpi_.value);
    return {static_cast<int>(bounds.right - bounds.left),
            static_cast<int>(bounds.bottom - bounds.top)};
  }

  const wchar_t* title_;
  const std::wstring& text_;
  const std::wstring& details_;
  UINT flags_;
  std::vector<ButtonKind> buttons_;
  // The answer for Escape, the close button and a dialog that failed to open.
  int escape_ = IDOK;
  HWND hwnd_ = nullptr;
  // Stays 0 until Create.
  Dpi dpi_{0};
  GdiObject<HFONT> font_;
  HICON icon_ = nullptr;
  HWND text_control_ = nullptr;
  HWND details_control_ = nullptr;
  // In the order of buttons_; the front one gets the focus.
  std::vector<HWND> button_controls_;
};

}  // namespace

// Returns only once the box is closed, with IDYES, IDNO or IDOK, so the borrowed strings last as
// long as the dialog.
int ShowDetailsBox(HWND owner, const wchar_t* title, const std::wstring& text,
                   const std::wstring& details, UINT flags) {
  DetailsBox box(title, text, details, flags);
  return box.Run(owner);
}

}  // namespace qarn::win32
