/*
 * Runs the caption, repair and toggle logic against MemoryContextMenuStore. Most tests walk a
 * table of cases: each row sets up a fresh store, makes one call and compares the result with the
 * state left behind, with the row's name printed on failure. The store's counters tell a part that
 * was left alone from one rewritten with the same text.
 */
#include "context_menu.h"

#include <gtest/gtest.h>

namespace qarn::gui {
namespace {

const Text kProgram = QARN_T("C:\\Program Files\\Quarrin\\QarnG.exe");

// Makes a store just large enough to have this index. A part's text depends only on its index and
// the program, so it equals the same part of a larger store.
Text PartFor(std::size_t index, const Text& program) {
  MemoryContextMenuStore store(index + 1);
  std::vector<Text> parts;
  store.PartsFor(program, parts);
  return parts.at(index);
}

TEST(CheckMenuStatus, SetsTheCaptionAndRepairsOnlyAStaleCommand) {
  const Text current = PartFor(0, kProgram);
  // The same path to Windows, but the comparison is by exact character, so it counts as stale.
  const Text otherCase = PartFor(0, QARN_T("c:\\program files\\quarrin\\qarng.exe"));
  const Text oldForm = kProgram + QARN_T(" \"%L\"");  // unquoted, as older copies wrote it
  // `stored` is the command before the check and `after` the one expected once it has run.
  struct Case {
    const char* name;
    bool present;
    std::optional<Text> stored;
    Text caption;
    std::optional<Text> after;
    int writes;
  };
  // An empty command and a missing one differ: Text() is a stored text that does not match and is
  // rewritten, while nullopt is skipped.
  const std::vector<Case> cases = {
      {"absent", false, std::nullopt, AddCaption(), std::nullopt, 0},
      {"current", true, current, RemoveCaption(), current, 0},
      {"other letter case", true, otherCase, RemoveCaption(), current, 1},
      {"old unquoted form", true, oldForm, RemoveCaption(), current, 1},
      {"empty command", true, Text(), RemoveCaption(), current, 1},
      {"command missing", true, std::nullopt, RemoveCaption(), std::nullopt, 0},
  };
  for (const Case& c : cases) {
    MemoryContextMenuStore store;
    store.present = c.present;
    store.parts[0] = c.stored;
    const MenuStatus status = CheckMenuStatus(store, kProgram);
    EXPECT_EQ(status.caption, c.caption) << c.name;
    EXPECT_EQ(status.error, Text()) << c.name;
    EXPECT_EQ(store.parts[0], c.after) << c.name;
    EXPECT_EQ(store.writes, c.writes) << c.name;
  }
}

TEST(CheckMenuStatus, RepairsEachStalePartAndLeavesMissingOnesMissing) {
  MemoryContextMenuStore store(3);
  store.present = true;
  // Stale, missing and current in turn, so exactly one write is due: a second would mean that the
  // missing part was created or the current one rewritten.
  store.parts = {PartFor(0, QARN_T("/old/qarng")), std::nullopt, PartFor(2, kProgram)};
  EXPECT_EQ(CheckMenuStatus(store, kProgram).caption, RemoveCaption());
  EXPECT_EQ(store.parts[0], PartFor(0, kProgram));
  EXPECT_EQ(store.parts[1], std::nullopt);
  EXPECT_EQ(store.writes, 1);
}

TEST(CheckMenuStatus, ReportsStoreFailuresWithoutWriting) {
  struct Case {
    const char* name;
    bool reachable;
    Text readError, writeError;
    Text caption, error;
    int writes;
  };
  // Stale on purpose: a repair would be due in every row, so a count of 0 shows that the check
  // stopped before it.
  const Text stale = PartFor(0, QARN_T("/old/qarng"));
  // The unwritable row expects 1 because the store counts the attempt before refusing it. The
  // unreadable row keeps the remove caption, as the entry is still known to be present.
  const std::vector<Case> cases = {
      // A store that cannot be reached reads as "no entry", silently.
      {"unreachable", false, {}, {}, AddCaption(), {}, 0},
      {"unreadable",
       true,
       QARN_T("Invalid data type for ''"),
       {},
       RemoveCaption(),
       QARN_T("Invalid data type for ''"),
       0},
      {"unwritable",
       true,
       {},
       QARN_T("Failed to set data for ''"),
       RemoveCaption(),
       QARN_T("Failed to set data for ''"),
       1},
  };
  for (const Case& c : cases) {
    MemoryContextMenuStore store;
    store.reachable = c.reachable;
    // Set even for the unreachable row, where Read must still report the entry as absent.
    store.present = true;
    store.parts[0] = stale;
    store.readError = c.readError;
    store.writeError = c.writeError;
    const MenuStatus status = CheckMenuStatus(store, kProgram);
    EXPECT_EQ(status.caption, c.caption) << c.name;
    EXPECT_EQ(status.error, c.error) << c.name;
    EXPECT_EQ(store.writes, c.writes) << c.name;
    // Holds for the refused write too, which must leave the old text in place.
    EXPECT_EQ(store.parts[0], stale) << c.name;
  }
}

TEST(ToggleEntry, AddsOrRemovesAndReportsWhatItDid) {
  // A caption of nullopt means that the window keeps its old one, which every failing row expects.
  struct Case {
    const char* name;
    bool reachable, present;
    Text writeError, removeError;
    Text information;
    std::optional<Text> caption;
    Text error;
    bool presentAfter;
  };
  const Text failed = QARN_T("Failed to create key Quarrin...\\command");
  // When the add fails, the entry stays absent because the very first write is refused, before the
  // store marks it present.
  const std::vector<Case> cases = {
      {"add",
       true,
       false,
       {},
       {},
       QARN_T("Item add to Windows Explorer context menu"),
       RemoveCaption(),
       {},
       true},
      {"remove",
       true,
       true,
       {},
       {},
       QARN_T("Item removed from Windows Explorer context menu"),
       AddCaption(),
       {},
       false},
      {"add fails", true, false, failed, {}, {}, std::nullopt, failed, false},
      {"remove fails", true, true, {}, QARN_T("denied"), {}, std::nullopt, QARN_T("denied"), true},
      {"unreachable",
       false,
       false,
       {},
       {},
       {},
       std::nullopt,
       QARN_T("the store cannot be reached"),
       false},
  };
  for (const Case& c : cases) {
    // Two parts, so that an add which stops after the first one is noticed.
    MemoryContextMenuStore store(2);
    store.reachable = c.reachable;
    store.present = c.present;
    if (c.present) store.parts = {PartFor(0, kProgram), PartFor(1, kProgram)};
    store.writeError = c.writeError;
    store.removeError = c.removeError;
    const ToggleOutcome outcome = ToggleEntry(store, kProgram);
    EXPECT_EQ(outcome.information, c.information) << c.name;
    EXPECT_EQ(outcome.caption, c.caption) << c.name;
    EXPECT_EQ(outcome.error, c.error) << c.name;
    EXPECT_EQ(store.present, c.presentAfter) << c.name;
    // One side has to be a std::string; two plain char pointers would be compared by address.
    if (c.name == std::string("add")) {
      EXPECT_EQ(store.parts[0], PartFor(0, kProgram));
      EXPECT_EQ(store.parts[1], PartFor(1, kProgram));
    }
    // The toggle must give up right after reading, without even trying a write or a removal.
    if (!c.reachable) {
      EXPECT_EQ(store.writes + store.removals, 0) << c.name;
    }
  }
}

}  // namespace
}  // namespace qarn::gui
