/*
 * Keeps the window's place, last folder and column widths as separate registry values below one
 * key of the current user. Load reads them through ReadNumber and ReadText, which turn a failed
 * query or a value of another type into nothing, so one bad value leaves the rest usable. Save
 * writes the same names in the form Load reads, and skips parts the state lacks, so their earlier
 * values stay. Neither reports a failure: if the key can't be opened, Load gives a default state
 * and Save writes nothing.
 */
#include "registry_window_state_store.h"

#include <windows.h>

#include <optional>

namespace qarn::gui {
namespace {

// The sides of the window's place, as signed numbers in DWORD values: a
// window on a monitor left of the primary one stands at negative places.
constexpr const wchar_t* kSides[] = {L"WindowLeft", L"WindowTop", L"WindowRight", L"WindowBottom"};
constexpr const wchar_t* kMaximized = L"WindowMaximized";
constexpr const wchar_t* kLastFolder = L"LastFolder";
constexpr const wchar_t* kColumnWidths = L"ColumnWidths";  // "200,70,120,125"

std::optional<int> ReadNumber(HKEY key, const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  // A value longer than four bytes fails the query itself; the type test rejects one that fits but
  // isn't a DWORD.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  // Undoes the cast in WriteNumber: the stored 0xFFFFFB50 comes back as -1200.
  return static_cast<int>(value);
}

std::wstring ReadText(HKEY key, const wchar_t* name) {
  DWORD size = 0;
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  // The size is in bytes, and a stored string may lack its closing NUL, so one zero character is
  // added: "C:\" with its NUL takes 8 bytes and gets 5 characters.
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  // Drops the stored NUL and the spare character. The bound keeps the search inside the buffer
  // even if the second query filled it.
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

void WriteNumber(HKEY key, const wchar_t* name, int number) {
  const auto value = static_cast<DWORD>(number);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void WriteText(HKEY key, const wchar_t* name, const std::wstring& text) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// All or nothing: one bad part discards the widths already read, while an empty text gives an
// empty list.
std::vector<int> ParseWidths(const std::wstring& text) {
  std::vector<int> widths;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L',', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring part = text.substr(start, end - start);
    // Six digits at most (999999) keep std::stoi from throwing, and the digit test shuts out the
    // signs and spaces it would accept.
    if (part.empty() || part.size() > 6 ||
        part.find_first_not_of(L"0123456789") != std::wstring::npos) {
      return {};
    }
    widths.push_back(std::stoi(part));
    start = end + 1;
  }
  return widths;
}

}  // namespace

RegistryWindowStateStore::RegistryWindowStateStore(std::wstring key) : key_(std::move(key)) {}

window::WindowState RegistryWindowStateStore::Load() {
  window::WindowState state;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return state;
  }
  int sides[4] = {};
  bool whole = true;
  for (int side = 0; side < 4; ++side) {
    const std::optional<int> value = ReadNumber(key, kSides[side]);
    whole = whole && value.has_value();
    sides[side] = value.value_or(0);
  }
  // Without this test a missing side would pass as 0. A missing maximized flag does no such harm
  // and counts as not maximized.
  if (whole) {
    state.placement = window::WindowPlacement{{sides[0], sides[1], sides[2], sides[3]},
                                              ReadNumber(key, kMaximized).value_or(0) != 0};
  }
  state.lastFolder = ReadText(key, kLastFolder);
  state.columnWidths = ParseWidths(ReadText(key, kColumnWidths));
  RegCloseKey(key);
  return state;
}

void RegistryWindowStateStore::Save(const window::WindowState& state) {
  HKEY key = nullptr;
  // Opens the key or creates it, so the first save needs no setup.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  if (state.placement) {
    const window::ScreenRect& bounds = state.placement->bounds;
    const int sides[4] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    for (int side = 0; side < 4; ++side) WriteNumber(key, kSides[side], sides[side]);
    WriteNumber(key, kMaximized, state.placement->maximized ? 1 : 0);
  }
  if (!state.lastFolder.empty()) WriteText(key, kLastFolder, state.lastFolder);
  if (!state.columnWidths.empty()) {
    std::wstring widths;
    for (const int width : state.columnWidths) {
      widths += (widths.empty() ? L"" : L",") + std::to_wstring(width);
    }
    WriteText(key, kColumnWidths, widths);
  }
  RegCloseKey(key);
}

}  // namespace qarn::gui
