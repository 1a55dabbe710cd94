// Cancelling a run, a preview or an undo while it lasts (the Order button
// that reads Cancel, Esc, closing the window), and the status bar's bounded
// rate, on an in-memory folder with journals kept in memory.
#include <gtest/gtest.h>

#include <string>

#include "status_sink.h"
#include "test_window.h"
#include "window_core.h"
#include "window_texts.h"

namespace qarn::window {
namespace {

using testing::FakeWindowView;
using testing::TestWindow;
using testing::WorkFolder;

constexpr int kByExtension = 1;
// More than a batch of a journal's moves (kMovesPerBatch), so that a
// cancel comes in the middle of the run.
constexpr int kFiles = 600;

Text Numbered(int i) { return AsciiText("f" + std::to_string(1000 + i) + ".txt"); }

void AddFiles(TestWindow& w) {
  for (int i = 0; i < kFiles; ++i) w.AddFile(Numbered(i));
}

bool Contains(const Text& text, const TChar* part) { return text.find(part) != Text::npos; }

int FilesAtTheTop(TestWindow& w) {
  int count = 0;
  for (int i = 0; i < kFiles; ++i) count += w.fs.At(Numbered(i)).has_value() ? 1 : 0;
  return count;
}

enum class Trigger { CancelButton, Esc, Close };

void Cancel(TestWindow& w, Trigger trigger) {
  switch (trigger) {
    case Trigger::CancelButton:
      w.core->btn1Click();
      break;
    case Trigger::Esc:
      w.core->CancelRun();
      break;
    case Trigger::Close:
      EXPECT_FALSE(w.core->FormCloseQuery());
      break;
  }
}

// Cancels once the status bar shows the first line containing `line`.
void CancelAt(TestWindow& w, Trigger trigger, const TChar* line, bool& cancelled) {
  w.view.duringRun = [&w, trigger, line, &cancelled] {
    if (cancelled || !Contains(w.view.Status(), line)) return;
    cancelled = true;
    // The Order button is a Cancel button while the run lasts.
    EXPECT_EQ(w.view.ControlText(Control::btn1), kCancelCaption);
    EXPECT_TRUE(w.view.IsEnabled(Control::btn1));
    Cancel(w, trigger);
  };
}

TEST(WindowCancel, EndsARunBetweenFilesWithTheJournalHoldingExactlyTheMovesMade) {
  for (const Trigger trigger : {Trigger::CancelButton, Trigger::Esc, Trigger::Close}) {
    SCOPED_TRACE(static_cast<int>(trigger));
    TestWindow w;
    AddFiles(w);
    w.fs.FailMove(Numbered(kFiles - 1), Status::AccessDenied, QARN_T("Permission denied"));
    w.StartOnWork(kByExtension);
    bool cancelled = false;
    CancelAt(w, trigger, QARN_T(" moved to: "), cancelled);
    w.view.answers = {Answer::Yes};
    w.core->btn1Click();

    ASSERT_TRUE(cancelled);
    const std::optional<JournalRun> run = LatestRun(w.journals, RunFolderOf(w.fs, WorkFolder()));
    ASSERT_TRUE(run);
    const int moved = static_cast<int>(run->moves.size());
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, kFiles);
    for (const JournalRun::Move& move : run->moves) {
      EXPECT_FALSE(w.fs.At(move.name).has_value()) << move.name;
      EXPECT_TRUE(w.fs.At(move.key + kSeparator + move.name).has_value()) << move.name;
    }
    EXPECT_EQ(FilesAtTheTop(w), kFiles - moved);
    EXPECT_EQ(w.view.Status(),
              QARN_T("Cancelled: ") + AsciiText(std::to_string(moved)) + QARN_T(" moved"));
    EXPECT_EQ(w.view.boxes.size(), 1u);  // the question only
    EXPECT_EQ(w.view.refreshes, 1);
    // What the run moved can be taken back.
    EXPECT_TRUE(w.view.IsEnabled(Control::Undolastorder1));
    EXPECT_FALSE(w.core->Running());
    EXPECT_EQ(w.view.ControlText(Control::btn1), kOrderCaption);
    EXPECT_TRUE(w.view.IsEnabled(Control::btn1));
    EXPECT_EQ(w.view.busy, (std::vector<bool>{true, false}));
    // Closing waits for the run to end, then closes.
    EXPECT_EQ(w.view.closed, trigger == Trigger::Close);

    // The next run goes on from where the cancelled one stopped.
    w.view.duringRun = nullptr;
    w.view.answers = {Answer::Yes};
    w.core->btn1Click();
    EXPECT_EQ(FilesAtTheTop(w), 1);  // the one that cannot move
    EXPECT_EQ(w.view.Status(), QARN_T("Finished ! ") +
                                   AsciiText(std::to_string(kFiles - 1 - moved)) +
                                   QARN_T(" moved, 1 not moved"));
  }
}

TEST(WindowCancel, EndsAPreviewWithoutItsDialogAndAnUndoLeavingTheRestToTakeBack) {
  for (const Trigger trigger : {Trigger::CancelButton, Trigger::Esc}) {
    SCOPED_TRACE(static_cast<int>(trigger));
    TestWindow w;
    AddFiles(w);
    w.StartOnWork(kByExtension);
    bool cancelled = false;
    CancelAt(w, trigger, QARN_T(" would move to: "), cancelled);
    w.core->Previeworder1Click();
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(w.view.previews.empty());
    EXPECT_TRUE(Contains(w.view.Status(), QARN_T("Preview cancelled: "))) << w.view.Status();
    EXPECT_EQ(FilesAtTheTop(w), kFiles);

    w.view.duringRun = nullptr;
    w.view.answers = {Answer::Yes};
    w.core->btn1Click();
    ASSERT_EQ(FilesAtTheTop(w), 0);

    cancelled = false;
    CancelAt(w, trigger, QARN_T(" moved back to: "), cancelled);
    w.view.answers = {Answer::Yes};
    w.core->Undolastorder1Click();
    ASSERT_TRUE(cancelled);
    // The cancel comes with the first file back; the undo stops before the
    // next one.
    EXPECT_EQ(FilesAtTheTop(w), 1);
    EXPECT_EQ(w.view.Status(), QARN_T("Cancelled: 1 moved back"));
    EXPECT_TRUE(w.view.IsEnabled(Control::Undolastorder1));

    // The next undo takes back the rest.
    w.view.duringRun = nullptr;
    w.view.answers = {Answer::Yes};
    w.core->Undolastorder1Click();
    EXPECT_EQ(FilesAtTheTop(w), kFiles);
    EXPECT_EQ(w.view.Status(), QARN_T("Finished ! ") + AsciiText(std::to_string(kFiles - 1)) +
                                   QARN_T(" moved back"));
  }
}

TEST(WindowCancel, OutsideARunNothingIsCancelledAndTheWindowMayClose) {
  TestWindow w;
  w.AddFile(QARN_T("a.txt"));
  w.StartOnWork(kByExtension);
  w.core->CancelRun();
  EXPECT_TRUE(w.core->FormCloseQuery());
  // A cancel before a run is not kept for it.
  w.view.answers = {Answer::Yes};
  w.core->btn1Click();
  EXPECT_EQ(w.view.Status(), QARN_T("Finished ! 1 moved"));
  EXPECT_FALSE(w.view.closed);
}

TEST(WindowPreviewCounts, TellWhatThePreviewForesawAndTheFilesTooRecent) {
  TestWindow w;
  const UnixTime old{w.clock.now.seconds - std::int64_t{10} * 86400, 0};
  for (const TChar* name : {QARN_T("a.txt"), QARN_T("b.pdf"), QARN_T("notes.")}) {
    w.fs.Add(name, {FakeFileSystem::Kind::File, old, old, name});
  }
  w.AddFile(QARN_T("new.txt"));
  w.AddFile(QARN_T("newer.txt"));
  w.StartOnWork(kByExtension);
  w.view.Tick(true);
  w.view.Replace(Control::edt2, QARN_T("5"));

  w.core->Previeworder1Click();
  EXPECT_EQ(w.view.Status(), QARN_T("Preview: 2 would move, 1 already in place, 2 too recent"));
  ASSERT_EQ(w.view.previews.size(), 1u);
  EXPECT_EQ(
      PreviewCountsText(w.view.previews[0]),
      QARN_T("2 files would move, 0 would not move, 1 is already in place, 2 are too recent"));

  w.view.answers = {Answer::Yes};
  w.core->btn1Click();
  EXPECT_EQ(w.view.Status(), QARN_T("Finished ! 2 moved, 1 already in place, 2 too recent"));
}

TEST(StatusSink, ShowsTheNewestLineAndCountAtMostOnceAnInterval) {
  FakeWindowView view;
  FakeClock clock;
  clock.now = {1718452800, 0};
  StatusSink sink(view, clock, 100);
  const OpResult ok;
  const auto tried = [&](const TChar* name) {
    sink.Tried({WorkFolder(), name, QARN_T("txt"), ok, Action::Move});
  };
  const auto later = [&](int ms) {
    clock.now.nanoseconds += ms * 1000000;
    clock.now.seconds += clock.now.nanoseconds / 1000000000;
    clock.now.nanoseconds %= 1000000000;
  };
  const auto line = [](const TChar* name) {
    return QARN_T("file: ") + Text(name) + QARN_T(" moved to: ") + WorkFolder() + kSeparator +
           QARN_T("txt") + kSeparator;
  };

  sink.Started({SortType::Extension, QARN_T("*.*"), Wording::Window});  // the first shows
  sink.Progress(0, 5);
  tried(QARN_T("a.txt"));
  later(60);
  sink.Progress(1, 5);
  tried(QARN_T("b.txt"));
  later(60);  // 120 ms after the first showing: the newest line and count
  sink.Progress(2, 5);
  tried(QARN_T("c.txt"));
  later(99);
  tried(QARN_T("d.txt"));
  // The clock set back shows at once.
  clock.now.seconds -= 3600;
  tried(QARN_T("e.txt"));

  EXPECT_EQ(view.statuses, (std::vector<Text>{QARN_T("Processing, sort by file extention *.*..."),
                                              line(QARN_T("b.txt")), line(QARN_T("e.txt"))}));
  EXPECT_EQ(view.progress, (std::vector<std::pair<std::size_t, std::size_t>>{{2, 5}}));
  EXPECT_EQ(view.paints, 3);
}

}  // namespace
}  // namespace qarn::window
