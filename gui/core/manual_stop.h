// A stop that a window requests itself, for the folder watch of its list:
// another folder shown, a run of its own begun, the window closed.
#pragma once

#include <memory>

#include "file_system.h"
#include "folder_watch.h"

namespace qarn::gui {

class ManualStop : public StopSource {
 public:
  /// From any thread; the watches it stops wake at once.
  virtual void RequestStop() = 0;
};

/// Nullptr when the system gives none, and `error` says why.
std::unique_ptr<ManualStop> MakeManualStop(OpResult& error);

}  // namespace qarn::gui
