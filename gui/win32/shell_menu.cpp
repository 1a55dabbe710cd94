#include "shell_menu.h"

#include <memory>
#include <string>
#include <type_traits>

#include "test_answers.h"

namespace qarn::win32 {
namespace {

struct MenuDestroyer {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

constexpr UINT kFirstCommand = 1;
constexpr UINT_PTR kForwardingId = 0x5153;

/// The menu's richer interfaces, which take the owner's menu messages.
struct MenuHandlers {
  ComPtr<IContextMenu2> menu2;
  ComPtr<IContextMenu3> menu3;

  /// Whether the shell's menu handled the message; `result` is then the
  /// owner's answer.
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) const {
    if (menu3) return SUCCEEDED(menu3->HandleMenuMsg2(message, wParam, lParam, &result));
    // IContextMenu2 knows no WM_MENUCHAR, and returns no result.
    if (!menu2 || message == WM_MENUCHAR) return false;
    result = message == WM_INITMENUPOPUP ? 0 : TRUE;
    return SUCCEEDED(menu2->HandleMenuMsg(message, wParam, lParam));
  }
};

/// For the test's log: the entries of a popup as it opens, and whether the
/// shell's menu took the message.
void RecordPopup(HMENU popup, bool handled) {
  TestAnswers* const answers = TestAnswers::Get();
  if (answers == nullptr) return;
  std::wstring entries;
  const int count = GetMenuItemCount(popup);
  for (int index = 0; index < count; ++index) {
    wchar_t text[256] = L"";
    if (GetMenuStringW(popup, static_cast<UINT>(index), text, 256, MF_BYPOSITION) <= 0) continue;
    if (!entries.empty()) entries += L'|';
    entries += text;
  }
  answers->Record(L"Context menu", entries, handled ? L"handled" : L"not handled");
}

// The owner's window procedure while the menu is up.
LRESULT CALLBACK ForwardMenuMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR data) {
  const auto* handlers = reinterpret_cast<const MenuHandlers*>(data);
  switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      if (wParam != 0) break;  // a control's, not a menu's
      [[fallthrough]];
    case WM_MENUCHAR:
    case WM_INITMENUPOPUP: {
      LRESULT result = 0;
      const bool handled = handlers->Handle(message, wParam, lParam, result);
      if (message == WM_INITMENUPOPUP) RecordPopup(reinterpret_cast<HMENU>(wParam), handled);
      if (handled) return result;
      break;
    }
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

/// The owner's menu messages go to the shell's menu for as long as this
/// lives.
class MenuForwarding {
 public:
  MenuForwarding(HWND owner, const MenuHandlers& handlers) : owner_(owner) {
    SetWindowSubclass(owner_, ForwardMenuMessages, kForwardingId,
                      reinterpret_cast<DWORD_PTR>(&handlers));
  }
  ~MenuForwarding() { RemoveWindowSubclass(owner_, ForwardMenuMessages, kForwardingId); }
  MenuForwarding(const MenuForwarding&) = delete;
  MenuForwarding& operator=(const MenuForwarding&) = delete;

 private:
  HWND owner_;
};

std::wstring VerbOf(IContextMenu* menu, UINT offset) {
  wchar_t verb[64] = L"";
  if (FAILED(
          menu->GetCommandString(offset, GCS_VERBW, nullptr, reinterpret_cast<char*>(verb), 64))) {
    return {};
  }
  return verb;
}

}  // namespace

bool ShowShellMenu(HWND owner, MenuView view, const std::vector<PCIDLIST_ABSOLUTE>& items,
                   POINT screen, const std::function<void()>& rename) {
  if (items.empty()) return false;
  // The items' folder, and each item as its child.
  ComPtr<IShellFolder> parent;
  std::vector<PCUITEMID_CHILD> children;
  for (PCIDLIST_ABSOLUTE item : items) {
    PCUITEMID_CHILD child = nullptr;
    if (parent) {
      children.push_back(ILFindLastID(item));
      continue;
    }
    if (FAILED(SHBindToParent(item, IID_IShellFolder, parent.PutVoid(), &child))) return false;
    children.push_back(child);
  }
  ComPtr<IContextMenu> menu;
  if (FAILED(parent->GetUIObjectOf(owner, static_cast<UINT>(children.size()), children.data(),
                                   IID_IContextMenu, nullptr, menu.PutVoid()))) {
    return false;
  }
  MenuHandlers handlers;
  if (FAILED(menu->QueryInterface(IID_IContextMenu3, handlers.menu3.PutVoid()))) {
    menu->QueryInterface(IID_IContextMenu2, handlers.menu2.PutVoid());
  }
  // As Explorer asks: its tree pane's items explored, and Rename where the
  // view can edit names. wine leaves Rename out when CMF_EXPLORE comes with
  // CMF_CANRENAME, so the list asks for Rename alone.
  UINT flags = CMF_NORMAL;
  if (view == MenuView::Tree) flags |= CMF_EXPLORE;
  if (rename) flags |= CMF_CANRENAME;
  const MenuHandle popup(CreatePopupMenu());
  if (!popup || FAILED(menu->QueryContextMenu(popup.get(), 0, kFirstCommand, 0x7FFF, flags))) {
    return false;
  }
  UINT command = 0;
  {
    const MenuForwarding forwarding(owner, handlers);
    command = static_cast<UINT>(TrackPopupMenuEx(popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                 screen.x, screen.y, owner, nullptr));
  }
  if (command < kFirstCommand) return false;
  const UINT offset = command - kFirstCommand;
  // The shell renames through Explorer's own view, which this window is not.
  if (rename && lstrcmpiW(VerbOf(menu.get(), offset).c_str(), L"rename") == 0) {
    rename();
    return false;
  }
  CMINVOKECOMMANDINFOEX invoke{};
  invoke.cbSize = sizeof invoke;
  invoke.fMask = CMIC_MASK_UNICODE | CMIC_MASK_PTINVOKE;
  invoke.hwnd = owner;
  invoke.lpVerb = MAKEINTRESOURCEA(offset);
  invoke.lpVerbW = MAKEINTRESOURCEW(offset);
  invoke.nShow = SW_SHOWNORMAL;
  invoke.ptInvoke = screen;
  return SUCCEEDED(menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&invoke)));
}

POINT KeyboardMenuPoint(HWND control, const RECT& item) {
  POINT point{item.left, item.bottom};
  if (IsRectEmpty(&item)) point = {0, 0};
  ClientToScreen(control, &point);
  return point;
}

}  // namespace qarn::win32
