// The preview, the undo of the last run and the journal setting of the
// window's core, on an in-memory folder with journals kept in memory.
#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "test_window.h"
#include "window_core.h"

namespace qarn::window {
namespace {

using gui::testing::ScratchFolder;
using testing::InWork;
using testing::TestWindow;
using testing::WorkFolder;

// Handed to StartOnWork, and to the view's Choose in MakesTheChecksOfARun, where a negative item
// means that nothing is chosen.
constexpr int kByExtension = 1;

// Adds one separator and no work folder. In("txt", "a.txt") is thus the relative name that AddFile
// and w.fs.At take here, while MoveEntry is given a full path, made by a second In around
// WorkFolder().
Text In(const Text& folder, const Text& name) { return folder + kSeparator + name; }

// The work folder with a file for each outcome, sorted by extension: two that
// move, one whose name is taken in its subfolder, one already in place.
void AddMixedFiles(TestWindow& w) {
  w.AddFile(QARN_T("a.txt"));
  w.AddFile(QARN_T("b.pdf"));
  w.AddFile(QARN_T("c.txt"));
  // Nothing follows the dot, so there is no extension to name a subfolder: the preview row has an
  // empty subfolder and counts as in place.
  w.AddFile(QARN_T("notes."));
  // This folder is there before the run, unlike pdf, which the run makes. The undo test needs both
  // kinds to tell which of them is removed afterwards.
  w.fs.Add(QARN_T("txt"), {FakeFileSystem::Kind::Directory, w.clock.now, w.clock.now, {}});
  // Takes the place that the upper c.txt would move to, so that one has to stay in the work
  // folder.
  w.AddFile(In(QARN_T("txt"), QARN_T("c.txt")));
}

// The Yes has to be queued before the click, since the question is asked while btn1Click is still
// running. The question stays in w.view.boxes, so a test that counts boxes later clears them first
// or counts it in.
void RunOrder(TestWindow& w) {
  w.view.answers.push_back(Answer::Yes);
  w.core->btn1Click();
}

TEST(WindowPreview, ListsWhatTheRunThenDoesAndChangesNothing) {
  TestWindow w;
  AddMixedFiles(w);
  // Windows' own file stays, and says why.
  FakeFileSystem::Entry desktop{FakeFileSystem::Kind::File, w.clock.now, w.clock.now, {}};
  // Gives the last expected row: a subfolder "ini" is still worked out for the file, but its
  // outcome is "would not move (system file)".
  desktop.system = true;
  w.fs.Add(QARN_T("desktop.ini"), desktop);
  w.StartOnWork(kByExtension);
  // Taken after the start, so that a difference found below can come only from the preview.
  const std::vector<Text> before = w.fs.Paths();

  w.core->Previeworder1Click();
  EXPECT_TRUE(w.view.boxes.empty());  // no question, nothing to warn of
  ASSERT_EQ(w.view.previews.size(), 1u);
  const PreviewRows& preview = w.view.previews[0];
  EXPECT_EQ(preview.folder, WorkFolder());
  EXPECT_EQ(w.fs.Paths(), before);
  EXPECT_TRUE(w.journals.files.empty());
  // Busy goes on once and off once, in that order. Without the closing false the window would go
  // on taking no input.
  EXPECT_EQ(w.view.busy, (std::vector<bool>{true, false}));

  struct Row {
    Text name, subfolder;
    PreviewOutcome outcome;
  };
  // The order counts, as rows are compared by position; the checks further down pick c.txt as row
  // 2 and desktop.ini as row 4.
  const std::vector<Row> expected = {
      {QARN_T("a.txt"), QARN_T("txt"), PreviewOutcome::WouldMove},
      {QARN_T("b.pdf"), QARN_T("pdf"), PreviewOutcome::WouldMove},
      {QARN_T("c.txt"), QARN_T("txt"), PreviewOutcome::WouldNotMove},
      {QARN_T("notes."), QARN_T(""), PreviewOutcome::InPlace},
      {QARN_T("desktop.ini"), QARN_T("ini"), PreviewOutcome::WouldNotMove},
  };
  // Has to be an ASSERT: with fewer rows than expected, the loop would read past the end of
  // preview.rows.
  ASSERT_EQ(preview.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(preview.rows[i].name, expected[i].name) << i;
    EXPECT_EQ(preview.rows[i].subfolder, expected[i].subfolder) << i;
    EXPECT_EQ(preview.rows[i].outcome, expected[i].outcome) << i;
  }
  // The wording for a taken name is left open here: there must be a reason, and the outcome text
  // must put it in brackets.
  EXPECT_FALSE(preview.rows[2].reason.empty());
  EXPECT_EQ(PreviewOutcomeText(preview.rows[2]),
            QARN_T("would not move (") + preview.rows[2].reason + QARN_T(")"));
  EXPECT_EQ(PreviewOutcomeText(preview.rows[4]), QARN_T("would not move (system file)"));
  // The five rows add up: a.txt and b.pdf move, c.txt and desktop.ini do not, notes. is in place.
  // The last count also shows the singular "is".
  EXPECT_EQ(PreviewCountsText(preview),
            QARN_T("2 files would move, 2 would not move, 1 is already in place"));

  // The run does just what the preview told, file by file.
  RunOrder(w);
  for (const PreviewRow& row : preview.rows) {
    const bool moved = row.outcome == PreviewOutcome::WouldMove;
    const Text name = row.name;
    // Rows that would not move and rows already in place are treated alike: both must still be
    // found directly in the work folder after the run.
    EXPECT_EQ(w.fs.At(name).has_value(), !moved) << name;
    if (moved) {
      EXPECT_TRUE(w.fs.At(In(row.subfolder, name)).has_value()) << name;
    }
  }
}

TEST(WindowPreview, MakesTheChecksOfARun) {
  struct Case {
    const char* what;
    bool folder;
    // An item of the sort type box, or -1 to leave it without a selection.
    int item;
    Text age;  // ticked and typed when not empty
    Text box;
    // Whether the box is the standard error box; in the table below this holds for the unreadable
    // age alone.
    bool standard;
  };
  // Each case fails one check and meets the others, so the text of the single box tells which
  // check stopped the preview.
  const std::vector<Case> cases = {
      {"no folder", false, kByExtension, {}, QARN_T("Please select a folder to order"), false},
      {"no sort type", true, -1, {}, QARN_T("Select a sorting type first !"), false},
      {"an age that is no number", true, kByExtension, QARN_T("3 weeks"),
       QARN_T("''3 weeks'' is not a valid integer value."), true},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.AddFile(QARN_T("a.txt"));
    // Start, not StartOnWork, because the folder and the sort type must stay unselected unless the
    // case asks for them.
    w.Start();
    if (c.folder) w.view.Click(WorkFolder());
    if (c.item >= 0) w.view.Choose(c.item);
    if (!c.age.empty()) {
      w.view.Tick(true);
      w.view.SetTyped(Control::edt2, c.age);
    }
    w.core->Previeworder1Click();
    // Comparing the whole list also proves that no second box follows the first, so the preview
    // stops at the failed check.
    EXPECT_EQ(w.view.BoxTexts(), std::vector<Text>{c.box}) << c.what;
    // The check above does not end the test, so at() is used: on an empty list it throws, where []
    // would be undefined.
    EXPECT_EQ(w.view.boxes.at(0).standard, c.standard) << c.what;
    EXPECT_TRUE(w.view.previews.empty()) << c.what;
    EXPECT_TRUE(w.fs.At(QARN_T("a.txt")).has_value()) << c.what;
  }
}

TEST(WindowUndo, TheMenuEntryFollowsTheSelectedFolder) {
  TestWindow w;
  // No run is ever made in this second folder, so selecting it must switch the entry off.
  const Text other = InWork(QARN_T("other"));
  w.view.folders.insert(other);
  w.AddFile(QARN_T("a.txt"));
  w.StartOnWork(kByExtension);
  EXPECT_FALSE(w.view.IsEnabled(Control::Undolastorder1));

  RunOrder(w);
  EXPECT_TRUE(w.view.IsEnabled(Control::Undolastorder1));
  w.view.Click(other);
  EXPECT_FALSE(w.view.IsEnabled(Control::Undolastorder1));
  // Coming back must switch the entry on again, so its state has to be worked out on selection and
  // not just set at the end of a run.
  w.view.Click(WorkFolder());
  EXPECT_TRUE(w.view.IsEnabled(Control::Undolastorder1));

  w.view.answers.push_back(Answer::Yes);
  w.core->Undolastorder1Click();
  // The undo used up the one run of this folder, and the entry must show that without a new
  // selection.
  EXPECT_FALSE(w.view.IsEnabled(Control::Undolastorder1));
}

TEST(WindowUndo, AsksFirstAndMovesTheFilesBackOnYes) {
  TestWindow w;
  AddMixedFiles(w);
  w.StartOnWork(kByExtension);
  RunOrder(w);
  ASSERT_TRUE(w.fs.At(In(QARN_T("txt"), QARN_T("a.txt"))).has_value());
  const std::vector<Text> ordered = w.fs.Paths();
  // Drops the question that RunOrder left, so that BoxTexts holds just what the undo shows.
  w.view.boxes.clear();
  // The base for both answers: No must leave this count as it is, Yes must add exactly one.
  const int refreshes = w.view.refreshes;

  const Text question = QARN_T("Take back the order of ") + WorkFolder() +
                        QARN_T(
                            " made on 2024-06-15 12:00, moving its files back out of their "
                            "subfolders ?");
  // After a No the files, the views and the menu entry must be as before, which is what lets the
  // same undo be asked for again below.
  w.view.answers.push_back(Answer::No);
  w.core->Undolastorder1Click();
  EXPECT_EQ(w.view.BoxTexts(), std::vector<Text>{question});
  EXPECT_EQ(w.fs.Paths(), ordered);
  EXPECT_EQ(w.view.refreshes, refreshes);
  EXPECT_TRUE(w.view.IsEnabled(Control::Undolastorder1));

  w.view.boxes.clear();
  w.view.answers.push_back(Answer::Yes);
  w.core->Undolastorder1Click();
  // When all files go back, the question remains the only box; the result is told in the status
  // line instead.
  EXPECT_EQ(w.view.BoxTexts(), std::vector<Text>{question});
  EXPECT_TRUE(w.fs.At(QARN_T("a.txt")).has_value());
  EXPECT_TRUE(w.fs.At(QARN_T("b.pdf")).has_value());
  // The subfolder the run made goes; the one that was there stays, with the
  // file that was in it before.
  EXPECT_FALSE(w.fs.At(QARN_T("pdf")).has_value());
  EXPECT_TRUE(w.fs.At(In(QARN_T("txt"), QARN_T("c.txt"))).has_value());
  EXPECT_EQ(w.view.refreshes, refreshes + 1);
  const Text back = QARN_T(" moved back to: ") + WorkFolder() + kSeparator;
  const std::vector<Text>& statuses = w.view.statuses;
  // Searched for in all the statuses, because a later one, at the end the summary, replaces the
  // line of each file.
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), QARN_T("file: a.txt") + back),
            statuses.end());
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), QARN_T("file: b.pdf") + back),
            statuses.end());
  // Counts a.txt and b.pdf, the two files the run moved. The others never left their place, so the
  // undo has nothing to do for them.
  EXPECT_EQ(w.view.Status(), QARN_T("Finished ! 2 moved back"));
  EXPECT_FALSE(w.view.progressShown);
}

