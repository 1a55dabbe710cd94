// TForm1's window procedure: each message goes to a named handler, and each
// user action to the core's handler of the same name.
#include "frmMain.h"

#include <exception>

#include "dialogs.h"
#include "quarrin_version.h"
#include "resource.h"
#include "shell_menu.h"
#include "win32_ui.h"
#include "window_texts.h"

namespace qarn::win32 {
namespace {

std::wstring FromUtf8(const char* text) {
  std::wstring wide(strlen(text), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), static_cast<int>(wide.size()) + 1)));
  while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
  return wide;
}

}  // namespace

TForm1::~TForm1() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);  // and its menu with it
}

bool TForm1::Create(HINSTANCE instance, window::CoreServices services, int showCommand) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_QARNG));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDI_QARNG), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = QARNG_WINDOW_CLASS;
  if (!RegisterClassExW(&windowClass)) return false;

  mm1 = LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MM1));
  hwnd_ =
      CreateWindowExW(WS_EX_CONTROLPARENT, QARNG_WINDOW_CLASS, L"Quarrin GUI  " QARN_VERSION_SHORT,
                      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, mm1, instance, this);
  if (hwnd_ == nullptr) {
    DestroyMenu(mm1);
    return false;
  }
  dpi_ = Dpi{GetDpiForWindow(hwnd_)};
  leftWidth_ = dpi_(leftWidth_);
  CreateControls();
  ApplyDpi();
  PlaceCentred();

  tv1.onSelectionChanged = [this] { OnFolderSelected(); };
  tv1.onSelectionGone = [this] { Dispatch([this] { core_->tv1FolderGone(); }); };
  // The core's rename and move texts are whole sentences already.
  tv1.onError = [this](const std::wstring& error) { ShowStandardErrorBox(hwnd_, error, L""); };
  lv1.onOpenFolder = [this](PCIDLIST_ABSOLUTE folder) { OpenFolder(folder); };
  lv1.onUp = [this] {
    const ShellNode* shown = tv1.Selected();
    if (shown == nullptr || IsEmptyPidl(shown->pidl.get())) return;  // the desktop has none above
    OpenFolder(PidlPrefix(shown->pidl.get(), PidlLength(shown->pidl.get()) - 1).get());
  };
  lv1.onBeginDrag = [this] { dragDrop_.DragListSelection(); };
  tv1.onBeginDrag = [this](HTREEITEM node) { dragDrop_.DragTreeNode(node); };
  lv1.onFolderRenamed = [this] { tv1.Reread(tv1.SelectedItem()); };
  lv1.onError = tv1.onError;
  tv1.onContextMenu = [this](HTREEITEM node, POINT at) { OnTreeMenu(node, at); };
  lv1.onContextMenu = [this](POINT at) { OnListMenu(at); };
  dragDrop_.onMoved = [this](HTREEITEM changed) { OnItemsMoved(changed); };
  dragDrop_.onError = tv1.onError;
  dragDrop_.Register(hwnd_);
  // An entry to pick out once the list has read its folder (SelectInList):
  // looked for after each message the list handles.
  SetWindowSubclass(lv1.hwnd(), PickWhenRead, 1, reinterpret_cast<DWORD_PTR>(this));
  // Until a folder is chosen the list shows the desktop.
  lv1.ShowFolder(EmptyPidl().get(), L"");

  core_ = std::make_unique<window::WindowCore>(*this, std::move(services));
  Dispatch([this] { core_->FormCreate(); });
  // Maximised as it was closed, unless whoever started it asked otherwise.
  const bool plain = showCommand == SW_SHOWNORMAL || showCommand == SW_SHOWDEFAULT;
  ShowWindow(hwnd_, startMaximized_ && plain ? SW_SHOWMAXIMIZED : showCommand);
  UpdateWindow(hwnd_);
  return true;
}

