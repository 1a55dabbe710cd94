// The run flow of the window's core: the checks, the question, the run with
// its status lines and progress, and the boxes after it, driven through a
// fake view on an in-memory folder.
#include <gtest/gtest.h>

#include "test_window.h"
#include "window_core.h"

namespace qarn::window {
namespace {

using testing::InWork;
using testing::TestWindow;
using testing::WorkFolder;
using Box = testing::FakeWindowView::Box;

// The run's lines for the work folder.
Text Line(const Text& name, const TChar* verb, const Text& key) {
  // The verb carries its own blanks, so only the separators are added here. Line("a.txt", " moved
  // to: ", "txt") gives "file: a.txt moved to: ", then the work folder, a separator, "txt" and a
  // closing separator.
  return QARN_T("file: ") + name + verb + WorkFolder() + kSeparator + key + kSeparator;
}

TEST(WindowRun, TheQuestionNamesMaskAgeSortTypeAndFolder) {
  struct Case {
    Text mask;
    Text age;  // empty: the age checkbox stays unticked
    int item;
    Text question;  // the folder follows
  };
  const std::vector<Case> cases = {
      {QARN_T("*.*"), QARN_T(""), 1,
       QARN_T("Continue Moving files: *.* older then 0 days \n\r"
              "Sort by file name extension into subfolders in: ")},
      {QARN_T("*.jpg"), QARN_T("30"), 3,
       QARN_T("Continue Moving files: *.jpg older then 30 days \n\r"
              "Sort by file year modified into subfolders in: ")},
      {QARN_T(""), QARN_T(""), 7,
       QARN_T("Continue Moving files:  older then 0 days \n\r"
              "sort by file year.month created into subfolders in: ")},
      {QARN_T("*.jpg"), QARN_T(""), 8,
       QARN_T("Continue Moving files: *.jpg older then 0 days \n\r"
              "Sort by file date taken into subfolders in: ")},
      // As a settings file can leave it: the age is named as it stands.
      {QARN_T("*.*"), QARN_T("3 weeks"), 1,
       QARN_T("Continue Moving files: *.* older then 3 weeks days \n\r"
              "Sort by file name extension into subfolders in: ")},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.StartOnWork(c.item);
    w.view.Replace(Control::edt1, c.mask);
    if (!c.age.empty()) {
      w.view.Tick(true);
      w.view.SetTyped(Control::edt2, c.age);
    }
    w.core->btn1Click();
    ASSERT_EQ(w.view.boxes.size(), 1u);
    EXPECT_EQ(w.view.boxes[0].kind, BoxKind::Confirmation);
    EXPECT_EQ(w.view.boxes[0].text, c.question + WorkFolder() + QARN_T(" ?"));
  }
}

// The rows follow the order of the checks in ExecuteOrder: the folder, the question, then the sort
// type. That is why the row without a sort type expects two boxes, the question first and the
// warning only after a Yes.
TEST(WindowRun, WhatStopsARunBeforeItStarts) {
  struct Case {
    const char* what;
    bool folderSelected;
    Text folderPath;
    int item;
    // The first two rows stop before the question is asked, so their Yes decides nothing; it shows
    // that the missing folder or path is what ends the run.
    Answer answer;
    std::vector<Text> boxes;
  };
  const Text question = QARN_T("Continue Moving files: *.* older then 0 days \n\r");
  const std::vector<Case> cases = {
      {"no folder", false, {}, 1, Answer::Yes, {QARN_T("Please select a folder to order")}},
      {"a folder without a path", true, QARN_T(""), 1, Answer::Yes, {}},
      {"answered No",
       true,
       WorkFolder(),
       1,
       Answer::No,
       {question + QARN_T("Sort by file name extension into subfolders in: ") + WorkFolder() +
        QARN_T(" ?")}},
      {"no sort type",
       true,
       WorkFolder(),
       -1,
       Answer::Yes,
       {question + QARN_T("Select a sorting type into subfolders in: ") + WorkFolder() +
            QARN_T(" ?"),
        QARN_T("Select a sorting type first !")}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.AddFile(QARN_T("a.txt"));
    w.Start();
    if (c.folderSelected) w.view.Click(c.folderPath);
    if (c.item >= 0) w.view.Choose(c.item);
    // Selecting a folder writes a status line of its own. The copy is taken after the selection
    // and before the click, so that the comparison below fails on any line the stopped run adds.
    const std::vector<Text> statuses = w.view.statuses;
    w.view.answers = {c.answer};
    w.core->btn1Click();
    EXPECT_EQ(w.view.BoxTexts(), c.boxes) << c.what;
    for (const Box& box : w.view.boxes) EXPECT_FALSE(box.standard) << c.what;
    EXPECT_EQ(w.fs.Paths(), std::vector<Text>{QARN_T("a.txt")}) << c.what;
    EXPECT_EQ(w.view.statuses, statuses) << c.what;
    EXPECT_EQ(w.view.refreshes, 0) << c.what;
    // The busy state is entered only after every check has passed, so a stopped run must not have
    // switched it at all, not even on and off again.
    EXPECT_TRUE(w.view.busy.empty()) << c.what;
  }
}

TEST(WindowRun, YesOrdersTheFolderShowingEachLineAndRefreshesTheViews) {
  for (const bool fromMenu : {false, true}) {
    TestWindow w;
    w.AddFile(QARN_T("a.txt"));
    w.AddFile(QARN_T("README"));
    w.StartOnWork(1);
    std::vector<bool> runningWhilePainted;
    w.view.duringRun = [&w, &runningWhilePainted] {
      runningWhilePainted.push_back(w.core->Running());
    };
    w.view.answers = {Answer::Yes};
    if (fromMenu) {
      w.core->Executeorder1Click();
    } else {
      w.core->btn1Click();
    }

    const Text sep(1, kSeparator);
    EXPECT_EQ(w.fs.Paths(),
              (std::vector<Text>{QARN_T("noExt"), QARN_T("noExt") + sep + QARN_T("README"),
                                 QARN_T("txt"), QARN_T("txt") + sep + QARN_T("a.txt")}));
    const std::vector<Text> lines = {
        QARN_T("Selected Folder: ") + WorkFolder(),
        QARN_T("Processing, sort by file extention *.*..."),
        Line(QARN_T("a.txt"), QARN_T(" moved to: "), QARN_T("txt")),
        Line(QARN_T("README"), QARN_T(" moved to: "), QARN_T("noExt")),
        QARN_T("Finished ! 2 moved"),
    };
    EXPECT_EQ(w.view.statuses, lines);
    EXPECT_EQ(w.view.BoxTexts().size(), 1u);  // the question only
    EXPECT_EQ(w.view.refreshes, 1);
    // Busy from before the first line to after the last; "." and ".." and
    // the two files each counted.
    EXPECT_EQ(w.view.busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(w.view.progress.front(), (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_EQ(w.view.progress.back(), (std::pair<std::size_t, std::size_t>{4, 4}));
    EXPECT_FALSE(w.view.progressShown);
    ASSERT_FALSE(runningWhilePainted.empty());
    EXPECT_EQ(runningWhilePainted, std::vector<bool>(runningWhilePainted.size(), true));
    EXPECT_FALSE(w.core->Running());
  }
}

TEST(WindowRun, FilesThatStayAreCountedInAWarningWithTheirLines) {
  // "notes." has an empty extension: it is already in its folder; and
  // desktop.ini is a system file, which stays. Neither is a failure, and
  // neither is listed. The status bar counts the files moved, and the others
  // when there are any.
  struct Case {
    std::vector<Text> failing;
    bool withInPlace;
    Text warning;  // empty: no warning
    Text status;
    bool taken = false;  // the failing files' names are taken in "txt" rather than refused
  };
  const std::vector<Case> cases = {
      {{QARN_T("b.txt")},
       false,
       QARN_T("1 file could not be moved."),
       QARN_T("Finished ! 2 moved, 1 not moved")},
      {{QARN_T("a.txt"), QARN_T("b.txt")},
       true,
       QARN_T("2 files could not be moved."),
       QARN_T("Finished ! 1 moved, 2 not moved, 2 already in place")},
      {{}, true, {}, QARN_T("Finished ! 3 moved, 2 already in place")},
      // Nothing is ever replaced: the file stays where it is.
      {{QARN_T("a.txt")},
       false,
       QARN_T("1 file could not be moved."),
       QARN_T("Finished ! 2 moved, 1 not moved"),
       true},
  };
  for (const Case& c : cases) {
    TestWindow w;
    for (const TChar* name : {QARN_T("a.txt"), QARN_T("b.txt"), QARN_T("c.txt")}) w.AddFile(name);
    if (c.withInPlace) {
      w.AddFile(QARN_T("notes."));
      FakeFileSystem::Entry desktop{FakeFileSystem::Kind::File, w.clock.now, w.clock.now, {}};
      desktop.system = true;
      w.fs.Add(QARN_T("desktop.ini"), desktop);
    }
    if (c.taken) {
      w.fs.Add(QARN_T("txt"), {FakeFileSystem::Kind::Directory, w.clock.now, w.clock.now, {}});
    }
    for (const Text& name : c.failing) {
      if (c.taken) {
        w.AddFile(QARN_T("txt") + Text(1, kSeparator) + name);
      } else {
        w.fs.FailMove(name, Status::AccessDenied, QARN_T("Permission denied"));
      }
    }
    w.StartOnWork(1);
    w.view.answers = {Answer::Yes};
    w.core->btn1Click();

    EXPECT_EQ(w.view.Status(), c.status);
    EXPECT_EQ(w.view.refreshes, 1);  // before the warning
    if (c.warning.empty()) {
      EXPECT_EQ(w.view.boxes.size(), 1u);  // the question only
      continue;
    }
    ASSERT_EQ(w.view.boxes.size(), 2u);
    EXPECT_EQ(w.view.boxes[1].kind, BoxKind::Warning);
    EXPECT_EQ(w.view.boxes[1].text, c.warning);
    Text details;
    for (const Text& name : c.failing) {
      if (!details.empty()) details += QARN_T("\n");
      details += Line(name, QARN_T(" not moved to: "), QARN_T("txt")) + QARN_T(" (");
      // A taken name is told in the system's own words, which differ by platform.
      if (!c.taken) details += QARN_T("Permission denied)");
    }
    if (c.taken) {
      const Text& shown = w.view.boxes[1].details;
      EXPECT_EQ(shown.substr(0, details.size()), details);
      EXPECT_GT(shown.size(), details.size() + 1);
      EXPECT_EQ(shown.back(), QARN_T(')'));
    } else {
      EXPECT_EQ(w.view.boxes[1].details, details);
    }
    // A file that stays keeps its own content, and so does the one in the way.
    for (const Text& name : c.failing) {
      EXPECT_EQ(w.fs.At(name).value_or(FakeFileSystem::Entry{}).content, name);
      const Text inTheWay = QARN_T("txt") + Text(1, kSeparator) + name;
      if (c.taken) {
        EXPECT_EQ(w.fs.At(inTheWay).value_or(FakeFileSystem::Entry{}).content, inTheWay);
      }
    }
  }
}

TEST(WindowRun, AFailureEndsTheRunInTheStandardErrorBoxAndTheWindowGoesOn) {
  struct Case {
    const char* what;
    int item;
    Text age;  // loaded past the box's rules; empty: none
    bool unreadableFolder;
    Text error;
    bool started;  // the run began before it failed
  };
  const std::vector<Case> cases = {
      // The box and the status bar name the file and the reason, as the
      // console's error line does.
      {"a time that cannot be read",
       0,
       {},
       false,
       QARN_T("Invalid argument to date encode (reading the modification time of ") +
           InWork(QARN_T("dangling")) + QARN_T(": No such file or directory)"),
       true},
      {"a folder that cannot be read",
       1,
       {},
       true,
       QARN_T("Can't read folder ") + WorkFolder() + QARN_T(" (Permission denied)"),
       true},
      {"an age that is no number", 1, QARN_T("3 weeks"), false,
       QARN_T("''3 weeks'' is not a valid integer value."), false},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.AddFile(QARN_T("a.txt"));
    w.fs.Add(QARN_T("dangling"), {FakeFileSystem::Kind::DanglingLink, {}, w.clock.now, {}});
    if (c.unreadableFolder) w.fs.FailOpen(Status::AccessDenied, QARN_T("Permission denied"));
    w.StartOnWork(c.item);
    if (!c.age.empty()) {
      w.view.Tick(true);
      w.view.SetTyped(Control::edt2, c.age);
    }
    w.view.answers = {Answer::Yes};
    w.core->btn1Click();

    ASSERT_EQ(w.view.boxes.size(), 2u) << c.what;
    EXPECT_TRUE(w.view.boxes[1].standard) << c.what;
    EXPECT_EQ(w.view.boxes[1].text, c.error) << c.what;
    // The folder is read again once a run has ended, however it ended.
    EXPECT_EQ(w.view.refreshes, c.started ? 1 : 0) << c.what;
    if (c.started) {
      EXPECT_EQ(w.view.Status(), c.error) << c.what;
    }
    const std::vector<bool> busy = c.started ? std::vector<bool>{true, false} : std::vector<bool>{};
    EXPECT_EQ(w.view.busy, busy) << c.what;
    EXPECT_FALSE(w.view.progressShown) << c.what;
    EXPECT_FALSE(w.core->Running()) << c.what;
  }
}

TEST(WindowRun, GetSortingParamsTakesMaskSortTypeAndFolderFromTheControls) {
  TestWindow w;
  w.Start();
  // With nothing chosen the selected item is -1, and adding one gives SortType::None.
  EXPECT_EQ(w.core->GetSortingParams().SortType, SortType::None);
  EXPECT_EQ(w.core->GetSortingParams().FolderPath, Text());
  w.view.Click(InWork(QARN_T("photos")));
  w.view.Choose(7);
  w.view.Replace(Control::edt1, QARN_T("*.jpg"));
  // The call returns a reference to the core's own request, which every call fills anew, so it is
  // made after the controls are set. Item 7 becomes sort type 8, YearMonthCreated. The age is not
  // part of what this method fills in, so it is not checked here.
  const OrderRequest& request = w.core->GetSortingParams();
  EXPECT_EQ(request.FilesMask, QARN_T("*.jpg"));
  EXPECT_EQ(request.SortType, SortType::YearMonthCreated);
  EXPECT_EQ(request.FolderPath, InWork(QARN_T("photos")));
}

}  // namespace
}  // namespace qarn::window
