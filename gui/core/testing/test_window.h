// The window's core on a fake view, an in-memory folder, a fixed clock and a
// context-menu store in memory: what the tests of gui/core start from.
#pragma once

#include <memory>
#include <vector>

#include "context_menu.h"
#include "fake_file_system.h"
#include "fake_watch_locks.h"
#include "fake_window_view.h"
#include "memory_journal_store.h"
#include "memory_window_state_store.h"
#include "window_core.h"

namespace qarn::window::testing {

/// The folder the in-memory file system holds: "/work" on Linux, "\work" on
/// Windows.
inline Text WorkFolder() { return Text(1, kSeparator) + QARN_T("work"); }

/// A path below the work folder.
inline Text InWork(const Text& relative) { return WorkFolder() + kSeparator + relative; }

struct TestWindow {
  FakeFileSystem fs{WorkFolder()};
  FakeClock clock;
  std::shared_ptr<gui::MemoryContextMenuStore> store =
      std::make_shared<gui::MemoryContextMenuStore>();
  FakeWindowView view;
  MemoryJournalStore journals;
  FakeWatchLocks watchLocks;
  std::vector<Text> arguments;
  /// What the window remembers between starts; none unless a test sets one.
  std::shared_ptr<MemoryWindowStateStore> windowState;
  Text program = QARN_T("qarng");
  int dateSettingsLoads = 0;
  std::unique_ptr<WindowCore> core;

  TestWindow() {
    clock.now = {1718452800, 0};  // 2024-06-15 12:00:00 UTC
    view.folders.insert(WorkFolder());
  }

  /// Makes the core and runs FormCreate, as a window does when it is made.
  WindowCore& Start() {
    CoreServices services{fs, clock, [this] {
                            ++dateSettingsLoads;
                            return DateSettings{};
                          }};
    services.contextMenu = store;
    services.programPath = program;
    services.arguments = arguments;
    services.currentFolder = WorkFolder();
    services.journals = &journals;
    services.watchLocks = &watchLocks;
    // Every line repaints, so that a test sees the window in every state
    // a run passes through.
    services.repaintIntervalMs = 0;
    services.edition = QARN_T("Test edition");
    services.windowState = windowState;
    core = std::make_unique<WindowCore>(view, std::move(services));
    view.core = core.get();
    core->FormCreate();
    return *core;
  }

  /// Started, with the work folder selected and a sort type chosen.
  WindowCore& StartOnWork(int sortItem) {
    Start();
    view.Click(WorkFolder());
    if (sortItem >= 0) view.Choose(sortItem);
    return *core;
  }

  void AddFile(const Text& name) {
    fs.Add(name, {FakeFileSystem::Kind::File, clock.now, clock.now, name});
  }
};

}  // namespace qarn::window::testing