TEST(WindowUndo, AFileThatCannotGoBackIsReportedAsARunReportsIt) {
  TestWindow w;
  w.AddFile(QARN_T("a.txt"));
  w.AddFile(QARN_T("b.txt"));
  w.StartOnWork(kByExtension);
  RunOrder(w);
  // The user moved one of the files on since the run.
  ASSERT_TRUE(w.fs.MoveEntry(In(WorkFolder(), In(QARN_T("txt"), QARN_T("a.txt"))),
                             In(WorkFolder(), QARN_T("kept.txt")))
                  .ok());
  w.view.boxes.clear();

  w.view.answers.push_back(Answer::Yes);
  w.core->Undolastorder1Click();
  // The question is box 0 and the warning box 1; the ASSERT keeps the lines below from reading a
  // box that is not there.
  ASSERT_EQ(w.view.boxes.size(), 2u);
  EXPECT_EQ(w.view.boxes[1].kind, BoxKind::Warning);
  EXPECT_EQ(w.view.boxes[1].text, QARN_T("1 file could not be moved."));
  EXPECT_EQ(w.view.boxes[1].details, QARN_T("file: a.txt not moved back to: ") + WorkFolder() +
                                         kSeparator + QARN_T(" (no longer in its subfolder)"));
  // One file that cannot go back must not keep the others from going back.
  EXPECT_TRUE(w.fs.At(QARN_T("b.txt")).has_value());
}