bool TForm1::PreTranslate(MSG& message) {
  // F5 reads both views again wherever the focus is, except while a name
  // is being edited in one of them.
  if (message.message == WM_KEYDOWN && message.wParam == VK_F5 && IsChild(hwnd_, message.hwnd) &&
      TreeView_GetEditControl(tv1.hwnd()) == nullptr &&
      ListView_GetEditControl(lv1.hwnd()) == nullptr) {
    if (core_ && !core_->Running()) RefreshViews();
    return true;
  }
  return IsDialogMessageW(hwnd_, &message) != FALSE;
}

template <typename Handler>
void TForm1::Dispatch(Handler handler) {
  if (core_) handler();  // controls speak up while they are being created
}

LRESULT CALLBACK TForm1::WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->hwnd_ = handle;
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(handle, message, wParam, lParam);
  // No exception may unwind through the system's code that called the
  // window procedure: one that leaves a handler ends in the standard error
  // box, and the window goes on.
  try {
    return form->HandleMessage(message, wParam, lParam);
  } catch (const std::exception& error) {
    ShowStandardErrorBox(handle, window::StandardErrorText(FromUtf8(error.what())), L"");
    return 0;
  }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND handle = hwnd_;
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_SIZE:
      Layout();
      // Wine's list and status bar keep their old pixels where they grew
      // (the status bar its size grip half way across a maximised window):
      // both are drawn afresh.
      InvalidateRect(lv1.hwnd(), nullptr, TRUE);
      InvalidateRect(GetDlgItem(hwnd_, IDC_STAT1), nullptr, TRUE);
      NoteNormalBounds();
      return 0;
    case WM_MOVE:
      NoteNormalBounds();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {dpi_(538), dpi_(188)};
      return 0;
    }
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<RECT*>(lParam));
      return 0;
    case WM_SETTINGCHANGE:
      if (lParam != 0 && wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"intl") == 0) {
        Dispatch([this] { core_->RegionalSettingsChanged(); });
      } else if (wParam == SPI_SETNONCLIENTMETRICS) {
        ApplyDpi();  // the user chose another font
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        savedFocus_ = GetFocus();
      } else if (core_ && !core_->Running()) {
        // Folders are most often made or removed by another program while
        // the user is in it: coming back shows them, at the cost of a few
        // listings and no watch per open folder.
        tv1.RereadOpenFolders();
      }
      break;
    case WM_SETFOCUS:
      // Back to the control that had the focus, the mask box at first.
      SetFocus(savedFocus_ != nullptr && IsChild(hwnd_, savedFocus_) ? savedFocus_ : edt1);
      return 0;
    case WM_SETCURSOR:
      if (busy_) {
        // Working, and still taking a Cancel.
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
      }
      break;
    case WM_TIMER:
      dragDrop_.OnTimer(wParam);
      return 0;
    case DragDrop::kReportMessage:
      dragDrop_.ReportErrors();
      return 0;
    case WM_CLOSE:
      // A run is asked to stop first; the core closes the window once it has.
      if (core_ && !core_->FormCloseQuery()) return 0;
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      Dispatch([this] { core_->FormClose(); });  // while the views still exist
      dragDrop_.Revoke();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(handle, message, wParam, lParam);
}

void TForm1::NoteNormalBounds() {
  if (IsZoomed(hwnd_) || IsIconic(hwnd_)) return;
  GetWindowRect(hwnd_, &normalBounds_);
}

