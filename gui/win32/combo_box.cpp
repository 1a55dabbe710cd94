/*
 * Wraps one native drop-down box with an editable field, talking to it by window messages and
 * keeping no state beyond its handle. The control itself holds the items, the selection and the
 * text, so each method asks it afresh. Create has to run first, since the other methods send to
 * the handle it stores.
 */
#include "combo_box.h"

#include <algorithm>

#include "win32_ui.h"

namespace qarn::win32 {

void ComboBox::Create(HWND parent, int id, const std::vector<std::wstring>& items,
                      const std::wstring& text) {
  // The height is that of the dropped list; the box's own follows its font.
  combo_ = CreateWindowExW(
      0, WC_COMBOBOXW, L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 0, 0,
      200, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
      nullptr);
  for (const std::wstring& item : items) {
    SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  // Typed text is independent of the list, so the starting text need not be one of the items.
  SetText(text);
}

HWND ComboBox::edit() const {
  COMBOBOXINFO info{};
  // GetComboBoxInfo checks the size field, so it is filled in before the call.
  info.cbSize = sizeof info;
  return GetComboBoxInfo(combo_, &info) ? info.hwndItem : nullptr;
}

int ComboBox::Selected() const {
  return static_cast<int>(SendMessageW(combo_, CB_GETCURSEL, 0, 0));
}

void ComboBox::Select(int item) {
  SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

// The reported length leaves out the terminator that CB_GETLBTEXT writes, hence one more
// character: "abc" reports 3, gets a buffer of 4 and is cut back to 3.
std::wstring ComboBox::ItemText(int item) const {
  const auto index = static_cast<WPARAM>(item);
  std::wstring text(static_cast<std::size_t>(SendMessageW(combo_, CB_GETLBTEXTLEN, index, 0)) + 1,
                    L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(combo_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

void ComboBox::SetText(const std::wstring& text) { SetWindowTextW(combo_, text.c_str()); }

void ComboBox::ShowSelectedText() {
  const int item = Selected();
  // With nothing selected, whatever the user typed stays.
  if (item < 0) return;
  const std::wstring text = ItemText(item);
  if (Text() != text) SetWindowTextW(edit(), text.c_str());
}

void ComboBox::FitDroppedWidth() {
  const HDC dc = GetDC(combo_);
  // A fresh device context holds the system font, so widths would be wrong without selecting the
  // box's own.
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(combo_, WM_GETFONT, 0, 0)));
  int widest = 0;
  const int count = static_cast<int>(SendMessageW(combo_, CB_GETCOUNT, 0, 0));
  for (int item = 0; item < count; ++item) {
    const std::wstring text = ItemText(item);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  SelectObject(dc, old);
  ReleaseDC(combo_, dc);
  const UINT dpi = GetDpiForWindow(combo_);
  // Room for the list's frame, its text margins and a scroll bar.
  const int extra =
      GetSystemMetricsForDpi(SM_CXVSCROLL, dpi) + MulDiv(12, static_cast<int>(dpi), 96);
  RECT box{};
  GetWindowRect(combo_, &box);
  // The list never gets narrower than the box; at 144 dpi the margin of 12 becomes 18 pixels.
  SendMessageW(
      combo_, CB_SETDROPPEDWIDTH,
      static_cast<WPARAM>(std::max(widest + extra, static_cast<int>(box.right - box.left))), 0);
}

}  // namespace qarn::win32
