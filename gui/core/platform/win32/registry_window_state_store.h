// What the window remembers on Windows: values of the user's own key
// HKEY_CURRENT_USER\Software\Quarrin\QarnG, where Windows programs keep
// such things, apart from the settings files the user saves.
#pragma once

#include <string>

#include "window_state.h"

namespace qarn::gui {

class RegistryWindowStateStore final : public window::WindowStateStore {
 public:
  /// The key below HKEY_CURRENT_USER; tests pass a scratch key.
  explicit RegistryWindowStateStore(std::wstring key = L"Software\\Quarrin\\QarnG");

  /// A value that is missing or not of its type is as if never kept; the
  /// place only with all its four sides.
  window::WindowState Load() override;
  void Save(const window::WindowState& state) override;

 private:
  std::wstring key_;
};

}  // namespace qarn::gui