// A journal damaged since the run: what could be read goes back, and the
// warning tells each line that could not be.
TEST(WindowUndo, ALineOfTheJournalThatCannotBeReadIsReportedAsAFileThatStayed) {
  TestWindow w;
  w.AddFile(QARN_T("a.txt"));
  w.AddFile(QARN_T("b.txt"));
  w.StartOnWork(kByExtension);
  RunOrder(w);
  ASSERT_EQ(w.journals.files.size(), 1u);
  // The name is copied for the checks at the end, while bytes is a reference, so the edit below
  // changes the stored journal itself.
  const std::string name = w.journals.files.begin()->first;
  std::string& bytes = w.journals.files.begin()->second;
  // 11 is the length of "M txt a.txt". The stray % makes the name malformed but leaves the line
  // breaks alone, so one record is lost and the rest stays readable. If the record were not found,
  // replace would throw on the npos that find returns.
  bytes.replace(bytes.find("M txt a.txt"), 11, "M txt a%.txt");
  w.view.boxes.clear();

  w.view.answers.push_back(Answer::Yes);
  w.core->Undolastorder1Click();
  ASSERT_EQ(w.view.boxes.size(), 2u);
  EXPECT_EQ(w.view.boxes[1].kind, BoxKind::Warning);
  EXPECT_EQ(w.view.boxes[1].text,
            QARN_T("1 line of its journal could not be read; the order is not marked as taken "
                   "back."));
  // Text(1, kSeparator) makes a text of one character. Adding the bare character to the literal
  // would shift a pointer instead of joining texts.
  EXPECT_EQ(w.view.boxes[1].details, QARN_T("journal: memory") + Text(1, kSeparator) +
                                         AsciiText(name) +
                                         QARN_T(" line 7 not read (a malformed name)"));
  EXPECT_TRUE(w.fs.At(QARN_T("b.txt")).has_value());
  // The unread line named this file, so it stays in the subfolder where the run put it.
  EXPECT_TRUE(w.fs.At(In(QARN_T("txt"), QARN_T("a.txt"))).has_value());
  // The journal is kept under its name, in line with the warning that the order is not marked as
  // taken back.
  EXPECT_EQ(w.journals.files.count(name), 1u);
}

