// What the window remembers from one start to the next: the rules that bring
// a kept place back onto the monitors attached now, and the core keeping and
// restoring the place, the columns and the last folder through a fake view.
#include "window_state.h"

#include <gtest/gtest.h>

#include "test_window.h"
#include "window_texts.h"

namespace qarn::window {
namespace {

using testing::InWork;
using testing::MemoryWindowStateStore;
using testing::TestWindow;
using testing::WorkFolder;

TEST(WindowState, AKeptPlaceComesBackWhollyOnTheMonitorThatShowsMostOfIt) {
  const ScreenRect primary{0, 0, 1920, 1040};
  const ScreenRect right{1920, 0, 3200, 1000};  // a smaller monitor beside it
  struct Case {
    const char* what;
    ScreenRect saved;
    std::vector<ScreenRect> areas;
    std::optional<ScreenRect> restored;
  };
  // The row across both monitors: 120 of its 800 pixels of width lie on the first and 680 on the
  // second, so with a height of 500 the areas are 60000 and 340000. The second wins, and left is
  // clamped from 1800 to 1920 with the size unchanged. The oversized row is 2510 by 1510 and
  // shrinks to the whole work area.
  const std::vector<Case> cases = {
      {"where it was", {100, 80, 900, 600}, {primary}, ScreenRect{100, 80, 900, 600}},
      {"partly off the left edge", {-300, 80, 500, 600}, {primary}, ScreenRect{0, 80, 800, 600}},
      {"below the task bar", {100, 900, 900, 1420}, {primary}, ScreenRect{100, 520, 900, 1040}},
      {"larger than the monitor", {-10, -10, 2500, 1500}, {primary}, primary},
      {"on the second monitor",
       {2000, 100, 2800, 600},
       {primary, right},
       ScreenRect{2000, 100, 2800, 600}},
      {"across both, mostly on the second",
       {1800, 100, 2600, 600},
       {primary, right},
       ScreenRect{1920, 100, 2720, 600}},
      {"on a monitor unplugged since", {2000, 100, 2800, 600}, {primary}, std::nullopt},
      {"no monitor at all", {100, 80, 900, 600}, {}, std::nullopt},
      {"no rectangle", {100, 80, 100, 600}, {primary}, std::nullopt},
      {"turned inside out", {900, 600, 100, 80}, {primary}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RestoredBounds(c.saved, c.areas), c.restored) << c.what;
  }
}

TEST(WindowState, ColumnWidthsComeBackOnlyOnePerColumnAndOfAWidthOneCouldDrag) {
  struct Case {
    const char* what;
    std::vector<int> saved;
    std::vector<int> restored;
  };
  // The rows with three and five widths fail on the count, as does the empty one. The last two
  // have the right count but hold one value outside 8 to 4000, which discards the good widths
  // beside it too.
  const std::vector<Case> cases = {
      {"as kept", {250, 60, 140, 130}, {250, 60, 140, 130}},
      {"none kept", {}, {}},
      {"a column fewer", {250, 60, 140}, {}},
      {"a column more", {250, 60, 140, 130, 90}, {}},
      {"a column dragged shut", {250, 0, 140, 130}, {}},
      {"a width no hand dragged", {250, 60, 140, 100000}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RestoredColumnWidths(c.saved, 4), c.restored) << c.what;
}

/// A window that remembers, with the folders "sub" and "gone" of which only
/// "sub" still exists.
struct RememberingWindow : TestWindow {
  // The view is given both folders but the file system just "sub", so a test can tell whether the
  // core asks the file system or trusts the view. The store is set here, before Start, which lets
  // a test fill its state in between.
  RememberingWindow() {
    windowState = std::make_shared<MemoryWindowStateStore>();
    fs.Add(QARN_T("sub"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
    view.folders.insert(InWork(QARN_T("sub")));
    view.folders.insert(InWork(QARN_T("gone")));
  }
};

TEST(WindowState, TheWindowStartsWhereItWasClosedWithItsColumns) {
  RememberingWindow w;
  // The kept place is 900 wide and begins 200 pixels left of the screen, so it must come back with
  // left at 0 and right at 900. The maximised flag has to survive that move.
  w.windowState->state.placement = WindowPlacement{{-200, 100, 700, 700}, true};
  w.windowState->state.columnWidths = {300, 80, 100, 150};
  w.Start();
  EXPECT_EQ(w.view.placements,
            (std::vector<WindowPlacement>{{{0, 100, 900, 700}, true}}));  // back on the screen
  EXPECT_EQ(w.view.columnWidths, (std::vector<int>{300, 80, 100, 150}));

  // Moved, a column dragged, and closed.
  w.view.placement = WindowPlacement{{50, 60, 850, 560}, false};
  w.view.columnWidths = {260, 80, 100, 150};
  // Closing has to read the view again: the place and widths set just above differ from those
  // restored at the start, so writing back the loaded state would fail the checks below.
  w.core->FormClose();
  EXPECT_EQ(w.windowState->state.placement, (WindowPlacement{{50, 60, 850, 560}, false}));
  EXPECT_EQ(w.windowState->state.columnWidths, (std::vector<int>{260, 80, 100, 150}));
}

TEST(WindowState, ANewWindowKeepsTheViewsOwnPlaceAndColumns) {
  RememberingWindow w;
  // Two widths cannot fit a list of four columns, so the view's own four must still stand after
  // Start. With no placement kept, the view must not be given one either.
  w.windowState->state.columnWidths = {1, 2};  // not the list's
  w.Start();
  EXPECT_TRUE(w.view.placements.empty());
  EXPECT_EQ(w.view.columnWidths, (std::vector<int>{200, 70, 120, 125}));
}

TEST(WindowState, WithoutAnArgumentTheLastFolderOpensWhileItIsThere) {
  struct Case {
    const char* what;
    Text last;
    std::vector<Text> arguments;
    Text selected;  // empty: nothing selected
  };
  const std::vector<Case> cases = {
      {"the last folder", InWork(QARN_T("sub")), {}, InWork(QARN_T("sub"))},
      {"none kept", {}, {}, {}},
      {"gone since", InWork(QARN_T("gone")), {}, {}},
      {"an argument comes first", InWork(QARN_T("sub")), {WorkFolder()}, WorkFolder()},
  };
  for (const Case& c : cases) {
    // A fresh window for each row, so that no selection or box carries over from the row before.
    RememberingWindow w;
    w.windowState->state.lastFolder = c.last;
    w.arguments = c.arguments;
    w.Start();
    // No selection and an empty one both read as an empty text here, which is what the table's
    // empty last column expects.
    EXPECT_EQ(w.view.selectedFolder.value_or(Text()), c.selected) << c.what;
    EXPECT_TRUE(w.view.boxes.empty()) << c.what;  // a folder gone is no error
  }
}

TEST(WindowState, TheLastFolderKeptIsTheLastOneOfTheFileSystemChosen) {
  RememberingWindow w;
  // Starts from a different folder than the one expected at the end, so a core that never updated
  // the kept folder would fail.
  w.windowState->state.lastFolder = InWork(QARN_T("sub"));
  w.Start();
  w.view.Click(WorkFolder());
  // An empty path must not replace the folder chosen before it.
  w.view.Click(QARN_T(""));  // This PC: no folder to open next time
  w.core->FormClose();
  EXPECT_EQ(w.windowState->state.lastFolder, WorkFolder());
  // Two clicks and a close add up to one save.
  EXPECT_EQ(w.windowState->saves, 1);
}

TEST(WindowState, NothingIsKeptWithoutAStore) {
  // The plain TestWindow, without the store that RememberingWindow adds: starting, choosing a
  // folder and closing must all get by without one, and without showing a box.
  TestWindow w;
  w.view.placement = WindowPlacement{{50, 60, 850, 560}, false};
  w.Start();
  w.view.Click(WorkFolder());
  w.core->FormClose();
  EXPECT_TRUE(w.view.placements.empty());
  EXPECT_TRUE(w.view.boxes.empty());
}

}  // namespace
}  // namespace qarn::window
