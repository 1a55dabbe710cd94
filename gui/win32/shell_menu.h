// The shell's own context menu for items of a folder (Open, Cut, Copy,
// Delete, Rename, Properties, ...), as Explorer shows it on a right click in
// its tree and list. The submenus that the shell fills and draws while they
// open ("Send to", "Open with", "New") get the menu messages they need.
#pragma once

#include <functional>
#include <vector>

#include "shell_holders.h"

namespace qarn::win32 {

/// Which of the window's views the menu is for.
enum class MenuView { Tree, List };

/// Shows the menu for `items` (absolute, all in one folder) at a point of
/// the screen and carries out the command chosen; true when one was. With
/// `rename`, the menu offers Rename and calls it for that command (the view
/// edits the name in place, as Explorer does); without, Rename is left out.
bool ShowShellMenu(HWND owner, MenuView view, const std::vector<PCIDLIST_ABSOLUTE>& items,
                   POINT screen, const std::function<void()>& rename);

/// Where a menu asked for by the keyboard (Shift+F10, the menu key) opens:
/// `item`, a rectangle of `control`'s client area, or its top left corner
/// when the rectangle is empty.
POINT KeyboardMenuPoint(HWND control, const RECT& item);

}  // namespace qarn::win32
