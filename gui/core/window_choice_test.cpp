// The folder a run, a preview or an undo goes to: never the program's own,
// and never another than the one the user chose, whatever became of it.
#include <gtest/gtest.h>

#include <functional>

#include "test_window.h"
#include "window_core.h"
#include "window_texts.h"

namespace qarn::window {
namespace {

using testing::InWork;
using testing::TestWindow;
using testing::WorkFolder;

// Drives the window core through its Order, Preview and Undo handlers on an in-memory folder and
// checks which folder, if any, they work on. A test fills the fake file system, starts the core
// with the work folder selected and a sort type chosen, and then changes what the choice stands
// on. Answers are queued in the view before the handler runs, because a confirmation takes its
// reply from there. Refusals show in the boxes and in a snapshot of the file system that must
// equal its contents afterwards.
enum class Action { Order, Preview, Undo };

void Act(TestWindow& w, Action action) {
  switch (action) {
    case Action::Order:
      w.core->btn1Click();
      break;
    case Action::Preview:
      w.core->Previeworder1Click();
      break;
    case Action::Undo:
      w.core->Undolastorder1Click();
      break;
  }
}

TEST(WindowChoice, TheFolderThatHoldsTheProgramIsNeitherOrderedNorPreviewed) {
  struct Case {
    const char* what;
    Text program;
    Action action;
    bool refused;
  };
  const Text sep(1, kSeparator);
  // The folder that directly holds the program is what counts. With the work folder selected, a
  // program at work/qarng is refused, while one at work/tools/qarng lies in a folder below it and
  // the run goes ahead.
  const std::vector<Case> cases = {
      {"order", InWork(QARN_T("qarng")), Action::Order, true},
      {"preview", InWork(QARN_T("qarng")), Action::Preview, true},
      {"a program elsewhere", sep + QARN_T("opt") + sep + QARN_T("qarng"), Action::Order, false},
      {"a program in a subfolder", InWork(QARN_T("tools")) + sep + QARN_T("qarng"), Action::Order,
       false},
  };
  for (const Case& c : cases) {
    TestWindow w;
    // Must be set before StartOnWork, since Start copies the path into the core's services.
    w.program = c.program;
    w.AddFile(QARN_T("qarng"));
    w.fs.Add(QARN_T("tools"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
    w.AddFile(QARN_T("tools") + sep + QARN_T("qarng"));
    const FakeFileSystem::Snapshot before = w.fs.Contents();
    w.StartOnWork(1);
    // Yes is queued for the refused cases too, so that an unchanged folder cannot be the result of
    // a declined question.
    w.view.answers = {Answer::Yes};
    Act(w, c.action);
    if (c.refused) {
      // Exactly one box means that the warning came instead of the question, not after it.
      ASSERT_EQ(w.view.boxes.size(), 1u) << c.what;
      EXPECT_EQ(w.view.boxes[0].kind, BoxKind::Warning) << c.what;
      EXPECT_EQ(w.view.boxes[0].text, ProgramFolderText()) << c.what;
      EXPECT_TRUE(w.view.previews.empty()) << c.what;
      EXPECT_EQ(w.fs.Contents(), before) << c.what;
    } else {
      ASSERT_FALSE(w.view.boxes.empty()) << c.what;
      EXPECT_EQ(w.view.boxes[0].kind, BoxKind::Confirmation) << c.what;
      EXPECT_EQ(w.fs.At(QARN_T("qarng")), std::nullopt) << c.what;  // ordered into noExt
    }
  }
}

TEST(WindowChoice, AFolderChosenThatWentAwayIsNeverRunOn) {
  const Text sep(1, kSeparator);
  const Text sub = InWork(QARN_T("sub"));
  const Text gone = ChosenFolderGoneText();
  struct Case {
    const char* what;
    Action action;
    std::function<void(TestWindow&)> meanwhile;  // after sub was chosen
    bool asked;                                  // the question came before the refusal
    bool whileAsked;                             // `meanwhile` happens during the question
  };
  const auto renameAway = [sub](TestWindow& w) {
    ASSERT_TRUE(w.fs.MoveEntry(sub, InWork(QARN_T("renamed"))).ok());
  };
  // The path exists again but leads to a different folder, so a check of the path alone would not
  // notice the change.
  const auto replace = [sub, renameAway](TestWindow& w) {
    renameAway(w);
    w.fs.Add(QARN_T("sub"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
  };
  // Sets the view's field directly instead of going through Click, so the view's selection differs
  // from the folder last clicked.
  const auto moveSelection = [](TestWindow& w) { w.view.selectedFolder = WorkFolder(); };
  const std::vector<Case> cases = {
      {"order, gone before", Action::Order, renameAway, false, false},
      {"preview, gone before", Action::Preview, renameAway, false, false},
      {"order, another folder by that name", Action::Order, replace, false, false},
      {"order, gone during the question", Action::Order, renameAway, true, true},
      {"order, replaced during the question", Action::Order, replace, true, true},
      {"order, the view moved the selection by itself", Action::Order, moveSelection, false, false},
      {"preview, the view moved the selection by itself", Action::Preview, moveSelection, false,
       false},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.fs.Add(QARN_T("sub"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
    w.AddFile(QARN_T("sub") + sep + QARN_T("a.txt"));
    // Gives the work folder a file of its own, so that a run which strayed there from sub would
    // show in the snapshot.
    w.AddFile(QARN_T("b.txt"));
    w.view.folders.insert(sub);
    w.StartOnWork(1);
    w.view.Click(sub);
    // What the folder holds once the change was made: nothing moves after it.
    FakeFileSystem::Snapshot before;
    if (c.whileAsked) {
      // The hook makes the change while the question is open, so the Yes that follows is about a
      // folder that is already gone or replaced. The snapshot is taken inside it, or the change
      // itself would count as a difference.
      w.view.whileAsked = [&w, &c, &before] {
        c.meanwhile(w);
        before = w.fs.Contents();
      };
    } else {
      c.meanwhile(w);
      before = w.fs.Contents();
    }
    w.view.answers = {Answer::Yes};
    Act(w, c.action);
    std::vector<BoxKind> kinds;
    for (const auto& box : w.view.boxes) kinds.push_back(box.kind);
    // A change during the question gives the confirmation first and the warning after the answer;
    // an earlier change gives the warning alone.
    const std::vector<BoxKind> expected =
        c.asked ? std::vector<BoxKind>{BoxKind::Confirmation, BoxKind::Warning}
                : std::vector<BoxKind>{BoxKind::Warning};
    EXPECT_EQ(kinds, expected) << c.what;
    EXPECT_EQ(w.view.boxes.back().text, gone) << c.what;
    EXPECT_FALSE(w.view.boxes.back().standard) << c.what;
    EXPECT_EQ(w.view.Status(), gone) << c.what;
    EXPECT_TRUE(w.view.previews.empty()) << c.what;
    // A run that starts records busy as true and later false, so an empty list shows that none
    // began.
    EXPECT_TRUE(w.view.busy.empty()) << c.what;
    EXPECT_EQ(w.fs.Contents(), before) << c.what;
  }
}

TEST(WindowChoice, AChosenFolderFollowedToItsNewNameIsRunOn) {
  const Text sep(1, kSeparator);
  TestWindow w;
  w.fs.Add(QARN_T("sub"), {FakeFileSystem::Kind::Directory, {}, {}, {}});
  w.view.folders.insert(InWork(QARN_T("sub")));
  w.StartOnWork(1);
  w.view.Click(InWork(QARN_T("sub")));
  ASSERT_TRUE(w.fs.MoveEntry(InWork(QARN_T("sub")), InWork(QARN_T("new"))).ok());
  // The tree found it again by its identity and selects it under its new name.
  w.view.Click(InWork(QARN_T("new")));
  // No is enough here: the question names the folder the run would go to, and nothing has to move
  // to prove it.
  w.view.answers = {Answer::No};
  w.core->btn1Click();
  ASSERT_EQ(w.view.boxes.size(), 1u);
  EXPECT_EQ(w.view.boxes[0].kind, BoxKind::Confirmation);
  EXPECT_NE(w.view.boxes[0].text.find(InWork(QARN_T("new"))), Text::npos);
}

TEST(WindowChoice, ASelectionThatWentAwayLeavesNothingToRunOn) {
  TestWindow w;
  w.AddFile(QARN_T("a.txt"));
  w.StartOnWork(1);
  w.view.answers = {Answer::Yes};
  // Makes a real order first, so that there is something to undo and the disabled Undo below is
  // due to the lost selection.
  w.core->btn1Click();
  ASSERT_TRUE(w.view.IsEnabled(Control::Undolastorder1));
  const FakeFileSystem::Snapshot ordered = w.fs.Contents();
  w.view.LoseSelection();
  EXPECT_EQ(w.view.Status(), ChosenFolderGoneText());
  EXPECT_FALSE(w.view.IsEnabled(Control::Undolastorder1));
  for (const Action action : {Action::Order, Action::Preview, Action::Undo}) {
    w.view.boxes.clear();
    w.view.answers = {Answer::Yes};
    // Calls the handlers directly although the controls may be disabled, so the refusal has to
    // come from the handlers themselves.
    Act(w, action);
    ASSERT_EQ(w.view.BoxTexts(), std::vector<Text>{QARN_T("Please select a folder to order")});
  }
  EXPECT_EQ(w.fs.Contents(), ordered);
}

}  // namespace
}  // namespace qarn::window
