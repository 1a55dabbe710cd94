// The preview window: what a run would do with each file, in an owner-data
// list view (the list asks for the texts of the rows in sight only, so a
// folder of 100,000 files opens at once), the counts in a line above it, and
// a Close button; Esc closes it too. Modal over the window that opens it.
#pragma once

#include "preview_rows.h"
#include "win32_ui.h"
#include "window_basics.h"

namespace qarn::win32 {

/// Shows `preview` and returns when the user closes the window.
void ShowPreviewWindow(HWND owner, const window::PreviewRows& preview, HFONT font, Dpi dpi);

}  // namespace qarn::win32
