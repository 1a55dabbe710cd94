// What the window works with besides its controls, handed in so that tests
// can put their own clock, date settings, context-menu store and command
// line in place.
#pragma once

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

#include "context_menu.h"
#include "date_settings.h"
#include "file_system.h"
#include "text.h"

namespace qarn::gui {

struct WindowServices {
  FileSystem& fileSystem;
  Clock& clock;
  /// Reads the user's regional date settings; called at start and whenever
  /// the system announces that they changed.
  std::function<DateSettings()> loadDateSettings;
  /// The least time between two repaints of the window during a run.
  int repaintIntervalMs = 50;
  /// Where the folder context-menu entry lives; the platform's own store
  /// when none is given.
  std::shared_ptr<ContextMenuStore> contextMenu = nullptr;
  /// The program the entry starts; the running program file when empty.
  Text programPath = {};
  /// The command-line arguments after the program's name, as exact bytes,
  /// with Qt's own options already taken out. The first names the folder to
  /// open on.
  QList<QByteArray> arguments = {};
};

/// The real file system, clock, regional settings and context-menu store,
/// and the running program; no arguments.
WindowServices SystemServices();

}  // namespace qarn::gui
