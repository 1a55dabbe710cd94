/*
 * Checks the store against the real registry: a saved state must come back equal, and values
 * written straight to the key must be dropped when incomplete or malformed. A ScratchKey deletes
 * its key tree before and after use, and its setters bypass the store, so Load can meet values
 * that Save didn't write.
 */
#include "registry_window_state_store.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace qarn::gui {
namespace {

/// A key of its own below HKEY_CURRENT_USER, removed at the end.
class ScratchKey {
 public:
  // The process id keeps test processes running side by side off each other's key; the deletion
  // clears what an earlier process with the same id may have left.
  ScratchKey() : path_(L"Software\\Quarrin\\QarnG-test-" + std::to_wstring(GetCurrentProcessId())) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }
  ~ScratchKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()); }
  // A copy's destructor would delete the key while the original still uses it.
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;
  const std::wstring& path() const { return path_; }
  void SetNumber(const wchar_t* name, DWORD value) const {
    RegSetKeyValueW(HKEY_CURRENT_USER, path_.c_str(), name, REG_DWORD, &value, sizeof value);
  }
  void SetText(const wchar_t* name, const std::wstring& text) const {
    RegSetKeyValueW(HKEY_CURRENT_USER, path_.c_str(), name, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

 private:
  std::wstring path_;
};

TEST(RegistryWindowState, KeepsThePlaceTheFolderAndTheColumnsForTheNextStart) {
  const ScratchKey key;
  RegistryWindowStateStore store(key.path());
  EXPECT_EQ(store.Load(), window::WindowState{});  // nothing kept yet

  window::WindowState state;
  state.placement = window::WindowPlacement{{-1200, 40, -300, 700}, true};  // a monitor at the left
  state.lastFolder = L"C:\\Users\\\u00C5sa\\Downloads \U0001F600";
  state.columnWidths = {250, 60, 140, 130};
  store.Save(state);
  // A second store reads the state back, so it has to come from the registry and not from the
  // first object.
  EXPECT_EQ(RegistryWindowStateStore(key.path()).Load(), state);
}

TEST(RegistryWindowState, AValueWrittenBySomethingElseCountsAsNeverKept) {
  struct Case {
    const char* what;
    const wchar_t* widths;
    bool allSides;
    std::vector<int> columns;
    bool placement;
  };
  const Case cases[] = {
      {"whole", L"200,70", true, {200, 70}, true},
      {"a side missing", L"200,70", false, {200, 70}, false},
      {"widths that are no numbers", L"200,wide", true, {}, true},
      {"a width left out", L"200,,70", true, {}, true},
  };
  for (const Case& c : cases) {
    // A fresh key for each case: otherwise the WindowBottom of the first case would complete the
    // sides of the second.
    const ScratchKey key;
    key.SetNumber(L"WindowLeft", 10);
    key.SetNumber(L"WindowTop", 20);
    key.SetNumber(L"WindowRight", 810);
    if (c.allSides) key.SetNumber(L"WindowBottom", 620);
    key.SetText(L"ColumnWidths", c.widths);
    const window::WindowState state = RegistryWindowStateStore(key.path()).Load();
    EXPECT_EQ(state.columnWidths, c.columns) << c.what;
    EXPECT_EQ(state.placement.has_value(), c.placement) << c.what;
    if (state.placement) {
      EXPECT_EQ(state.placement->bounds, (window::ScreenRect{10, 20, 810, 620})) << c.what;
    }
  }
}

}  // namespace
}  // namespace qarn::gui
