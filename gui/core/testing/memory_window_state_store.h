// What the window remembers, kept in memory for the core's tests.
#pragma once

#include "window_state.h"

namespace qarn::window::testing {

class MemoryWindowStateStore final : public WindowStateStore {
 public:
  WindowState Load() override { return state; }
  void Save(const WindowState& saved) override {
    state = saved;
    ++saves;
  }

  WindowState state;
  int saves = 0;
};

}  // namespace qarn::window::testing
