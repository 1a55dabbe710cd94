// The window's behaviour without a toolkit: its rules, its start, the menus,
// the context-menu entry and the start folder, driven through a fake view.
#include "window_core.h"

#include <gtest/gtest.h>

#include "native.h"
#include "quarrin_version.h"
#include "test_window.h"
#include "window_texts.h"

namespace qarn::window {
namespace {

using testing::InWork;
using testing::TestWindow;
using testing::WorkFolder;
using Box = testing::FakeWindowView::Box;

// The caption names what the next click will do, so kRemove goes with an entry that is present and
// kAdd with one that is absent.
const Text kAdd = QARN_T("Add to folder context menu");
const Text kRemove = QARN_T("Remove from folder context menu");

// ---- Texts ----

TEST(WindowTexts, TheStandardErrorBoxAddsAFullStopAfterCharactersBeyondIt) {
  // Each pair holds a message and the text expected in the box. The last character's code decides:
  // "/" is 47 and "ö" is 246, both above the 46 of ".", so they gain a full stop, while "-" (45),
  // ")" (41) and "!" (33) do not. An empty message has no last character and stays empty.
  const std::vector<std::pair<Text, Text>> cases = {
      {QARN_T("Invalid folder"), QARN_T("Invalid folder.")},
      {QARN_T("a/"), QARN_T("a/.")},  // "/" comes just after "."
      {QARN_T("a-"), QARN_T("a-")},   // "-" just before it
      {QARN_T("Done."), QARN_T("Done.")},
      {QARN_T("failed (x)"), QARN_T("failed (x)")},
      {QARN_T("Select a sorting type first !"), QARN_T("Select a sorting type first !")},
      {gui::CharsToText(U"ge\u00f6ffnet \u00f6"), gui::CharsToText(U"ge\u00f6ffnet \u00f6.")},
      {QARN_T(""), QARN_T("")},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(StandardErrorText(message), shown);
}

TEST(WindowTexts, ABoxLengthCountsUtf16CodeUnits) {
  // U+1F600 lies beyond the 16-bit range and takes two code units, so with ".x" it counts 4
  // although the string holds three code points. KeepTypedLength and SetTextInFull measure texts
  // this way before setting a box's limit, so a count of code points would put the limit below the
  // text's real length.
  const std::vector<std::pair<std::u32string, std::size_t>> cases = {
      {U"", 0}, {U"*.jpg", 5}, {U"\u00e9t\u00e9", 3}, {U"\U0001F600.x", 4}};
  for (const auto& [chars, units] : cases) {
    // The streamed size is the number of code points, which on a failure can be set against the
    // units counted.
    EXPECT_EQ(TypedLength(gui::CharsToText(chars)), units) << chars.size();
  }
}

TEST(WindowTexts, ABoxBreaksLinesOnlyWhereTheProgramDoes) {
  // Text, as a box shows it, and as its details show it.
  struct Case {
    Text text, shown, details;
  };
  // The pair "\n\r" is the program's own line break and comes out as one "\n". A line feed without
  // that "\r" came from the data, such as a folder's name, so the box spells it out as a backslash
  // and "n" while the details keep it as a break. A "\r" outside the pair is spelled out in both,
  // which is why "a\r\nb" breaks in the details but not in the box. A backslash already in the
  // text is not doubled.
  const std::vector<Case> cases = {
      {QARN_T("a\n\rb"), QARN_T("a\nb"), QARN_T("a\nb")},
      {QARN_T("a\n\r\n\rb"), QARN_T("a\n\nb"), QARN_T("a\n\nb")},
      // A folder named "new<line feed>files" in the run's question.
      {QARN_T("in: /x/new\nfiles ?"), QARN_T("in: /x/new\\nfiles ?"),
       QARN_T("in: /x/new\nfiles ?")},
      {QARN_T("a\r\nb"), QARN_T("a\\r\\nb"), QARN_T("a\\r\nb")},
      {QARN_T("tab\there\x1b"), QARN_T("tab\\there\\x1b"), QARN_T("tab\\there\\x1b")},
      {gui::CharsToText(U"\u00e9t\u00e9 \\n ?"), gui::CharsToText(U"\u00e9t\u00e9 \\n ?"),
       gui::CharsToText(U"\u00e9t\u00e9 \\n ?")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownBoxText(c.text), c.shown);
    EXPECT_EQ(ShownBoxDetails(c.text), c.details);
  }
}

TEST(WindowTexts, ARenameBoxSelectsTheNameBeforeItsExtension) {
  struct Case {
    std::u16string_view name;
    bool folder;
    std::size_t selected;
  };
  // The last dot starts the extension: "setup-1.4.2.tar.gz" selects the 15 characters of
  // "setup-1.4.2.tar". A dot in first place starts none, so ".profile" is selected whole with 8,
  // yet "..x" has its last dot at index 1 and selects 1. A folder has no extension, so "Tax
  // 2023.old" is selected in full with 12.
  const std::vector<Case> cases = {
      {u"Invoice.pdf", false, 7},  {u"setup-1.4.2.tar.gz", false, 15},
      {u"README", false, 6},       {u".profile", false, 8},
      {u"..x", false, 1},          {u"notes.", false, 5},
      {u"Tax 2023.old", true, 12}, {u"", false, 0},
  };
  for (const Case& c : cases) {
    // The names hold ASCII alone, so copying each 16-bit unit into a char loses nothing in the
    // failure message.
    EXPECT_EQ(RenameSelectionLength(c.name, c.folder), c.selected)
        << std::string(c.name.begin(), c.name.end());
  }
}

// ---- Start ----

TEST(WindowStart, FormCreateDisablesOrderSetsTheCaptionAndFiltersTheList) {
  TestWindow w;
  w.store->present = true;
  // The same command a click on the menu entry writes in the context-menu tests, so the start
  // finds an entry that needs no repair.
  w.store->parts[0] = QARN_T("0:\"qarng\" \"%L\"");
  w.Start();
  EXPECT_FALSE(w.view.IsEnabled(Control::btn1));
  EXPECT_FALSE(w.view.IsEnabled(Control::Executeorder1));
  EXPECT_EQ(w.view.ControlText(Control::Addtofoldercontextmenu1), kRemove);
  // Comparing the whole vector also checks that the start sets the filter exactly once, from the
  // mask the box opens with.
  EXPECT_EQ(w.view.listFilters, std::vector<Text>{QARN_T("*.*")});
  // The limits are those of window_rules.cpp, 6 for the mask and 4 for the age; neither opening
  // text is long enough to raise its limit.
  EXPECT_EQ(w.view.controls[Control::edt1].typedLength, 6u);
  EXPECT_EQ(w.view.controls[Control::edt2].typedLength, 4u);
  EXPECT_TRUE(w.view.boxes.empty());
  EXPECT_EQ(w.dateSettingsLoads, 1);
}

TEST(WindowStart, AFailureOfTheStoreSkipsTheRestOfTheStart) {
  struct Case {
    const char* what;
    Text stored;  // the entry's command
    Text readError, writeError;
    int writes;
    Text error;
  };
  // Both cases start with an entry present, and they fail at different steps: the first before
  // anything is written, the second after one attempt to write.
  const std::vector<Case> cases = {
      {"reading fails",
       QARN_T("0:\"qarng\" \"%L\""),
       QARN_T("cannot read the entry"),
       {},
       0,
       QARN_T("cannot read the entry.")},
      // Another copy's command is repaired at start, and the repair fails.
      {"repairing fails",
       QARN_T("0:\"/usr/bin/qarng\" \"%L\""),
       {},
       QARN_T("cannot write the entry"),
       1,
       QARN_T("cannot write the entry.")},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.store->present = true;
    w.store->parts[0] = c.stored;
    w.store->readError = c.readError;
    w.store->writeError = c.writeError;
    // A folder to open gives the start something to skip: without an argument, an empty view.asked
    // below would prove nothing.
    w.arguments = {WorkFolder()};
    w.Start();
    ASSERT_EQ(w.view.boxes.size(), 1u) << c.what;
    EXPECT_TRUE(w.view.boxes[0].standard) << c.what;
    EXPECT_EQ(w.view.boxes[0].text, c.error) << c.what;
    // The caption still tells that the entry is there, although the start was cut short.
    EXPECT_EQ(w.view.ControlText(Control::Addtofoldercontextmenu1), kRemove) << c.what;
    // The fake counts attempts, so a write that fails still adds one.
    EXPECT_EQ(w.store->writes, c.writes) << c.what;
    // A repair that fails must leave the other copy's command as it was.
    EXPECT_EQ(w.store->parts[0], std::optional<Text>(c.stored)) << c.what;
    EXPECT_TRUE(w.view.asked.empty()) << c.what;  // no start folder
    EXPECT_TRUE(w.view.listFilters.empty()) << c.what;
    EXPECT_FALSE(w.view.IsEnabled(Control::btn1)) << c.what;
  }
}

// ---- The rules ----

TEST(WindowRules, TheSortTypeBoxDecidesWhetherARunCanStart) {
  struct Case {
    const char* what;
    Text typed;  // into the box's text, after item 2 was chosen
    Text shown;
    bool canRun;
  };
  // The text must match an item exactly, case included. The eighth item is itself spelled with a
  // small "s", so its row is an exact match and not a sign that case is ignored.
  const std::vector<Case> cases = {
      {"an item's text", QARN_T("Sort by file year created"), QARN_T("Sort by file year created"),
       true},
      {"the eighth item", QARN_T("sort by file year.month created"),
       QARN_T("sort by file year.month created"), true},
      {"the last item", QARN_T("Sort by file year.month taken"),
       QARN_T("Sort by file year.month taken"), true},
      {"cleared", QARN_T(""), QARN_T("Select a sort type"), false},
      {"other text", QARN_T("by date"), QARN_T("by date"), false},
      {"an item in other case", QARN_T("SORT BY FILE YEAR CREATED"),
       QARN_T("SORT BY FILE YEAR CREATED"), false},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.Start();
    // Choosing an item first turns the run on, so the rows that expect it off prove that the rule
    // turned it off again.
    w.view.Choose(2);
    ASSERT_TRUE(w.view.IsEnabled(Control::btn1)) << c.what;
    // Clearing the box makes ApplySortTypeRule put in "Select a sort type". That text is no item,
    // so SelectedSortItem is negative and EnableRun gets false.
    w.view.SetTyped(Control::cbb1, c.typed);
    EXPECT_EQ(w.view.ControlText(Control::cbb1), c.shown) << c.what;
    EXPECT_EQ(w.view.IsEnabled(Control::btn1), c.canRun) << c.what;
    EXPECT_EQ(w.view.IsEnabled(Control::Executeorder1), c.canRun) << c.what;
  }
}

TEST(WindowRules, TheAgeBoxFollowsTheCheckboxAndNeverStaysEmpty) {
  TestWindow w;
  w.Start();
  w.view.Tick(true);
  EXPECT_TRUE(w.view.IsEnabled(Control::edt2));
  EXPECT_EQ(w.view.ControlText(Control::edt2), QARN_T("0"));
  w.view.Replace(Control::edt2, QARN_T("30"));
  EXPECT_EQ(w.view.ControlText(Control::edt2), QARN_T("30"));
  // Emptying the box reaches ApplyAgeBoxRule, which writes "0" at once, so OlderThan does not meet
  // an empty age left by typing.
  w.view.Replace(Control::edt2, QARN_T(""));
  EXPECT_EQ(w.view.ControlText(Control::edt2), QARN_T("0"));

  w.view.Replace(Control::edt2, QARN_T("30"));
  // Unticking resets the age as well as disabling the box; ticking again must therefore show "0"
  // and not bring back the 30.
  w.view.Tick(false);
  EXPECT_FALSE(w.view.IsEnabled(Control::edt2));
  EXPECT_EQ(w.view.ControlText(Control::edt2), QARN_T("0"));
  w.view.Tick(true);
  EXPECT_TRUE(w.view.IsEnabled(Control::edt2));
  EXPECT_EQ(w.view.ControlText(Control::edt2), QARN_T("0"));
}

TEST(WindowRules, TypingStopsAtTheBoxLimitAndTheMaskFiltersTheList) {
  struct Case {
    Control box;
    Text typed;
    Text shown;
  };
  // With limits of 6 and 4, "abcdefgh" keeps its first six characters and "123456" its first four,
  // while the five of "*.txt" fit.
  const std::vector<Case> cases = {
      {Control::edt1, QARN_T("abcdefgh"), QARN_T("abcdef")},
      {Control::edt1, QARN_T("*.txt"), QARN_T("*.txt")},
      {Control::edt2, QARN_T("123456"), QARN_T("1234")},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.Start();
    // The age box is disabled until the checkbox is ticked, and a user could not type into it
    // before that.
    w.view.Tick(true);
    w.view.Replace(c.box, c.typed);
    EXPECT_EQ(w.view.ControlText(c.box), c.shown);
    if (c.box == Control::edt1) {
      // The last filter is the one to compare, since the start has already set one for its own
      // mask.
      EXPECT_EQ(w.view.listFilters.back(), c.shown);
    }
  }
}

// ---- Menu entries, status, regional settings ----

TEST(WindowMenus, AboutExitStatusAndRegionalSettings) {
  TestWindow w;
  w.Start();
  w.core->About1Click();
  ASSERT_EQ(w.view.boxes.size(), 1u);
  EXPECT_EQ(w.view.boxes[0].kind, BoxKind::Information);
  // The expected text keeps the program's "\n\r" breaks, because the fake view records what the
  // core hands over, before ShownBoxText turns them into line feeds. The line "Test edition" is
  // there because the edition is not empty.
  EXPECT_EQ(w.view.boxes[0].text,
            QARN_T("Quarrin GUI ") QARN_VERSION_SHORT QARN_T(
                "\n\rAuto sort and archive files into sub folders\n\r"
                "Test edition\n\rStyle \"Sapphire Kamri\" and icons: the Quarrin developers"));

  w.view.Click(InWork(QARN_T("sub")));
  EXPECT_EQ(w.view.Status(), QARN_T("Selected Folder: ") + InWork(QARN_T("sub")));

  w.core->RegionalSettingsChanged();
  // One load belongs to the start and the second to the announced change.
  EXPECT_EQ(w.dateSettingsLoads, 2);

  w.core->Exit1Click();
  EXPECT_TRUE(w.view.closed);
}

TEST(WindowRules, AnItemWithoutAPathOffersNothingToRunAndSaysWhy) {
  struct Case {
    const char* what;
    int sortItem;
    Text selected;
    bool order, preview;
    Text status;
  };
  const Text onWork = QARN_T("Selected Folder: ") + WorkFolder();
  // Order needs both a sort type and a folder with a path, Preview the folder alone. An empty path
  // stands for an item such as This PC and is not the same as no selection, which EnableRun leaves
  // orderable.
  const std::vector<Case> cases = {
      {"a folder, a sort type", 1, WorkFolder(), true, true, onWork},
      {"a folder, no sort type", -1, WorkFolder(), false, true, onWork},
      {"This PC, a sort type", 1, QARN_T(""), false, false, NoFolderPathText()},
      {"This PC, no sort type", -1, QARN_T(""), false, false, NoFolderPathText()},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.Start();
    // The sort type comes before the click here, so selecting the folder has to work out the
    // buttons anew.
    if (c.sortItem >= 0) w.view.Choose(c.sortItem);
    w.view.Click(c.selected);
    EXPECT_EQ(w.view.IsEnabled(Control::btn1), c.order) << c.what;
    EXPECT_EQ(w.view.IsEnabled(Control::Executeorder1), c.order) << c.what;
    EXPECT_EQ(w.view.IsEnabled(Control::Previeworder1), c.preview) << c.what;
    EXPECT_EQ(w.view.Status(), c.status) << c.what;
    // A sort type chosen while This PC stays selected offers no run either,
    // nor does one chosen after; a folder of the file system brings it back.
    w.view.Choose(2);
    // By now a sort type is chosen in each case, so the path alone decides.
    EXPECT_EQ(w.view.IsEnabled(Control::btn1), !c.selected.empty()) << c.what;
    w.view.Click(WorkFolder());
    EXPECT_TRUE(w.view.IsEnabled(Control::btn1)) << c.what;
    EXPECT_TRUE(w.view.IsEnabled(Control::Previeworder1)) << c.what;
  }
}

TEST(WindowMenus, TheTreeFollowsAFolderOpenedInTheList) {
  TestWindow w;
  // view.folders holds what the fake tree can find; "gone" is left out so that selecting it fails.
  w.view.folders.insert(InWork(QARN_T("sub")));
  w.Start();
  w.core->lv1FolderOpened(InWork(QARN_T("sub")));
  EXPECT_EQ(w.view.selectedFolder, InWork(QARN_T("sub")));
  w.core->lv1FolderOpened(InWork(QARN_T("gone")));
  // A folder the tree cannot follow leaves the earlier selection in place.
  EXPECT_EQ(w.view.selectedFolder, InWork(QARN_T("sub")));
  ASSERT_EQ(w.view.boxes.size(), 1u);
  EXPECT_TRUE(w.view.boxes[0].standard);
  EXPECT_EQ(w.view.boxes[0].text, QARN_T("Invalid folder."));
}

// ---- The folder context-menu entry ----

TEST(WindowContextMenu, EachClickAddsOrRemovesAndTheCaptionSaysWhatTheNextDoes) {
  TestWindow w;
  w.Start();
  EXPECT_EQ(w.view.ControlText(Control::Addtofoldercontextmenu1), kAdd);
  w.core->Addtofoldercontextmenu1Click();
  EXPECT_TRUE(w.store->present);
  // The entry starts the program with the folder's placeholder in quotes, so that a path with
  // spaces arrives as one argument.
  EXPECT_EQ(w.store->parts[0], Text(QARN_T("0:\"qarng\" \"%L\"")));
  EXPECT_EQ(w.view.ControlText(Control::Addtofoldercontextmenu1), kRemove);
  w.core->Addtofoldercontextmenu1Click();
  EXPECT_FALSE(w.store->present);
  EXPECT_EQ(w.view.ControlText(Control::Addtofoldercontextmenu1), kAdd);
  EXPECT_EQ(w.view.BoxTexts(),
            (std::vector<Text>{QARN_T("Item add to Windows Explorer context menu"),
                               QARN_T("Item removed from Windows Explorer context menu")}));
  for (const Box& box : w.view.boxes) EXPECT_EQ(box.kind, BoxKind::Information);
}

TEST(WindowContextMenu, AFailedClickShowsTheStoresErrorAndKeepsTheCaption) {
  struct Case {
    const char* what;
    bool present;
    bool reachable;
    Text error;
  };
  const std::vector<Case> cases = {
      {"adding", false, true, QARN_T("cannot write the entry.")},
      {"removing", true, true, QARN_T("cannot remove the entry.")},
      {"a store out of reach", false, false, QARN_T("the store cannot be reached.")},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.store->present = c.present;
    if (c.present) w.store->parts[0] = QARN_T("0:\"qarng\" \"%L\"");
    w.Start();
    const Text caption = w.view.ControlText(Control::Addtofoldercontextmenu1);
    // The store is made to fail after the start, which reads it too and would otherwise show an
    // error box of its own and upset the count of one.
    w.store->reachable = c.reachable;
    w.store->writeError = QARN_T("cannot write the entry");
    // Both errors are set in each case, so the text shown proves which operation the click tried:
    // adding when the entry was absent, removing when it was present. For the store out of reach
    // neither is reported, so that failure comes first.
    w.store->removeError = QARN_T("cannot remove the entry");
    w.core->Addtofoldercontextmenu1Click();
    ASSERT_EQ(w.view.boxes.size(), 1u) << c.what;
    EXPECT_TRUE(w.view.boxes[0].standard) << c.what;
    EXPECT_EQ(w.view.boxes[0].text, c.error) << c.what;
    EXPECT_EQ(w.view.ControlText(Control::Addtofoldercontextmenu1), caption) << c.what;
    // A failed click leaves the entry as it was, which is why the caption must not change either.
    EXPECT_EQ(w.store->present, c.present) << c.what;
  }
}

// ---- The start folder ----

TEST(WindowStartFolder, TheFirstArgumentIsTheFolderToOpenOnOrAFileToPickOutInIt) {
  struct Case {
    const char* what;
    std::vector<Text> arguments;
    Text selected;               // empty: none
    std::vector<Text> errors;    // "Error" boxes
    std::vector<Text> standard;  // standard error boxes
    std::vector<Text> picked;    // the entries picked out in the list
  };
  // Shown in a plain error box, so no full stop is added, unlike "Invalid folder." from the
  // standard error box.
  const Text missing = QARN_T("Target folder doesn't exists");
  const Text sep(1, kSeparator);
  // A folder is opened by the path as given, a link included, and a file opens its parent with its
  // name picked out. A path that does not exist gives the plain error, while one that exists but
  // that the tree cannot select gives the standard one. A missing first argument does not fall
  // back to the second.
  const std::vector<Case> cases = {
      {"none", {}, {}, {}, {}, {}},
      {"a folder", {InWork(QARN_T("sub"))}, InWork(QARN_T("sub")), {}, {}, {}},
      {"only the first counts",
       {InWork(QARN_T("sub")), InWork(QARN_T("gone"))},
       InWork(QARN_T("sub")),
       {},
       {},
       {}},
      {"a link to a folder", {InWork(QARN_T("to-sub"))}, InWork(QARN_T("to-sub")), {}, {}, {}},
      // No access to its attributes: it may well be a folder, so the tree decides.
      {"attributes out of reach", {InWork(QARN_T("locked"))}, InWork(QARN_T("locked")), {}, {}, {}},
      {"missing", {InWork(QARN_T("gone"))}, {}, {missing}, {}, {}},
      {"missing first, folder second",
       {InWork(QARN_T("gone")), InWork(QARN_T("sub"))},
       {},
       {missing},
       {},
       {}},
      {"missing below a file",
       {InWork(QARN_T("a.txt")) + sep + QARN_T("x")},
       {},
       {missing},
       {},
       {}},
      // A file manager's entry for scripts is offered on files too.
      {"a file", {InWork(QARN_T("a.txt"))}, WorkFolder(), {}, {}, {QARN_T("a.txt")}},
      {"a file in a subfolder",
       {InWork(QARN_T("sub")) + sep + QARN_T("b.txt")},
       InWork(QARN_T("sub")),
       {},
       {},
       {QARN_T("b.txt")}},
      {"a link that leads nowhere", {InWork(QARN_T("dangling"))}, {}, {missing}, {}, {}},
      {"empty", {QARN_T("")}, {}, {missing}, {}, {}},
      {"a folder the tree cannot find",
       {InWork(QARN_T("hidden"))},
       {},
       {},
       {QARN_T("Invalid folder.")},
       {}},
      {"a file in a folder the tree cannot find",
       {InWork(QARN_T("hidden")) + sep + QARN_T("c.txt")},
       {},
       {},
       {QARN_T("Invalid folder.")},
       {}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.fs.Add(QARN_T("sub"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
    w.fs.Add(QARN_T("to-sub"), {FakeFileSystem::Kind::LinkToDirectory, {}, {}, {}});
    w.fs.Add(QARN_T("locked"), {FakeFileSystem::Kind::Unreadable, {}, {}, {}});
    w.fs.Add(QARN_T("hidden"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
    w.fs.Add(QARN_T("dangling"), {FakeFileSystem::Kind::DanglingLink, {}, {}, {}});
    w.AddFile(QARN_T("a.txt"));
    w.AddFile(QARN_T("sub") + sep + QARN_T("b.txt"));
    w.AddFile(QARN_T("hidden") + sep + QARN_T("c.txt"));
    // "hidden" exists in the file system but is kept from the tree, which produces the "Invalid
    // folder." cases. "locked" is known to the tree, so it opens although its attributes cannot be
    // read.
    for (const TChar* name : {QARN_T("sub"), QARN_T("to-sub"), QARN_T("locked")}) {
      w.view.folders.insert(InWork(name));
    }
    w.arguments = c.arguments;
    w.Start();
    std::vector<Text> errors, standard;
    // The boxes are split by kind of error, so each row also proves that the other kind did not
    // appear.
    for (const Box& box : w.view.boxes) {
      EXPECT_EQ(box.kind, BoxKind::Error) << c.what;
      (box.standard ? standard : errors).push_back(box.text);
    }
    EXPECT_EQ(errors, c.errors) << c.what;
    EXPECT_EQ(standard, c.standard) << c.what;
    // No selection and an empty path both compare as empty here, which is enough because no row
    // selects an item without a path.
    EXPECT_EQ(w.view.selectedFolder.value_or(Text()), c.selected) << c.what;
    EXPECT_EQ(w.view.Status(),
              c.selected.empty() ? Text() : QARN_T("Selected Folder: ") + c.selected)
        << c.what;
    // A folder that opens picks nothing out, and neither does a file whose parent could not be
    // selected.
    EXPECT_EQ(w.view.listSelections, c.picked) << c.what;
    // The list is filtered whether or not a folder opened.
    EXPECT_EQ(w.view.listFilters, std::vector<Text>{QARN_T("*.*")}) << c.what;
  }
}

}  // namespace
}  // namespace qarn::window
