// A message box with details: the box's icon and text above the details (the
// files that did not move, an undo's unread lines) in a scrolling, read-only
// field, and the kind's buttons. MessageBoxW would append the details to its
// text and grow past the screen with them, its buttons out of reach.
#pragma once

#include <string>

#include "win32_ui.h"

namespace qarn::win32 {

/// Shows the box, modal to `owner`, and returns the button's id (IDOK,
/// IDYES, IDNO) as MessageBoxW does. `flags` are MessageBoxW's (MB_OK or
/// MB_YESNO, and an MB_ICON* value); the texts break lines with "\r\n".
int ShowDetailsBox(HWND owner, const wchar_t* title, const std::wstring& text,
                   const std::wstring& details, UINT flags);

}  // namespace qarn::win32
