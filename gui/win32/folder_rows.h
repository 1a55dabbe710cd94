// What only Win32 has of the folder list's rows: the items of a folder that
// has no path (the desktop's namespace, This PC), read through the shell with
// their PIDLs, and the texts of the Size and Date Modified columns in the
// user's formats. The rows of a folder of the file system are the core's
// (gui/core/folder_browser.h).
#pragma once

#include <string>
#include <vector>

#include "folder_browser.h"
#include "shell_holders.h"

namespace qarn::win32 {

/// An item of a folder read through the shell.
struct ShellRow {
  gui::BrowserRow row;
  bool detailed = true;  // size and time known (an item of a virtual folder may have none)
  Pidl child;
};

/// The items of a shell folder: its folders and the files whose own names
/// match `mask`. Called on the window's thread: such folders hold a few
/// items (drives, special folders).
std::vector<ShellRow> ReadShellFolder(PCIDLIST_ABSOLUTE folder, const std::wstring& mask);

/// The texts of the Size and Date Modified columns; empty for a folder, and
/// where `detailed` is false.
std::wstring SizeText(const gui::BrowserRow& row, bool detailed);
std::wstring ModifiedText(const gui::BrowserRow& row, bool detailed);

}  // namespace qarn::win32
