// What the window works with besides its controls, handed in so that tests
// can put their own clock and date settings in place.
#pragma once

#include <functional>

#include "date_settings.h"
#include "file_system.h"

namespace qarn::gui {

struct WindowServices {
  FileSystem& fileSystem;
  Clock& clock;
  /// Reads the user's regional date settings; called at start and whenever
  /// the system announces that they changed.
  std::function<DateSettings()> loadDateSettings;
  /// The least time between two repaints of the window during a run.
  int repaintIntervalMs = 50;
};

/// The real file system, clock and regional settings.
WindowServices SystemServices();

}  // namespace qarn::gui
