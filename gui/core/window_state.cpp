/*
 * Decides which parts of a kept window layout can still be used. RestoredBounds measures the kept
 * rectangle against the work areas through OverlapArea and fits it onto the best one, while
 * RestoredColumnWidths takes the kept widths whole or not at all. Neither touches the screen or a
 * store: unusable input gives an empty result.
 */
#include "window_state.h"

#include <algorithm>

namespace qarn::window {
namespace {

long long OverlapArea(const ScreenRect& a, const ScreenRect& b) {
  const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  // Both signs are tested, since two negative sides would multiply to a positive area.
  return width > 0 && height > 0 ? width * height : 0;
}

// A column narrower than this shows nothing, one wider than this was never
// dragged by hand: such a value was written by something else.
constexpr int kNarrowestColumn = 8;
constexpr int kWidestColumn = 4000;

}  // namespace

std::optional<ScreenRect> RestoredBounds(const ScreenRect& saved,
                                         const std::vector<ScreenRect>& workAreas) {
  if (saved.Width() <= 0 || saved.Height() <= 0) return std::nullopt;
  const ScreenRect* best = nullptr;
  long long bestArea = 0;
  for (const ScreenRect& area : workAreas) {
    const long long overlap = OverlapArea(saved, area);
    // Strictly greater, so a mere shared edge does not count and a tie keeps the earlier monitor.
    if (overlap > bestArea) {
      bestArea = overlap;
      best = &area;
    }
  }
  if (best == nullptr) return std::nullopt;
  // Shrinking first keeps each clamp's upper bound from falling below its lower one.
  const int width = std::min(saved.Width(), best->Width());
  const int height = std::min(saved.Height(), best->Height());
  const int left = std::clamp(saved.left, best->left, best->right - width);
  const int top = std::clamp(saved.top, best->top, best->bottom - height);
  return ScreenRect{left, top, left + width, top + height};
}

std::vector<int> RestoredColumnWidths(const std::vector<int>& saved, std::size_t columns) {
  const bool fits = saved.size() == columns && std::all_of(saved.begin(), saved.end(), [](int w) {
                      return w >= kNarrowestColumn && w <= kWidestColumn;
                    });
  return fits ? saved : std::vector<int>();
}

}  // namespace qarn::window
