// What the window remembers from one start to the next: its place on the
// screen, the last folder chosen and the widths of the folder list's
// columns. Kept in the user's own settings (the registry on Windows), never
// in the settings files that File > Save Settings writes, and never asked
// of the user.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "text.h"

namespace qarn::window {

/// A rectangle of the virtual screen, in pixels; right and bottom outside.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const ScreenRect&) const = default;
};

/// Where the window stood: its normal (not maximised) place, and whether it
/// was maximised over it.
struct WindowPlacement {
  ScreenRect bounds;
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};

struct WindowState {
  std::optional<WindowPlacement> placement;
  /// The last folder of the file system chosen; empty when none was.
  Text lastFolder;
  /// The folder list's columns, at 96 DPI.
  std::vector<int> columnWidths;
  bool operator==(const WindowState&) const = default;
};

class WindowStateStore {
 public:
  virtual ~WindowStateStore() = default;
  /// What was kept; an empty state when nothing was or it cannot be read.
  virtual WindowState Load() = 0;
  /// Keeps `state`; a failure loses it and nothing else, so it is not told.
  virtual void Save(const WindowState& state) = 0;
};

/// Where a window kept at `saved` goes back to on the monitors whose work
/// areas are given: on the monitor that shows most of it, shrunk to fit and
/// moved wholly onto it. Nothing when no monitor shows any of it (one
/// unplugged since), or `saved` is no rectangle: the window then starts
/// where a new one does.
std::optional<ScreenRect> RestoredBounds(const ScreenRect& saved,
                                         const std::vector<ScreenRect>& workAreas);

/// The column widths to restore to a list of `columns` columns: the kept
/// ones when there is one per column and each is a width a person could
/// have dragged it to, else none.
std::vector<int> RestoredColumnWidths(const std::vector<int>& saved, std::size_t columns);

}  // namespace qarn::window
