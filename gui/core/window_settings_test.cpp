// "Save Settings..." and "Load Settings..." of the window's core, with real
// settings files in a scratch folder.
#include <gtest/gtest.h>

#include <string>

#include "native.h"
#include "scratch_folder.h"
#include "test_window.h"
#include "unicode.h"

namespace qarn::window {
namespace {

using gui::testing::ScratchFolder;
using testing::InWork;
using testing::TestWindow;
using testing::WorkFolder;

// A path as a settings file holds it.
std::string Utf8(const Text& text) { return gui::EncodeUtf8(gui::TextToChars(text)); }

// Lines as a new settings file is written on this platform.
std::string FileOf(const std::vector<std::string>& lines) {
  const std::string ending = gui::NativeLineEnding() == U"\r\n" ? "\r\n" : "\n";
  std::string text;
  for (const std::string& line : lines) text += line + ending;
  return text;
}

TEST(WindowSettings, SavingWritesTheKeysInOrder) {
  struct Case {
    Text mask;
    int item;
    bool ticked;
    Text age;  // put into the age box last, ticked or not
    bool journal;
    std::vector<std::string> keys;  // the lines after "folder="
  };
  const std::vector<Case> cases = {
      {QARN_T("*.jpg"),
       4,
       true,
       QARN_T("30"),
       true,
       {"mask=*.jpg", "sortingby=4", "useage=1", "olderthan=30", "journal=1"}},
      {QARN_T("*.*"),
       0,
       false,
       QARN_T("30"),
       false,
       {"mask=*.*", "sortingby=0", "useage=0", "olderthan=0", "journal=0"}},
      {QARN_T(""),
       7,
       true,
       QARN_T("0"),
       true,
       {"mask=", "sortingby=7", "useage=1", "olderthan=0", "journal=1"}},
      {QARN_T("*.jpg"),
       9,
       false,
       QARN_T("0"),
       true,
       {"mask=*.jpg", "sortingby=9", "useage=0", "olderthan=0", "journal=1"}},
  };
  for (const Case& c : cases) {
    ScratchFolder settings;
    TestWindow w;
    w.StartOnWork(c.item);
    w.view.Replace(Control::edt1, c.mask);
    w.view.Tick(c.ticked);
    w.view.SetTyped(Control::edt2, c.age);
    if (!c.journal) w.core->Keepajournal1Click();
    w.view.files = {settings / "Settings.ini"};
    w.core->SaveSettings1Click();

    EXPECT_TRUE(w.view.boxes.empty());
    EXPECT_EQ(w.view.dialogs, std::vector<FileDialogKind>{FileDialogKind::Save});
    std::vector<std::string> lines = {"[Settings]", "folder=" + Utf8(WorkFolder())};
    lines.insert(lines.end(), c.keys.begin(), c.keys.end());
    EXPECT_EQ(settings.Read("Settings.ini"), FileOf(lines));
  }
}

TEST(WindowSettings, SaveIsRefusedWithoutASortTypeOrAFolderOrWhenCancelled) {
  struct Case {
    const char* what;
    int item;
    bool withFolder;
    bool cancelled;
    std::size_t dialogs;
    std::vector<Text> warnings;
  };
  const std::vector<Case> cases = {
      {"no sort type: before the dialog",
       -1,
       true,
       false,
       0,
       {QARN_T("Not all settings are defined !")}},
      {"no folder: after the dialog",
       2,
       false,
       false,
       1,
       {QARN_T("Please select a folder to order")}},
      {"cancelled", 2, true, true, 1, {}},
  };
  for (const Case& c : cases) {
    ScratchFolder settings;
    TestWindow w;
    w.Start();
    if (c.withFolder) w.view.Click(WorkFolder());
    if (c.item >= 0) w.view.Choose(c.item);
    if (!c.cancelled) w.view.files = {settings / "Settings.ini"};
    w.core->SaveSettings1Click();
    EXPECT_EQ(w.view.dialogs.size(), c.dialogs) << c.what;
    EXPECT_EQ(w.view.BoxTexts(), c.warnings) << c.what;
    for (const auto& box : w.view.boxes) EXPECT_EQ(box.kind, BoxKind::Warning) << c.what;
    EXPECT_TRUE(settings.Names().empty()) << c.what;
  }
}

TEST(WindowSettings, AWriteThatFailsIsReportedAndTheLaterKeysAreNotWritten) {
  struct Case {
    const char* what;
    std::string file;
    Text mask;
    std::vector<std::string> lines;  // empty: no file
  };
  const std::vector<Case> cases = {
      {"a file in a missing folder", "missing/Settings.ini", QARN_T("*.*"), {}},
      // No settings file can hold a line break in a value; the mask is the
      // second key, so the folder stays written.
      {"a mask with a line break",
       "Settings.ini",
       QARN_T("*.\n*"),
       {"[Settings]", "folder=" + Utf8(WorkFolder())}},
  };
  for (const Case& c : cases) {
    ScratchFolder settings;
    TestWindow w;
    w.StartOnWork(1);
    w.view.SetTyped(Control::edt1, c.mask);
    const Text file = settings / c.file;
    w.view.files = {file};
    w.core->SaveSettings1Click();
    ASSERT_EQ(w.view.boxes.size(), 1u) << c.what;
    EXPECT_TRUE(w.view.boxes[0].standard) << c.what;
    EXPECT_EQ(w.view.boxes[0].text, QARN_T("Unable to write to ") + file + QARN_T(".")) << c.what;
    EXPECT_FALSE(w.view.boxes[0].details.empty()) << c.what;
    EXPECT_EQ(settings.Read(c.file), c.lines.empty() ? std::string() : FileOf(c.lines)) << c.what;
  }
}

TEST(WindowSettings, LoadingFillsTheControlsAsFarAsTheFileAllows) {
  // Every row starts from the work folder selected, the mask "*.txt",
  // "Sort by file name extension" and the age 7 ticked. "%1" in the file
  // stands for the folder "other".
  struct Case {
    const char* what;
    std::string ini;  // empty: no file at all
    bool other;       // the folder "other" is selected afterwards
    Text mask;
    Text sortText;
    bool canRun;
    bool ticked;
    Text age;
    Text error;  // in the standard error box
  };
  const Text ext = QARN_T("Sort by file name extension");
  const Text byDate = QARN_T("Sort by file date modified");
  const std::vector<Case> cases = {
      {"every key",
       "[Settings]\nfolder=%1\nmask=*.jpg\nsortingby=4\nuseage=1\nolderthan=30\n",
       true,
       QARN_T("*.jpg"),
       QARN_T("Sort by file year.month modified"),
       true,
       true,
       QARN_T("30"),
       {}},
      {"names in other case, blanks, quotes",
       "[SETTINGS]\nFolder = \"%1\"\nMask= '*.doc' \nSortingBy = 2\nUseAge=1\nOlderThan= 12 \n",
       true,
       QARN_T("*.doc"),
       QARN_T("Sort by file name first character"),
       true,
       true,
       QARN_T("12"),
       {}},
      {"no section",
       "[Other]\nmask=*.pdf\nsortingby=3\n",
       false,
       QARN_T("*.*"),
       byDate,
       true,
       false,
       QARN_T("0"),
       {}},
      {"no file", "", false, QARN_T("*.*"), byDate, true, false, QARN_T("0"), {}},
      {"useage yes",
       "[Settings]\nuseage=yes\nolderthan=30\n",
       false,
       QARN_T("*.*"),
       byDate,
       true,
       false,
       QARN_T("0"),
       {}},
      {"useage 01",
       "[Settings]\nuseage=01\nolderthan=30\n",
       false,
       QARN_T("*.*"),
       byDate,
       true,
       false,
       QARN_T("0"),
       {}},
      {"useage ' 1 '",
       "[Settings]\nuseage= 1 \nolderthan=30\n",
       false,
       QARN_T("*.*"),
       byDate,
       true,
       true,
       QARN_T("30"),
       {}},
      {"useage 1 without olderthan",
       "[Settings]\nuseage=1\n",
       false,
       QARN_T("*.*"),
       byDate,
       true,
       true,
       QARN_T("0"),
       {}},
      {"sortingby 8: the first of the dates taken",
       "[Settings]\nsortingby=8\n",
       false,
       QARN_T("*.*"),
       QARN_T("Sort by file date taken"),
       true,
       false,
       QARN_T("0"),
       {}},
      {"sortingby 10: the last item",
       "[Settings]\nsortingby=10\n",
       false,
       QARN_T("*.*"),
       QARN_T("Sort by file year.month taken"),
       true,
       false,
       QARN_T("0"),
       {}},
      {"sortingby 11",
       "[Settings]\nsortingby=11\n",
       false,
       QARN_T("*.*"),
       QARN_T(""),
       false,
       false,
       QARN_T("0"),
       {}},
      {"sortingby -1",
       "[Settings]\nsortingby=-1\n",
       false,
       QARN_T("*.*"),
       QARN_T(""),
       false,
       false,
       QARN_T("0"),
       {}},
      {"sortingby $3",
       "[Settings]\nsortingby=$3\n",
       false,
       QARN_T("*.*"),
       QARN_T("Sort by file year modified"),
       true,
       false,
       QARN_T("0"),
       {}},
      {"sortingby 0x2",
       "[Settings]\nsortingby=0x2\n",
       false,
       QARN_T("*.*"),
       QARN_T("Sort by file name first character"),
       true,
       false,
       QARN_T("0"),
       {}},
      {"sortingby abc: folder and mask only",
       "[Settings]\nfolder=%1\nmask=*.jpg\nsortingby=abc\nuseage=0\n", true, QARN_T("*.jpg"), ext,
       true, true, QARN_T("7"), QARN_T("''abc'' is not a valid integer value.")},
      {"sortingby empty", "[Settings]\nsortingby=\nuseage=0\n", false, QARN_T("*.*"), ext, true,
       true, QARN_T("7"), QARN_T("'''' is not a valid integer value.")},
      {"a long mask, an age that is no number",
       "[Settings]\nmask=*.jpeg.backup\nuseage=1\nolderthan=3 weeks\n",
       false,
       QARN_T("*.jpeg.backup"),
       byDate,
       true,
       true,
       QARN_T("3 weeks"),
       {}},
      {"an age of six digits",
       "[Settings]\nuseage=1\nolderthan=123456\n",
       false,
       QARN_T("*.*"),
       byDate,
       true,
       true,
       QARN_T("123456"),
       {}},
      {"a folder that is not there: nothing changes",
       "[Settings]\nfolder=/no/such/folder\nmask=*.jpg\nsortingby=4\nuseage=0\n", false,
       QARN_T("*.txt"), ext, true, true, QARN_T("7"), QARN_T("Invalid folder.")},
  };
  const Text other = InWork(QARN_T("other"));
  for (const Case& c : cases) {
    ScratchFolder settings;
    std::string ini = c.ini;
    if (const std::size_t at = ini.find("%1"); at != std::string::npos) {
      ini.replace(at, 2, Utf8(other));
    }
    if (!ini.empty()) settings.Write("s.ini", ini);
    TestWindow w;
    w.view.folders.insert(other);
    w.StartOnWork(1);
    w.view.Replace(Control::edt1, QARN_T("*.txt"));
    w.view.Tick(true);
    w.view.Replace(Control::edt2, QARN_T("7"));
    w.view.files = {settings / "s.ini"};
    w.core->LoadSettings1Click();

    EXPECT_EQ(w.view.dialogs, std::vector<FileDialogKind>{FileDialogKind::Open}) << c.what;
    EXPECT_EQ(w.view.BoxTexts(), c.error.empty() ? std::vector<Text>{} : std::vector<Text>{c.error})
        << c.what;
    if (!c.error.empty()) {
      EXPECT_TRUE(w.view.boxes[0].standard) << c.what;
    }
    const Text selected = c.other ? other : WorkFolder();
    EXPECT_EQ(w.view.selectedFolder, selected) << c.what;
    EXPECT_EQ(w.view.Status(), QARN_T("Selected Folder: ") + selected) << c.what;
    EXPECT_EQ(w.view.ControlText(Control::edt1), c.mask) << c.what;
    EXPECT_EQ(w.view.listFilters.back(), c.mask) << c.what;  // the list follows the mask
    EXPECT_EQ(w.view.ControlText(Control::cbb1), c.sortText) << c.what;
    EXPECT_EQ(w.view.IsEnabled(Control::btn1), c.canRun) << c.what;
    EXPECT_EQ(w.view.IsEnabled(Control::Executeorder1), c.canRun) << c.what;
    EXPECT_EQ(w.view.Checked(), c.ticked) << c.what;
    EXPECT_EQ(w.view.IsEnabled(Control::edt2), c.ticked) << c.what;
    EXPECT_EQ(w.view.ControlText(Control::edt2), c.age) << c.what;
    EXPECT_EQ(w.view.limitsBelowText, 0) << c.what;
    // Loading reads and never writes.
    EXPECT_EQ(settings.Read("s.ini"), ini) << c.what;

    if (!c.canRun) {
      w.view.boxes.clear();
      w.core->SaveSettings1Click();
      EXPECT_EQ(w.view.BoxTexts(), std::vector<Text>{QARN_T("Not all settings are defined !")})
          << c.what;
    }
  }
}

TEST(WindowSettings, ALoadedTextIsKeptWholeAndTypingStaysWithinTheBoxLimit) {
  ScratchFolder settings;
  settings.Write("s.ini", "[Settings]\nmask=*.jpeg.backup\nuseage=1\nolderthan=123456\n");
  TestWindow w;
  w.StartOnWork(1);
  w.view.files = {settings / "s.ini"};
  w.core->LoadSettings1Click();
  ASSERT_EQ(w.view.ControlText(Control::edt1), QARN_T("*.jpeg.backup"));
  ASSERT_EQ(w.view.ControlText(Control::edt2), QARN_T("123456"));

  // Nothing more can be typed onto the whole text.
  w.view.Type(Control::edt1, QARN_T("x"));
  w.view.Type(Control::edt2, QARN_T("7"));
  EXPECT_EQ(w.view.ControlText(Control::edt1), QARN_T("*.jpeg.backup"));
  EXPECT_EQ(w.view.ControlText(Control::edt2), QARN_T("123456"));
  // The age falls back to "0" and its box to four digits.
  w.view.Tick(false);
  w.view.Tick(true);
  EXPECT_EQ(w.view.ControlText(Control::edt2), QARN_T("0"));
  // Once typing shortens it, the box takes no more than its limit again.
  w.view.Replace(Control::edt1, QARN_T("abcdefgh"));
  w.view.Replace(Control::edt2, QARN_T("98765"));
  EXPECT_EQ(w.view.ControlText(Control::edt1), QARN_T("abcdef"));
  EXPECT_EQ(w.view.ControlText(Control::edt2), QARN_T("9876"));
  // No limit ever fell below the text a box held (a toolkit would cut it).
  EXPECT_EQ(w.view.limitsBelowText, 0);
}

}  // namespace
}  // namespace qarn::window
