// TForm1 as the core's view: what the core reads and sets of the controls,
// the folder views, boxes, status and the busy state.
#include <algorithm>

#include "dialogs.h"
#include "frmMain.h"
#include "preview_window.h"
#include "resource.h"
#include "win32_ui.h"

namespace qarn::win32 {
namespace {

using window::Control;

int MenuIdOf(Control control) {
  switch (control) {
    case Control::Executeorder1:
      return IDM_EXECUTEORDER1;
    case Control::Previeworder1:
      return IDM_PREVIEWORDER1;
    case Control::Undolastorder1:
      return IDM_UNDOLASTORDER1;
    case Control::Keepajournal1:
      return IDM_KEEPAJOURNAL1;
    default:
      return IDM_ADDTOFOLDERCONTEXTMENU1;
  }
}

bool IsMenuEntry(Control control) {
  switch (control) {
    case Control::Executeorder1:
    case Control::Addtofoldercontextmenu1:
    case Control::Previeworder1:
    case Control::Undolastorder1:
    case Control::Keepajournal1:
      return true;
    default:
      return false;
  }
}

// A menu caption marks its access key with "&" and writes a "&" itself as "&&".
std::wstring WithoutAccessKey(const std::wstring& caption) {
  std::wstring text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

std::wstring WithoutAccessKeyMarks(const std::wstring& text) {
  std::wstring caption;
  for (wchar_t c : text) {
    if (c == L'&') caption += L'&';
    caption += c;
  }
  return caption;
}

}  // namespace

HWND TForm1::WindowOf(Control control) const {
  switch (control) {
    case Control::btn1:
      return btn1;
    case Control::edt1:
      return edt1;
    case Control::cbb1:
      return cbb1.hwnd();
    case Control::chk1:
      return chk1;
    case Control::edt2:
      return edt2;
    default:
      break;
  }
  return nullptr;
}

Text TForm1::ControlText(Control control) const {
  if (IsMenuEntry(control)) {
    wchar_t caption[256] = L"";
    GetMenuStringW(mm1, static_cast<UINT>(MenuIdOf(control)), caption, 256, MF_BYCOMMAND);
    return WithoutAccessKey(caption);
  }
  return WindowText(WindowOf(control));
}

void TForm1::SetControlText(Control control, const Text& text) {
  if (IsMenuEntry(control)) {
    const std::wstring caption = WithoutAccessKeyMarks(text);
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING;
    item.dwTypeData = const_cast<wchar_t*>(caption.c_str());
    SetMenuItemInfoW(mm1, static_cast<UINT>(MenuIdOf(control)), FALSE, &item);
    return;
  }
  // As typing would: an edit box tells of the change (EN_CHANGE), which
  // comes back to the core as edt1Change or edt2Change.
  SetWindowTextW(WindowOf(control), text.c_str());
}

void TForm1::SetTypedLength(Control control, std::size_t length) {
  // The limit holds back typing only: a longer text set by the program stays.
  const HWND box = WindowOf(control);
  const auto held = static_cast<std::size_t>(GetWindowTextLengthW(box));
  SendMessageW(box, EM_LIMITTEXT, std::max(length, held), 0);
}

bool TForm1::IsEnabled(Control control) const {
  if (IsMenuEntry(control)) {
    return (GetMenuState(mm1, static_cast<UINT>(MenuIdOf(control)), MF_BYCOMMAND) &
            (MF_GRAYED | MF_DISABLED)) == 0;
  }
  return IsWindowEnabled(WindowOf(control)) != FALSE;
}

void TForm1::SetEnabled(Control control, bool enabled) {
  if (IsMenuEntry(control)) {
    EnableMenuItem(mm1, static_cast<UINT>(MenuIdOf(control)),
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    return;
  }
  EnableWindow(WindowOf(control), enabled ? TRUE : FALSE);
}

bool TForm1::Checked() const { return SendMessageW(chk1, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TForm1::SetChecked(bool checked) {
  SendMessageW(chk1, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TForm1::SetMenuChecked(Control control, bool checked) {
  CheckMenuItem(mm1, static_cast<UINT>(MenuIdOf(control)),
                MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void TForm1::ShowPreview(const window::PreviewRows& preview) {
  ShowPreviewWindow(hwnd_, preview, font_.get(), dpi_);
}

int TForm1::SortItem() const { return cbb1.Selected(); }

void TForm1::SelectSortItem(int item) { cbb1.Select(item); }

std::optional<Text> TForm1::SelectedFolder() const {
  const ShellNode* folder = tv1.Selected();
  if (folder == nullptr) return std::nullopt;
  return folder->path;
}

bool TForm1::SelectFolder(const Text& path) {
  const std::size_t before = selections_;
  if (!tv1.SelectPath(path)) return false;
  // Selecting the folder that is selected already changes nothing in the
  // tree; the core hears of it all the same.
  if (selections_ == before) OnFolderSelected();
  return true;
}

void TForm1::SelectInList(const Text& name) {
  pendingPick_ = Pick{lv1.FolderPath(), name};
  PickIfRead();
}

LRESULT CALLBACK TForm1::PickWhenRead(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR data) {
  // The list reads its folder on a thread and takes the rows in messages of
  // its own: once it has handled the last of them the entry is there.
  const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(list, PickWhenRead, 1);
  } else {
    reinterpret_cast<TForm1*>(data)->PickIfRead();
  }
  return result;
}

void TForm1::PickIfRead() {
  if (!pendingPick_ || lv1.Reading()) return;
  const Pick pick = std::move(*pendingPick_);
  pendingPick_.reset();
  // Another folder shown meanwhile has no such entry to pick out.
  if (!SamePath(lv1.FolderPath(), pick.folder)) return;
  const HWND list = lv1.hwnd();
  std::wstring name(32768, L'\0');
  for (int row = 0, rows = ListView_GetItemCount(list); row < rows; ++row) {
    ListView_GetItemText(list, row, 0, name.data(), static_cast<int>(name.size()));
    if (!SamePath(name.c_str(), pick.name)) continue;
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, row, FALSE);
    return;
  }
}

void TForm1::SetListFilter(const Text& mask) {
  lv1.SetFilter(mask);
  lv1.Refresh();
}

void TForm1::RefreshViews() {
  lv1.Refresh();
  tv1.Refresh(tv1.SelectedItem());
  tv1.RereadOpenFolders();
}

window::Answer TForm1::ShowMessage(window::BoxKind kind, const Text& text, const Text& details) {
  return ShowMessageBox(hwnd_, kind, text, details);
}

void TForm1::ShowStandardError(const Text& text, const Text& details) {
  ShowStandardErrorBox(hwnd_, text, details);
}

std::optional<Text> TForm1::AskFileName(window::FileDialogKind kind) {
  return AskSettingsFile(hwnd_, kind,
                         kind == window::FileDialogKind::Save ? dlgSave1File_ : dlgOpen1File_);
}

void TForm1::SetStatus(const Text& text) { stat1.SetText(text); }

void TForm1::ShowProgress(std::size_t handled, std::size_t total) {
  stat1.ShowProgress(handled, total, dpi_);
}

void TForm1::HideProgress() { stat1.HideProgress(); }

void TForm1::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  const int menus = GetMenuItemCount(mm1);
  // The run's own moves are read once, after it.
  lv1.SetWatchPaused(busy);
  if (busy) {
    savedFocus_ = GetFocus();
    // Every control but the Order button, which the core makes a Cancel
    // button meanwhile; the window itself stays enabled for it.
    busyDisabled_.clear();
    for (const HWND control :
         {edt1, cbb1.hwnd(), chk1, edt2, tv1.hwnd(), lv1.hwnd(), spl1.hwnd()}) {
      if (control == nullptr || !IsWindowEnabled(control)) continue;
      EnableWindow(control, FALSE);
      busyDisabled_.push_back(control);
    }
    for (int i = 0; i < menus; ++i)
      EnableMenuItem(mm1, static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
    DrawMenuBar(hwnd_);
    SetFocus(btn1);
    SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
    return;
  }
  // Keys pressed during the run are dropped, not played back afterwards.
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  for (const HWND control : busyDisabled_) EnableWindow(control, TRUE);
  busyDisabled_.clear();
  for (int i = 0; i < menus; ++i)
    EnableMenuItem(mm1, static_cast<UINT>(i), MF_BYPOSITION | MF_ENABLED);
  DrawMenuBar(hwnd_);
  if (savedFocus_ != nullptr && IsWindow(savedFocus_)) SetFocus(savedFocus_);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void TForm1::KeepPainted() {
  // Every message the window has, so that a click on Cancel, Esc or a close
  // gets through (the other controls are disabled meanwhile); any other key
  // is dropped. Taking messages also keeps the system from marking the
  // window as not responding during a long run.
  MSG message;
  for (int i = 0; i < 256 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the message loop
      return;
    }
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
      if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        core_->CancelRun();
      } else if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4) {
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      }
      continue;
    }
    DispatchMessageW(&message);
  }
}

void TForm1::Close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

std::optional<window::WindowPlacement> TForm1::Placement() const {
  if (IsRectEmpty(&normalBounds_)) return std::nullopt;
  const RECT& b = normalBounds_;
  return window::WindowPlacement{{b.left, b.top, b.right, b.bottom}, IsZoomed(hwnd_) != FALSE};
}

std::vector<window::ScreenRect> TForm1::WorkAreas() const {
  std::vector<window::ScreenRect> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info)) {
          const RECT& w = info.rcWork;
          reinterpret_cast<std::vector<window::ScreenRect>*>(data)->push_back(
              {w.left, w.top, w.right, w.bottom});
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  return areas;
}

void TForm1::SetPlacement(const window::WindowPlacement& placement) {
  const window::ScreenRect& b = placement.bounds;
  SetWindowPos(hwnd_, nullptr, b.left, b.top, b.Width(), b.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  startMaximized_ = placement.maximized;
}

std::vector<int> TForm1::ColumnWidths() const { return lv1.ColumnWidths(dpi_); }

void TForm1::SetColumnWidths(const std::vector<int>& widths) { lv1.SetColumnWidths(widths, dpi_); }

}  // namespace qarn::win32
