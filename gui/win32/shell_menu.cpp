#include "shell_menu.h"

#include <memory>
#include <type_traits>

namespace qarn::win32 {
namespace {

struct MenuDestroyer {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

constexpr UINT kFirstCommand = 1;

}  // namespace

bool ShowShellMenu(HWND owner, const std::vector<PCIDLIST_ABSOLUTE>& items, POINT screen) {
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
  const MenuHandle popup(CreatePopupMenu());
  if (!popup || FAILED(menu->QueryContextMenu(popup.get(), 0, kFirstCommand, 0x7FFF, CMF_NORMAL))) {
    return false;
  }
  const UINT command = static_cast<UINT>(TrackPopupMenuEx(
      popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, owner, nullptr));
  if (command < kFirstCommand) return false;
  CMINVOKECOMMANDINFOEX invoke{};
  invoke.cbSize = sizeof invoke;
  invoke.fMask = CMIC_MASK_UNICODE | CMIC_MASK_PTINVOKE;
  invoke.hwnd = owner;
  invoke.lpVerb = MAKEINTRESOURCEA(command - kFirstCommand);
  invoke.lpVerbW = MAKEINTRESOURCEW(command - kFirstCommand);
  invoke.nShow = SW_SHOWNORMAL;
  invoke.ptInvoke = screen;
  return SUCCEEDED(menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&invoke)));
}

}  // namespace qarn::win32
