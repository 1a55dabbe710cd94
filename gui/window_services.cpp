#include "window_services.h"

namespace qarn::gui {

WindowServices SystemServices() {
  return {SystemFileSystem(), SystemClock(), [] { return LoadDateSettings(); }};
}

}  // namespace qarn::gui
