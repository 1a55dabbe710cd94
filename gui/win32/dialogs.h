// The window's message boxes and the settings files' dialogs: modal,
// centred on the screen, each kind with its fixed title, icon and buttons.
// A test answers them through TestAnswers instead of a person.
#pragma once

#include <optional>
#include <string>

#include "win32_ui.h"
#include "window_view.h"

namespace qarn::win32 {

window::Answer ShowMessageBox(HWND owner, window::BoxKind kind, const std::wstring& text,
                              const std::wstring& details);

/// The standard error box: the application's title "Quarrin", an error
/// icon and OK.
void ShowStandardErrorBox(HWND owner, const std::wstring& text, const std::wstring& details);

/// dlgSave1 or dlgOpen1 for a settings file (*.ini), proposing `proposed`,
/// which becomes the chosen file; nothing when cancelled.
std::optional<std::wstring> AskSettingsFile(HWND owner, window::FileDialogKind kind,
                                            std::wstring& proposed);

}  // namespace qarn::win32