TEST(WindowJournal, TurnedOffARunWritesNoneAndCannotBeTakenBack) {
  TestWindow w;
  w.AddFile(QARN_T("a.txt"));
  w.StartOnWork(kByExtension);
  EXPECT_EQ(w.view.menuChecks[Control::Keepajournal1], true);

  // The handler flips the setting, so a second click further down turns it on again.
  w.core->Keepajournal1Click();
  EXPECT_EQ(w.view.menuChecks[Control::Keepajournal1], false);
  RunOrder(w);
  EXPECT_TRUE(w.fs.At(In(QARN_T("txt"), QARN_T("a.txt"))).has_value());
  EXPECT_TRUE(w.journals.files.empty());
  EXPECT_FALSE(w.view.IsEnabled(Control::Undolastorder1));

  w.core->Keepajournal1Click();
  EXPECT_EQ(w.view.menuChecks[Control::Keepajournal1], true);
}

TEST(WindowUndo, TheEntryNamesTheRunItTakesBackAndIsOffAfterARunWithoutJournal) {
  TestWindow w;
  w.AddFile(QARN_T("a.txt"));
  w.AddFile(QARN_T("b.pdf"));
  w.StartOnWork(kByExtension);
  EXPECT_EQ(w.view.ControlText(Control::Undolastorder1), QARN_T("Undo last order"));
  RunOrder(w);
  EXPECT_TRUE(w.view.IsEnabled(Control::Undolastorder1));
  // The entry counts the files the run moved, here a.txt and b.pdf, beside the time of the run.
  EXPECT_EQ(w.view.ControlText(Control::Undolastorder1),
            QARN_T("Undo last order (2024-06-15 12:00, 2 files)"));

  // A later run without a journal: the journaled one is no longer the last
  // order, and taking it back now would leave the later moves behind.
  w.AddFile(QARN_T("c.txt"));
  w.core->Keepajournal1Click();
  RunOrder(w);
  ASSERT_TRUE(w.fs.At(In(QARN_T("txt"), QARN_T("c.txt"))).has_value());
  EXPECT_FALSE(w.view.IsEnabled(Control::Undolastorder1));
  EXPECT_EQ(w.view.ControlText(Control::Undolastorder1), QARN_T("Undo last order"));
  // Selecting the folder again looks for its last run anew, and that must not bring back the older
  // journal.
  w.view.Click(WorkFolder());
  EXPECT_FALSE(w.view.IsEnabled(Control::Undolastorder1));
  // A run without a journal that moved nothing changes nothing of that.
  RunOrder(w);
  EXPECT_FALSE(w.view.IsEnabled(Control::Undolastorder1));

  // The next run with a journal is the one the entry offers: one file.
  w.core->Keepajournal1Click();
  // The only file still to be moved, since the earlier ones already lie in their subfolders. Hence
  // "1 file" in the caption, in the singular.
  w.AddFile(QARN_T("d.txt"));
  RunOrder(w);
  EXPECT_TRUE(w.view.IsEnabled(Control::Undolastorder1));
  EXPECT_EQ(w.view.ControlText(Control::Undolastorder1),
            QARN_T("Undo last order (2024-06-15 12:00, 1 file)"));
}