void TForm1::OnCommand(int id, int code) {
  switch (id) {
    case IDC_BTN1:
      if (code == BN_CLICKED) Dispatch([this] { core_->btn1Click(); });
      break;
    case IDC_EDT1:
      if (code == EN_CHANGE) Dispatch([this] { core_->edt1Change(); });
      break;
    case IDC_CBB1:
      if (code == CBN_SELCHANGE) {
        cbb1.ShowSelectedText();
        Dispatch([this] { core_->cbb1Change(); });
      } else if (code == CBN_EDITCHANGE) {
        Dispatch([this] { core_->cbb1Change(); });
      }
      break;
    case IDC_CHK1:
      if (code == BN_CLICKED) Dispatch([this] { core_->chk1Click(); });
      break;
    case IDC_EDT2:
      if (code == EN_CHANGE) Dispatch([this] { core_->edt2Change(); });
      break;
    case IDM_EXECUTEORDER1:
      // Also when the command comes from elsewhere than the menu: a greyed
      // entry does nothing.
      if (IsEnabled(window::Control::Executeorder1))
        Dispatch([this] { core_->Executeorder1Click(); });
      break;
    case IDM_PREVIEWORDER1:
      if (IsEnabled(window::Control::Previeworder1))
        Dispatch([this] { core_->Previeworder1Click(); });
      break;
    case IDM_UNDOLASTORDER1:
      if (IsEnabled(window::Control::Undolastorder1))
        Dispatch([this] { core_->Undolastorder1Click(); });
      break;
    case IDM_KEEPAJOURNAL1:
      Dispatch([this] { core_->Keepajournal1Click(); });
      break;
    case IDM_SAVESETTINGS1:
      Dispatch([this] { core_->SaveSettings1Click(); });
      break;
    case IDM_LOADSETTINGS1:
      Dispatch([this] { core_->LoadSettings1Click(); });
      break;
    case IDM_EXIT1:
      Dispatch([this] { core_->Exit1Click(); });
      break;
    case IDM_ADDTOFOLDERCONTEXTMENU1:
      Dispatch([this] { core_->Addtofoldercontextmenu1Click(); });
      break;
    case IDM_ABOUT1:
      Dispatch([this] { core_->About1Click(); });
      break;
    default:
      break;
  }
}

LRESULT TForm1::OnNotify(NMHDR* header) {
  if (header->hwndFrom == tv1.hwnd()) return tv1.OnNotify(header);
  if (header->hwndFrom == lv1.hwnd()) return lv1.OnNotify(header);
  return 0;
}

void TForm1::OnFolderSelected() {
  const ShellNode* folder = tv1.Selected();
  if (folder == nullptr) return;
  lv1.ShowFolder(folder->pidl.get(), folder->path);
  ++selections_;
  const std::wstring path = folder->path;
  Dispatch([this, &path] { core_->tv1FolderSelected(path); });
}

void TForm1::OpenFolder(PCIDLIST_ABSOLUTE folder) {
  const std::wstring path = PathOfPidl(folder);
  if (path.empty()) {
    tv1.SelectPidl(folder);  // This PC, Network: the tree finds them without a path
  } else {
    Dispatch([this, &path] { core_->lv1FolderOpened(path); });
  }
}

void TForm1::OnTreeMenu(HTREEITEM node, POINT at) {
  const ShellNode* folder = tv1.NodeOf(node);
  std::function<void()> rename;
  if (tv1.Renamable(node)) rename = [this, node] { tv1.EditName(node); };
  if (folder == nullptr || !ShowShellMenu(hwnd_, MenuView::Tree, {folder->pidl.get()}, at, rename))
    return;
  // The command may have renamed, moved or deleted the folder.
  const HTREEITEM parent = TreeView_GetParent(tv1.hwnd(), node);
  tv1.Reread(parent != nullptr ? parent : node);
  lv1.Refresh();
}

void TForm1::OnListMenu(POINT at) {
  const std::vector<Pidl> items = lv1.SelectedItems();
  std::vector<PCIDLIST_ABSOLUTE> chosen;
  chosen.reserve(items.size());
  for (const Pidl& item : items) chosen.push_back(item.get());
  std::function<void()> rename;
  if (lv1.CanRename()) rename = [this] { lv1.EditName(); };
  if (!ShowShellMenu(hwnd_, MenuView::List, chosen, at, rename)) return;
  lv1.Refresh();
  tv1.Reread(tv1.SelectedItem());
}

void TForm1::OnItemsMoved(HTREEITEM changed) {
  lv1.Refresh();
  // Folders may have left the shown folder, or arrived in it.
  if (changed != nullptr) tv1.Reread(changed);
  tv1.Reread(tv1.SelectedItem());
}

}  // namespace qarn::win32
