// QarnG.exe: the window on Windows. Builds the core's services, creates the
// one window and handles its messages until it closes.
#include <memory>

#include "frmMain.h"
#include "registry_window_state_store.h"
#include "shell_holders.h"
#include "split_command_line.h"
#include "test_answers.h"
#include "win32_ui.h"
#include "win_arguments.h"
#include "window_core.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // The shell's folders and icons are COM objects; drag and drop needs OLE.
  const qarn::win32::OleApartment ole;
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES;
  InitCommonControlsEx(&controls);

  qarn::window::CoreServices services = qarn::window::SystemServices();
  // Split as Explorer's "%L" in quotes needs it: a backslash never escapes
  // a quote, so "C:\" stays the drive root.
  services.arguments = qarn::WithoutEmpty(qarn::ArgumentsOf(GetCommandLineW()));
  services.edition = L"Windows edition: Win32 and Common Controls";
  services.windowState =
      std::make_shared<qarn::gui::RegistryWindowStateStore>(qarn::win32::WindowStateKey());

  qarn::win32::TForm1 Form1;
  if (!Form1.Create(instance, std::move(services), showCommand)) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (Form1.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
