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
using testing::FakeWindowView;
using testing::InWork;
using testing::TestWindow;
using testing::WorkFolder;

// A path as a settings file holds it.
std::string Utf8(const Text& text) { return gui::EncodeUtf8(gui::TextToChars(text)); }

// Lines as a new settings file is written on this platform.
std::string FileOf(const std::vector<std::string>& lines) {
  // NativeLineEnding gives UTF-32 text while the files are compared as bytes, so the ending is
  // picked here as a narrow string.
  const std::string ending = gui::NativeLineEnding() == U"\r\n" ? "\r\n" : "\n";
  std::string text;
  // The last line gets its ending too, as each key in a saved file does; an empty list gives an
  // empty string.
  for (const std::string& line : lines) text += line + ending;
  return text;
}

// Each case saves into a fresh scratch folder, so the file is made by the first of SaveSettings'
// six key writes and grows by one line per write. Comparing the whole text pins the order of the
// keys, the section line, the line endings and the absence of anything else.
TEST(WindowSettings, SavingWritesTheKeysInOrder) {
  struct Case {
    Text mask;
    int item;
    bool ticked;
    Text age;  // put into the age box last, ticked or not
    bool journal;
    std::vector<std::string> keys;  // the lines after "folder="
  };
  // The second case holds "30" in the age box with the checkbox unticked and expects olderthan=0:
  // SaveSettings takes the age from the box only when the checkbox is ticked. The third shows that
  // an empty mask is saved as an empty value, not left out.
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
    // A chosen sort type is needed here: without one btn1 is disabled, and SaveSettings warns and
    // returns before it asks for a file name.
    w.StartOnWork(c.item);
    w.view.Replace(Control::edt1, c.mask);
    w.view.Tick(c.ticked);
    // Set after Tick, because unticking puts the box back to "0"; the unticked case needs "30" to
    // be in the box when the save runs.
    w.view.SetTyped(Control::edt2, c.age);
    // A new window keeps a journal, so a single click turns it off.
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

TEST(WindowSettings, SavingOverAnEarlierFileKeepsItsOtherLines) {
  // Written by hand: another section with a key of the same name, the
  // section's name and a key in other case, blanks around "=", a key of
  // its own, and the file's own line ending, which the new keys take.
  ScratchFolder settings;
  settings.Write("Settings.ini",
                 "; written by hand\r\n[Other]\r\nfolder=/elsewhere\r\n\r\n"
                 "[settings]\r\nMASK = *.doc\r\nextra=kept\r\nsortingby=2\r\n");
  TestWindow w;
  w.StartOnWork(4);
  w.view.Replace(Control::edt1, QARN_T("*.jpg"));
  w.view.Tick(true);
  w.view.Replace(Control::edt2, QARN_T("30"));
  w.view.files = {settings / "Settings.ini"};
  w.core->SaveSettings1Click();
  EXPECT_TRUE(w.view.boxes.empty());
  // The mask and the sort type are replaced where they stand, "MASK = " keeping its spelling and
  // blanks. The section has no line for folder, useage, olderthan and journal, so these are added
  // at its end in the order SaveSettings writes them. The folder key under [Other] does not count
  // as a match and stays.
  EXPECT_EQ(settings.Read("Settings.ini"),
            "; written by hand\r\n[Other]\r\nfolder=/elsewhere\r\n\r\n"
            "[settings]\r\nMASK = *.jpg\r\nextra=kept\r\nsortingby=4\r\nfolder=" +
                Utf8(WorkFolder()) + "\r\nuseage=1\r\nolderthan=30\r\njournal=1\r\n");
}

// SaveSettings checks in a fixed order: btn1 enabled, then the file name, then the folder. The
// cases stop it at each of these steps in turn.
TEST(WindowSettings, SaveIsRefusedWithoutASortTypeOrAFolderOrWhenCancelled) {
  struct Case {
    const char* what;
    int item;
    bool withFolder;
    bool cancelled;
    // The number of file dialogs opened tells where the save stopped: 0 means at the check of
    // btn1, 1 means after the user was asked for a name.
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
    // With -1 nothing is chosen and btn1 stays disabled. A sort type alone enables it, which is
    // why the case without a folder gets as far as the dialog.
    if (c.item >= 0) w.view.Choose(c.item);
    // With no file name queued, the fake view answers the dialog as if the user had cancelled it.
    if (!c.cancelled) w.view.files = {settings / "Settings.ini"};
    w.core->SaveSettings1Click();
    EXPECT_EQ(w.view.dialogs.size(), c.dialogs) << c.what;
    EXPECT_EQ(w.view.BoxTexts(), c.warnings) << c.what;
    for (const auto& box : w.view.boxes) EXPECT_EQ(box.kind, BoxKind::Warning) << c.what;
    // In the case without a folder a file name was already given, yet no file may appear: the
    // folder is checked before the first key is written.
    EXPECT_TRUE(settings.Names().empty()) << c.what;
  }
}

TEST(WindowSettings, AWriteThatFailsIsReportedAndTheLaterKeysAreNotWritten) {
  struct Case {
    const char* what;
    std::string file;
    Text mask;
    // What the file holds after the failure. SaveSettings writes key by key and returns at the
    // first error without undoing anything, so a failure at the second key leaves the section line
    // and the folder.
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
    // Reading a file that was never made gives an empty string, which is what the case with the
    // missing folder expects.
    EXPECT_EQ(settings.Read(c.file), c.lines.empty() ? std::string() : FileOf(c.lines)) << c.what;
  }
}

// The work folder selected, the mask "*.txt", "Sort by file name extension"
// and the age 7 ticked: where every loading test starts from.
void StartAsBeforeLoading(TestWindow& w) {
  // The mask, the sort type and the age all differ from the values a load falls back to ("*.*",
  // item 0 and an unticked "0"), so a default that was not applied shows up in the checks.
  w.StartOnWork(1);
  w.view.Replace(Control::edt1, QARN_T("*.txt"));
  // Ticked before the age is entered, since the age box is enabled only while the checkbox is
  // ticked.
  w.view.Tick(true);
  w.view.Replace(Control::edt2, QARN_T("7"));
}

// "%1" in a file's text stands for `folder`.
std::string WithFolder(std::string ini, const Text& folder) {
  // Only the first "%1" is replaced; a text without one comes back unchanged.
  if (const std::size_t at = ini.find("%1"); at != std::string::npos) {
    ini.replace(at, 2, Utf8(folder));
  }
  return ini;
}

// Each case loads one file over the same starting state and checks every control afterwards. A key
// the file lacks does not keep the control's old value but takes ReadSettings' default; the folder
// is the exception, as an empty one leaves the tree's selection alone.
TEST(WindowSettings, LoadingAGoodFileFillsEveryControl) {
  // "%1" in the file stands for the folder "other".
  struct Case {
    const char* what;
    std::string ini;
    bool other;  // the folder "other" is selected afterwards
    Text mask;
    Text sortText;
    // Both ways to start a run, the button and the menu item, follow the sort type: they are
    // disabled when the loaded number selects no item.
    bool canRun;
    bool ticked;
    Text age;
    bool journal = true;
  };
  // The text of item 0, which is what a file without sortingby selects.
  const Text byDate = QARN_T("Sort by file date modified");
  // Only the exact value "1" ticks the age, after the INI reader has dropped the blanks around it:
  // "01", "2", "yes" and "true" leave it unticked, and the age then becomes "0" whatever olderthan
  // says. For sortingby, "$3" and "0x2" are read as hexadecimal 3 and 2. The items run from 0 to
  // 10, so 11 and -1 are valid integers that do not get the file refused but leave no sort type
  // chosen. The age is not checked on loading: "3 weeks" goes into the box as it is.
  const std::vector<Case> cases = {
      {"every key",
       "[Settings]\nfolder=%1\nmask=*.jpg\nsortingby=4\nuseage=1\nolderthan=30\njournal=0\n", true,
       QARN_T("*.jpg"), QARN_T("Sort by file year.month modified"), true, true, QARN_T("30"),
       false},
      {"names in other case, blanks, quotes",
       "[SETTINGS]\nFolder = \"%1\"\nMask= '*.doc' \nSortingBy = 2\nUseAge=1\nOlderThan= 12 \n",
       true, QARN_T("*.doc"), QARN_T("Sort by file name first character"), true, true,
       QARN_T("12")},
      {"useage yes", "[Settings]\nuseage=yes\nolderthan=30\n", false, QARN_T("*.*"), byDate, true,
       false, QARN_T("0")},
      {"useage true", "[Settings]\nuseage=true\nolderthan=30\n", false, QARN_T("*.*"), byDate,
       true, false, QARN_T("0")},
      {"useage 2", "[Settings]\nuseage=2\nolderthan=30\n", false, QARN_T("*.*"), byDate, true,
       false, QARN_T("0")},
      {"useage 01", "[Settings]\nuseage=01\nolderthan=30\n", false, QARN_T("*.*"), byDate, true,
       false, QARN_T("0")},
      {"useage ' 1 '", "[Settings]\nuseage= 1 \nolderthan=30\n", false, QARN_T("*.*"), byDate, true,
       true, QARN_T("30")},
      {"useage 1 without olderthan", "[Settings]\nuseage=1\n", false, QARN_T("*.*"), byDate, true,
       true, QARN_T("0")},
      {"sortingby 8: the first of the dates taken", "[Settings]\nsortingby=8\n", false,
       QARN_T("*.*"), QARN_T("Sort by file date taken"), true, false, QARN_T("0")},
      {"sortingby 10: the last item", "[Settings]\nsortingby=10\n", false, QARN_T("*.*"),
       QARN_T("Sort by file year.month taken"), true, false, QARN_T("0")},
      {"sortingby 11", "[Settings]\nsortingby=11\n", false, QARN_T("*.*"), QARN_T(""), false,
       false, QARN_T("0")},
      {"sortingby -1", "[Settings]\nsortingby=-1\n", false, QARN_T("*.*"), QARN_T(""), false, false,
       QARN_T("0")},
      {"sortingby $3", "[Settings]\nsortingby=$3\n", false, QARN_T("*.*"),
       QARN_T("Sort by file year modified"), true, false, QARN_T("0")},
      {"sortingby 0x2", "[Settings]\nsortingby=0x2\n", false, QARN_T("*.*"),
       QARN_T("Sort by file name first character"), true, false, QARN_T("0")},
      {"a long mask, an age that is no number",
       "[Settings]\nmask=*.jpeg.backup\nuseage=1\nolderthan=3 weeks\n", false,
       QARN_T("*.jpeg.backup"), byDate, true, true, QARN_T("3 weeks")},
      {"an age of six digits", "[Settings]\nuseage=1\nolderthan=123456\n", false, QARN_T("*.*"),
       byDate, true, true, QARN_T("123456")},
      {"the journal key alone", "[Settings]\njournal=0\n", false, QARN_T("*.*"), byDate, true,
       false, QARN_T("0"), false},
  };
  const Text other = InWork(QARN_T("other"));
  for (const Case& c : cases) {
    ScratchFolder settings;
    const std::string ini = WithFolder(c.ini, other);
    settings.Write("s.ini", ini);
    TestWindow w;
    // The folder has to be known twice: LoadSettings first asks the file system whether it is a
    // directory, then asks the view to select it.
    w.fs.Add(QARN_T("other"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
    w.view.folders.insert(other);
    StartAsBeforeLoading(w);
    w.view.files = {settings / "s.ini"};
    w.core->LoadSettings1Click();

    EXPECT_EQ(w.view.dialogs, std::vector<FileDialogKind>{FileDialogKind::Open}) << c.what;
    EXPECT_TRUE(w.view.boxes.empty()) << c.what;
    const Text selected = c.other ? other : WorkFolder();
    EXPECT_EQ(w.view.selectedFolder, selected) << c.what;
    // When the file names no folder, this is still the line shown when the work folder was
    // selected at the start.
    EXPECT_EQ(w.view.Status(), QARN_T("Selected Folder: ") + selected) << c.what;
    EXPECT_EQ(w.view.ControlText(Control::edt1), c.mask) << c.what;
    EXPECT_EQ(w.view.listFilters.back(), c.mask) << c.what;  // the list follows the mask
    EXPECT_EQ(w.view.ControlText(Control::cbb1), c.sortText) << c.what;
    EXPECT_EQ(w.view.IsEnabled(Control::btn1), c.canRun) << c.what;
    EXPECT_EQ(w.view.IsEnabled(Control::Executeorder1), c.canRun) << c.what;
    EXPECT_EQ(w.view.Checked(), c.ticked) << c.what;
    EXPECT_EQ(w.view.IsEnabled(Control::edt2), c.ticked) << c.what;
    EXPECT_EQ(w.view.ControlText(Control::edt2), c.age) << c.what;
    EXPECT_EQ(w.view.menuChecks[Control::Keepajournal1], c.journal) << c.what;
    // The mask of 13 characters and the age of six digits are longer than their boxes let a user
    // type, so the limit must be raised before such a text is set.
    EXPECT_EQ(w.view.limitsBelowText, 0) << c.what;
    // Loading reads and never writes.
    EXPECT_EQ(settings.Read("s.ini"), ini) << c.what;

    // A load that leaves no sort type must also block saving. The warning is the only box, as the
    // load itself opened none.
    if (!c.canRun) {
      w.core->SaveSettings1Click();
      EXPECT_EQ(w.view.BoxTexts(), std::vector<Text>{QARN_T("Not all settings are defined !")})
          << c.what;
    }
  }
}

// The cases follow the order of the checks: reading the file, text or not, any known key, the sort
// type as a number, the folder on the disk, and last the view's own refusal to select it.
// Whichever check fails, the window must be as it was before.
TEST(WindowSettings, ARefusedFileChangesNoControlAndNoSetting) {
  using namespace std::string_literals;
  // Every refused file but the first two would untick the journal.
  struct Case {
    const char* what;
    std::string ini;  // empty: no file; "<folder>": the settings folder itself
    Text error;       // before the file's name where it ends in "in"
    // Whether the box also carries a reason below its text; a bad number and an invalid folder are
    // reported without one.
    bool details;
  };
  const Text noSettings = QARN_T("No settings in");
  // Each value is valid and differs from the starting state, so a setting applied before the
  // refusal would be noticed.
  const std::string good = "mask=*.jpg\nsortingby=4\nuseage=0\njournal=0\n";
  // The s suffix keeps the NUL bytes, where a plain literal would end at the first one. In the
  // case with "abc" the section has two sortingby lines, and the message shows that the first one
  // counts. Its folder is a good one, yet must not be selected, because the number is checked
  // before anything is applied.
  const std::vector<Case> cases = {
      {"no file", "", QARN_T("Unable to read"), true},
      {"a folder, not a file", "<folder>", QARN_T("Unable to read"), true},
      {"no section Settings", "[Other]\n" + good, noSettings, true},
      {"the section without a key of its own", "[Settings]\nmasks=*.jpg\n\n[Other]\n" + good,
       noSettings, true},
      {"random bytes", "\x89\xF3\x00\x17[Settings]\n"s + good, noSettings, true},
      {"a NUL in a value", "[Settings]\nfolder=/a\0b\n"s + good, noSettings, true},
      {"a key name that is no UTF-8", "[Settings]\nmas\xFFk=*.jpg\n" + good, noSettings, true},
      {"a sort type that is no number", "[Settings]\nfolder=%1\nsortingby=abc\n" + good,
       QARN_T("''abc'' is not a valid integer value."), false},
      {"a folder that is not there", "[Settings]\nfolder=/no/such/folder\n" + good,
       QARN_T("Invalid folder."), false},
      {"a folder the tree still shows that is gone from the disk", "[Settings]\nfolder=%2\n" + good,
       QARN_T("Invalid folder."), false},
      {"a folder on the disk the tree cannot find", "[Settings]\nfolder=%3\n" + good,
       QARN_T("Invalid folder."), false},
  };
  for (const Case& c : cases) {
    ScratchFolder settings;
    std::string ini = WithFolder(c.ini, InWork(QARN_T("other")));
    // "%2" stands for "gone", which is put into the view's tree below but not into the file
    // system, so the check of the disk refuses it.
    if (const std::size_t at = ini.find("%2"); at != std::string::npos) {
      ini.replace(at, 2, Utf8(InWork(QARN_T("gone"))));
    }
    // "%3" stands for "hidden", which is on the disk but not in the tree: it passes IsDirectory
    // and is refused by SelectFolder, the last step that can fail.
    if (const std::size_t at = ini.find("%3"); at != std::string::npos) {
      ini.replace(at, 2, Utf8(InWork(QARN_T("hidden"))));
    }
    const bool folderItself = ini == "<folder>";
    // For an empty text no file is written, so the path handed to the load leads nowhere.
    if (!ini.empty() && !folderItself) settings.Write("s.ini", ini);
    const Text file = folderItself ? settings.path().native() : settings / "s.ini";

    TestWindow w;
    w.fs.Add(QARN_T("other"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
    w.fs.Add(QARN_T("hidden"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
    w.view.folders.insert(InWork(QARN_T("other")));
    w.view.folders.insert(InWork(QARN_T("gone")));
    StartAsBeforeLoading(w);
    // A copy of the whole view, taken once the starting state is set up. It includes the lists of
    // status lines and list filters, so even a repeated entry with the same value would count as a
    // change.
    const FakeWindowView before = w.view;
    w.view.files = {file};
    w.core->LoadSettings1Click();

    ASSERT_EQ(w.view.boxes.size(), 1u) << c.what;
    EXPECT_TRUE(w.view.boxes[0].standard) << c.what;
    // An error that ends in a period is the whole text; the others are completed with the file's
    // path and a period.
    const Text expected =
        c.error.back() == QARN_T('.') ? c.error : c.error + QARN_T(" ") + file + QARN_T(".");
    EXPECT_EQ(w.view.boxes[0].text, expected) << c.what;
    EXPECT_EQ(w.view.boxes[0].details.empty(), !c.details) << c.what;
    for (const auto& [control, state] : before.controls) {
      EXPECT_EQ(w.view.controls[control].text, state.text) << c.what;
      EXPECT_EQ(w.view.controls[control].enabled, state.enabled) << c.what;
      EXPECT_EQ(w.view.controls[control].typedLength, state.typedLength) << c.what;
    }
    EXPECT_EQ(w.view.checked, before.checked) << c.what;
    EXPECT_EQ(w.view.selectedFolder, before.selectedFolder) << c.what;
    EXPECT_EQ(w.view.statuses, before.statuses) << c.what;
    EXPECT_EQ(w.view.listFilters, before.listFilters) << c.what;
    EXPECT_EQ(w.view.menuChecks, before.menuChecks) << c.what;

    // The journal setting too: a save writes what it wrote before.
    w.view.files = {settings / "after.ini"};
    // No control holds the journal setting that a run uses, only a menu check mark, so it is read
    // back through a save into a new file: journal=1 shows that the file's journal=0 was not taken
    // over.
    w.core->SaveSettings1Click();
    EXPECT_EQ(settings.Read("after.ini"),
              FileOf({"[Settings]", "folder=" + Utf8(WorkFolder()), "mask=*.txt", "sortingby=1",
                      "useage=1", "olderthan=7", "journal=1"}))
        << c.what;
  }
}

TEST(WindowSettings, AFolderMadeAfterTheStartLoads) {
  ScratchFolder settings;
  const Text later = InWork(QARN_T("later"));
  settings.Write("s.ini", WithFolder("[Settings]\nfolder=%1\nsortingby=2\n", later));
  TestWindow w;
  StartAsBeforeLoading(w);
  // Made by another program while the window was open; the tree finds it
  // once it reads the branch again.
  w.fs.Add(QARN_T("later"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
  // Added only after the window has started, so the load succeeds only if it asks the disk and the
  // tree at that moment rather than relying on what was there at the start.
  w.view.folders.insert(later);
  w.view.files = {settings / "s.ini"};
  w.core->LoadSettings1Click();
  EXPECT_TRUE(w.view.boxes.empty());
  EXPECT_EQ(w.view.selectedFolder, later);
  EXPECT_EQ(w.view.Status(), QARN_T("Selected Folder: ") + later);
  // The sort type is applied after the folder is selected, so this shows that the load went on to
  // its end.
  EXPECT_EQ(w.view.ControlText(Control::cbb1), QARN_T("Sort by file name first character"));
}

TEST(WindowSettings, ALoadedTextIsKeptWholeAndTypingStaysWithinTheBoxLimit) {
  ScratchFolder settings;
  // Both texts are over what can be typed: 13 characters against six for the mask, six digits
  // against four for the age.
  settings.Write("s.ini", "[Settings]\nmask=*.jpeg.backup\nuseage=1\nolderthan=123456\n");
  TestWindow w;
  w.StartOnWork(1);
  w.view.files = {settings / "s.ini"};
  w.core->LoadSettings1Click();
  // The steps below start from these two texts, so the test stops here if the load cut either of
  // them.
  ASSERT_EQ(w.view.ControlText(Control::edt1), QARN_T("*.jpeg.backup"));
  ASSERT_EQ(w.view.ControlText(Control::edt2), QARN_T("123456"));

  // Nothing more can be typed onto the whole text.
  w.view.Type(Control::edt1, QARN_T("x"));
  w.view.Type(Control::edt2, QARN_T("7"));
  EXPECT_EQ(w.view.ControlText(Control::edt1), QARN_T("*.jpeg.backup"));
  EXPECT_EQ(w.view.ControlText(Control::edt2), QARN_T("123456"));
  // The age falls back to "0" and its box to four digits.
  w.view.Tick(false);
  // Ticking again does not bring back the loaded "123456"; the "0" set by unticking stays.
  w.view.Tick(true);
  EXPECT_EQ(w.view.ControlText(Control::edt2), QARN_T("0"));
  // Once typing shortens it, the box takes no more than its limit again.
  w.view.Replace(Control::edt1, QARN_T("abcdefgh"));
  // Five digits are typed and four are kept, just as the eight letters of the mask are cut to six.
  w.view.Replace(Control::edt2, QARN_T("98765"));
  EXPECT_EQ(w.view.ControlText(Control::edt1), QARN_T("abcdef"));
  EXPECT_EQ(w.view.ControlText(Control::edt2), QARN_T("9876"));
  // No limit ever fell below the text a box held (a toolkit would cut it).
  EXPECT_EQ(w.view.limitsBelowText, 0);
}

}  // namespace
}  // namespace qarn::window
