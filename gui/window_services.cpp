/*
 * Fills the window's services from the running system; the repaint interval and the arguments keep
 * their defaults.
 */
#include "window_services.h"

#include "native.h"

namespace qarn::gui {

WindowServices SystemServices() {
  WindowServices services{SystemFileSystem(), SystemClock(), [] { return LoadDateSettings(); }};
  services.contextMenu = SystemContextMenuStore();
  services.programPath = CurrentProgramPath();
  return services;
}

}  // namespace qarn::gui
