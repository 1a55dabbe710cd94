// The shell's own context menu for items of a folder (Open, Cut, Copy,
// Delete, Properties, ...), as Explorer shows it on a right click in its
// tree and list. Submenus that the shell fills while they open ("Send to",
// "Open with") are shown as the shell first gives them.
#pragma once

#include <vector>

#include "shell_holders.h"

namespace qarn::win32 {

/// Shows the menu for `items` (absolute, all in one folder) at a point of
/// the screen and carries out the command chosen; true when one was.
bool ShowShellMenu(HWND owner, const std::vector<PCIDLIST_ABSOLUTE>& items, POINT screen);

}  // namespace qarn::win32