TEST(WindowUndo, IsRefusedWhileAWatchOrdersTheFolder) {
  TestWindow w;
  w.AddFile(QARN_T("a.txt"));
  w.StartOnWork(kByExtension);
  RunOrder(w);
  w.view.boxes.clear();
  {
    // The watch lasts as long as this object, so the closing brace of the block ends it.
    FakeWatchLocks::Held watch(w.watchLocks.watches);
    // An answer is needed although the undo is refused: the question comes before the warning
    // about the watch.
    w.view.answers.push_back(Answer::Yes);
    w.core->Undolastorder1Click();
    ASSERT_EQ(w.view.boxes.size(), 2u);  // the question, then the warning
    EXPECT_EQ(w.view.boxes[1].kind, BoxKind::Warning);
    EXPECT_EQ(w.view.boxes[1].text, QARN_T("qarn --watch is running on ") + WorkFolder() +
                                        QARN_T(": stop it before taking back an order."));
    EXPECT_TRUE(w.fs.At(In(QARN_T("txt"), QARN_T("a.txt"))).has_value());
    // The refusal must leave the entry on, or the user could not try again once the watch has been
    // stopped.
    EXPECT_TRUE(w.view.IsEnabled(Control::Undolastorder1));
  }
  // Once the watch has ended, the undo goes ahead, holding the lock.
  w.view.answers.push_back(Answer::Yes);
  w.core->Undolastorder1Click();
  EXPECT_TRUE(w.fs.At(QARN_T("a.txt")).has_value());
  // The undo must have let go of its own lock by the time the click returns.
  EXPECT_FALSE(w.watchLocks.undoing);
}

TEST(WindowJournal, AJournalThatCannotBeWrittenEndsTheRunBeforeAnyMove) {
  TestWindow w;
  w.AddFile(QARN_T("a.txt"));
  w.StartOnWork(kByExtension);
  // Lets the creation of the journal fail; the text given here must turn up in brackets in the
  // error box.
  w.journals.createFails = {Status::AccessDenied, QARN_T("Permission denied")};
  RunOrder(w);
  ASSERT_EQ(w.view.boxes.size(), 2u);  // the question, then the error
  EXPECT_TRUE(w.view.boxes[1].standard);
  EXPECT_EQ(w.view.boxes[1].text, QARN_T("Can't write the journal in memory (Permission denied)"));
  EXPECT_EQ(w.view.Status(), w.view.boxes[1].text);
  // The journal comes before the moves, so a failure there must leave the file where it was.
  EXPECT_TRUE(w.fs.At(QARN_T("a.txt")).has_value());
  EXPECT_FALSE(w.view.IsEnabled(Control::Undolastorder1));
}

TEST(WindowJournal, TheSettingIsLoadedAndAMissingKeyMeansOn) {
  struct Case {
    const char* what;
    std::string ini;
    // The setting before the load. It is the opposite of the expected one in each case, so a load
    // that changed nothing would fail the test.
    bool startsOn;
    bool on;
  };
  const std::vector<Case> cases = {
      {"off", "[Settings]\njournal=0\n", true, false},
      {"on", "[Settings]\njournal=1\n", false, true},
      {"a file saved before the key existed", "[Settings]\nmask=*.*\n", false, true},
  };
  for (const Case& c : cases) {
    ScratchFolder settings;
    settings.Write("s.ini", c.ini);
    TestWindow w;
    w.AddFile(QARN_T("a.txt"));
    w.StartOnWork(kByExtension);
    // A fresh window keeps a journal, so one click is enough to start from off.
    if (!c.startsOn) w.core->Keepajournal1Click();
    w.view.files = {settings / "s.ini"};
    w.core->LoadSettings1Click();
    EXPECT_EQ(w.view.menuChecks[Control::Keepajournal1], c.on) << c.what;
    RunOrder(w);
    // A run shows that the loaded setting is acted on, not just ticked in the menu.
    EXPECT_EQ(w.journals.files.empty(), !c.on) << c.what;
  }
}

}  // namespace
}  // namespace qarn::window
