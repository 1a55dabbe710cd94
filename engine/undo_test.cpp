#include "undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "counting_stop.h"
#include "fake_file_system.h"
#include "fake_journal_store.h"
#include "fake_taken_date_reader.h"
#include "run_error.h"

namespace qarn {
namespace {

// 2024-06-15 12:00:00 UTC.
constexpr std::int64_t kNow = 1718452800;

FakeFileSystem::Entry File(const Text& content) {
  return {FakeFileSystem::Kind::File, {kNow - 864000, 0}, {kNow - 864000, 0}, content};
}

FakeFileSystem::Entry Directory() { return {FakeFileSystem::Kind::Directory, {}, {}, {}}; }

Text Join(const Text& a, const Text& b) { return a + kSeparator + b; }

struct Fixture {
  Text folder = QARN_T("/work");
  FakeFileSystem fs{folder};
  FakeClock clock;
  DateSettings dates;
  FakeJournalStore journals;
  FakeTakenDateReader takenDates;
  LineRecorder lines;

  Fixture() { clock.now = {kNow, 0}; }

  RunSummary Run(SortType type = SortType::Extension) {
    // Each run starts a second after the one before.
    journals.nowMicroseconds += 1000000;
    LineRecorder sink;
    const OrderRequest request{folder, QARN_T("*.*"), type, 0};
    RunEnvironment env{fs, clock, dates, Wording::Console, &journals};
    env.takenDates = &takenDates;
    return OrderFolder(request, sink, env);
  }

  std::optional<RunSummary> Undo() {
    lines.lines.clear();
    return UndoLastRun(folder, lines, fs, journals);
  }

  // The folder with the entry at `path` deleted.
  void Delete(const Text& path) {
    FakeFileSystem rest(folder);
    rest.birthTimes = fs.birthTimes;
    for (const Text& kept : fs.Paths()) {
      if (kept != path) rest.Add(kept, *fs.At(kept));
    }
    fs = rest;
  }
};

TEST(UndoLastRun, TakesARunBackToExactlyTheFolderBeforeIt) {
  // The journal names the sort type; the last one's number reads back too.
  for (const SortType type :
       {SortType::Extension, SortType::FirstCharacter, SortType::YearMonthTaken}) {
    Fixture f;
    // An empty subfolder of the user's own, which the run fills: it stays.
    f.fs.Add(QARN_T("txt"), Directory());
    f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
    f.fs.Add(QARN_T("b.txt"), File(QARN_T("b")));
    // "pdf" moves to noExt first; then the subfolder pdf is created under its
    // old name, and has to be gone again before it can come back.
    f.fs.Add(QARN_T("pdf"), File(QARN_T("the file pdf")));
    f.fs.Add(QARN_T("c.pdf"), File(QARN_T("c")));
    f.fs.Add(QARN_T("README"), File(QARN_T("readme")));
    f.fs.Add(QARN_T("notes."), File(QARN_T("notes")));
    f.fs.Add(QARN_T(".profile"), File(QARN_T("profile")));
    f.fs.Add(QARN_T("docs"), Directory());
    f.fs.Add(Join(QARN_T("docs"), QARN_T("kept.txt")), File(QARN_T("kept")));
    const auto before = f.fs.Contents();

    const RunSummary run = f.Run(type);
    ASSERT_GE(run.moved, 5) << static_cast<int>(type);
    ASSERT_NE(f.fs.Contents(), before);
    const std::optional<RunSummary> undone = f.Undo();

    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->moved, run.moved);
    EXPECT_EQ(undone->notMoved, 0);
    EXPECT_EQ(f.fs.Contents(), before) << static_cast<int>(type);
    EXPECT_EQ(f.lines.lines.back(), QARN_T("Finished !"));
    EXPECT_FALSE(f.Undo()) << "the run was taken back twice";
  }
}

TEST(UndoLastRun, AFileThatCannotGoBackStaysAndSaysWhy) {
  const Text moved = Join(QARN_T("txt"), QARN_T("a.txt"));
  struct Case {
    const char* what;
    void (*change)(Fixture& f, const Text& moved);
    Status status;
    Text reason;    // empty: the file goes back
    bool keepsTxt;  // the run's subfolder stays as it is not empty
  };
  const std::vector<Case> cases = {
      {"deleted", [](Fixture& f, const Text& m) { f.Delete(m); }, Status::NotFound, GoneReason(),
       false},
      {"replaced by another file",
       [](Fixture& f, const Text& m) {
         f.Delete(m);
         FakeFileSystem::Entry other = File(QARN_T("a"));
         other.id = 999;
         f.fs.Add(m, other);
       },
       Status::Other, ReplacedReason(), true},
      // The file system gives the freed number to the next new file (ext4
      // does at once): its birth time tells it from the one moved.
      {"deleted, and a new file took its number",
       [](Fixture& f, const Text& m) {
         FakeFileSystem::Entry newcomer = File(QARN_T("a"));
         newcomer.id = f.fs.At(m)->id;
         newcomer.creation = {kNow, 0};
         f.Delete(m);
         f.fs.Add(m, newcomer);
       },
       Status::Other, ReplacedReason(), true},
      {"its old name taken",
       [](Fixture& f, const Text&) { f.fs.Add(QARN_T("a.txt"), File(QARN_T("newcomer"))); },
       Status::AlreadyExists, RefusalResult(Refusal::NameTaken).message, true},
      // The same file by its number: what was done to it in the meantime
      // does not matter.
      {"edited",
       [](Fixture& f, const Text& m) {
         FakeFileSystem::Entry edited = *f.fs.At(m);
         edited.content = QARN_T("a, longer now");
         f.fs.Add(m, edited);
       },
       Status::Ok,
       {},
       false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
    f.fs.Add(QARN_T("b.txt"), File(QARN_T("b")));
    f.Run();
    c.change(f, moved);
    const std::optional<FakeFileSystem::Entry> atMoved = f.fs.At(moved);
    const std::optional<FakeFileSystem::Entry> atOld = f.fs.At(QARN_T("a.txt"));

    const std::optional<RunSummary> undone = f.Undo();

    ASSERT_TRUE(undone) << c.what;
    EXPECT_TRUE(f.fs.At(QARN_T("b.txt"))) << c.what;
    EXPECT_EQ(f.fs.At(QARN_T("txt")).has_value(), c.keepsTxt) << c.what;
    const Text a = QARN_T("file: a.txt ");
    if (c.status == Status::Ok) {
      EXPECT_EQ(undone->notMoved, 0) << c.what;
      EXPECT_EQ(f.fs.At(QARN_T("a.txt"))->content, atMoved->content) << c.what;
      continue;
    }
    EXPECT_EQ(undone->notMoved, 1) << c.what;
    EXPECT_EQ(undone->moved, 1) << c.what;
    const Text line =
        a + QARN_T("not moved back to: /work") + kSeparator + QARN_T(" (") + c.reason + QARN_T(")");
    EXPECT_NE(std::find(f.lines.lines.begin(), f.lines.lines.end(), line), f.lines.lines.end())
        << c.what;
    // Whatever is at either name now is left as it is.
    EXPECT_EQ(f.fs.At(moved).has_value(), atMoved.has_value()) << c.what;
    if (atMoved) {
      EXPECT_EQ(f.fs.At(moved)->id, atMoved->id) << c.what;
    }
    EXPECT_EQ(f.fs.At(QARN_T("a.txt")).has_value(), atOld.has_value()) << c.what;
    if (atOld) {
      EXPECT_EQ(f.fs.At(QARN_T("a.txt"))->content, atOld->content) << c.what;
    }
  }
}

// Where the file system tells no birth time, the size and the last-write
// time stand in for it: a newcomer under the old number is told apart, and
// so is an edited file, which is left where it is rather than taken for
// another.
TEST(UndoLastRun, WithoutBirthTimesTheSizeAndLastWriteTimeTellTheFile) {
  const Text moved = Join(QARN_T("txt"), QARN_T("a.txt"));
  struct Case {
    const char* what;
    void (*change)(FakeFileSystem::Entry& atMoved);
    bool back;
  };
  const std::vector<Case> cases = {
      {"untouched", [](FakeFileSystem::Entry&) {}, true},
      {"a newcomer of the same size under its number",
       [](FakeFileSystem::Entry& e) {
         e.modified = {kNow, 0};
       },
       false},
      {"edited, the same size", [](FakeFileSystem::Entry& e) { e.modified.nanoseconds = 1; },
       false},
      {"grown, the same time", [](FakeFileSystem::Entry& e) { e.content += QARN_T("+"); }, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.fs.birthTimes = false;
    f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
    f.Run();
    FakeFileSystem::Entry atMoved = *f.fs.At(moved);
    c.change(atMoved);
    f.fs.Add(moved, atMoved);

    const std::optional<RunSummary> undone = f.Undo();

    ASSERT_TRUE(undone) << c.what;
    EXPECT_EQ(undone->moved, c.back ? 1 : 0) << c.what;
    EXPECT_EQ(f.fs.At(QARN_T("a.txt")).has_value(), c.back) << c.what;
    if (!c.back) {
      EXPECT_EQ(f.lines.lines[0], Text(QARN_T("file: a.txt not moved back to: /work")) +
                                      kSeparator + QARN_T(" (") + ReplacedReason() + QARN_T(")"))
          << c.what;
    }
  }
}

// A subfolder the run made goes when it is empty and still the one it made;
// a folder of the user's under its name stays, whatever it holds.
TEST(UndoLastRun, RemovesOnlyTheSubfoldersItMade) {
  const Text pdf = QARN_T("pdf");
  const Text moved = Join(pdf, QARN_T("c.pdf"));
  struct Case {
    const char* what;
    void (*change)(Fixture& f, const Text& pdf, const Text& moved);
    bool fileBack;
    bool pdfStays;
  };
  const std::vector<Case> cases = {
      {"untouched", [](Fixture&, const Text&, const Text&) {}, true, false},
      {"renamed away, and a new one made",
       [](Fixture& f, const Text& p, const Text&) {
         ASSERT_TRUE(f.fs.MoveEntry(Join(f.folder, p), Join(f.folder, QARN_T("pdf.old"))).ok());
         f.fs.Add(p, Directory());
       },
       false, true},
      {"emptied, removed, and made again with its number",
       [](Fixture& f, const Text& p, const Text& m) {
         FakeFileSystem::Entry again = Directory();
         again.id = f.fs.At(p)->id;
         f.Delete(m);
         f.Delete(p);
         f.fs.Add(p, again);
       },
       false, true},
  };
  // Without birth times (ext4 of small inodes), the folder's generation
  // tells it.
  for (const bool birthTimes : {true, false}) {
    for (const Case& c : cases) {
      Fixture f;
      f.fs.birthTimes = birthTimes;
      f.fs.Add(QARN_T("c.pdf"), File(QARN_T("c")));
      f.Run();
      ASSERT_TRUE(f.fs.At(moved)) << c.what;
      c.change(f, pdf, moved);

      ASSERT_TRUE(f.Undo()) << c.what;

      EXPECT_EQ(f.fs.At(QARN_T("c.pdf")).has_value(), c.fileBack) << c.what << birthTimes;
      EXPECT_EQ(f.fs.At(pdf).has_value(), c.pdfStays) << c.what << birthTimes;
    }
  }
}

// A journal written by an earlier version (no birth times, no folder
// identities, no absolute path, no sequence in its name) is taken back as
// that version took it back.
TEST(UndoLastRun, TakesBackARunOfAnEarlierVersion) {
  Fixture f;
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  f.fs.Add(QARN_T("b.pdf"), File(QARN_T("b")));
  const auto before = f.fs.Contents();
  f.Run();
  ASSERT_EQ(f.journals.files.size(), 1u);
  const auto [name, text] = *f.journals.files.begin();
  std::string earlier;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (line.rfind("path ", 0) == 0 || line.rfind("DI ", 0) == 0) continue;
    if (line.rfind("M ", 0) == 0) line.resize(line.rfind(' '));
    earlier += line + "\n";
  }
  ASSERT_NE(earlier, text);
  f.journals.files.clear();
  // "run-<micros>-<pid>-<sequence>.journal" was "run-<micros>-<pid>.journal".
  f.journals.files[name.substr(0, name.rfind('-')) + ".journal"] = earlier;

  ASSERT_TRUE(f.Undo());
  EXPECT_EQ(f.fs.Contents(), before);
  EXPECT_FALSE(f.Undo());
}

TEST(UndoLastRun, ASecondUndoTakesBackTheRunBefore) {
  Fixture f;
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  const auto original = f.fs.Contents();
  f.Run();
  f.fs.Add(QARN_T("b.pdf"), File(QARN_T("b")));
  const auto afterFirst = f.fs.Contents();
  f.Run();

  ASSERT_TRUE(f.Undo());
  EXPECT_EQ(f.fs.Contents(), afterFirst);
  ASSERT_TRUE(f.Undo());
  f.Delete(QARN_T("b.pdf"));
  EXPECT_EQ(f.fs.Contents(), original);
  EXPECT_FALSE(f.Undo());
}

// A move written down but never made (refused, or not reached before a
// kill) is none of the undo's business, wherever its file went since.
TEST(UndoLastRun, LeavesOutMovesThatNeverHappened) {
  for (const bool deletedSince : {false, true}) {
    Fixture f;
    f.fs.Add(QARN_T("txt"), Directory());
    f.fs.Add(Join(QARN_T("txt"), QARN_T("a.txt")), File(QARN_T("was in txt")));
    f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
    f.fs.Add(QARN_T("b.txt"), File(QARN_T("b")));
    const RunSummary run = f.Run();
    ASSERT_EQ(run.notMoved, 1);
    if (deletedSince) f.Delete(QARN_T("a.txt"));
    const auto before = f.fs.Contents();

    const std::optional<RunSummary> undone = f.Undo();

    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->tried, 1) << deletedSince;
    EXPECT_EQ(undone->notMoved, 0) << deletedSince;
    EXPECT_EQ(f.lines.lines,
              (std::vector<Text>{Text(QARN_T("file: b.txt moved back to: /work")) + kSeparator,
                                 QARN_T("Finished !")}))
        << deletedSince;
    // b.txt is back; the file that was in txt before the run is still there.
    std::vector<Text> expected;
    for (const auto& entry : before) {
      if (std::get<0>(entry) != Join(QARN_T("txt"), QARN_T("b.txt"))) {
        expected.push_back(std::get<0>(entry));
      }
    }
    expected.push_back(QARN_T("b.txt"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(f.fs.Paths(), expected) << deletedSince;
    EXPECT_EQ(f.fs.At(Join(QARN_T("txt"), QARN_T("a.txt")))->content, QARN_T("was in txt"));
  }
}

TEST(UndoLastRun, AnUndoThatWasKilledIsFinishedByTheNextOne) {
  Fixture f;
  for (const TChar* name : {QARN_T("a.txt"), QARN_T("b.txt"), QARN_T("c.txt")}) {
    f.fs.Add(name, File(name));
  }
  const auto before = f.fs.Contents();
  f.Run();
  // What a killed undo did: the last moves first.
  for (const TChar* name : {QARN_T("c.txt"), QARN_T("b.txt")}) {
    ASSERT_TRUE(
        f.fs.MoveEntry(Join(f.folder, Join(QARN_T("txt"), name)), Join(f.folder, name)).ok());
  }

  const std::optional<RunSummary> undone = f.Undo();

  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->tried, 1);
  EXPECT_EQ(undone->moved, 1);
  EXPECT_EQ(undone->notMoved, 0);
  EXPECT_EQ(f.fs.Contents(), before);
  EXPECT_FALSE(f.Undo());
}

TEST(UndoLastRun, AStoppedUndoIsNotMarkedAndTheNextOneFinishesIt) {
  Fixture f;
  for (const TChar* name : {QARN_T("a.txt"), QARN_T("b.txt"), QARN_T("c.txt")}) {
    f.fs.Add(name, File(name));
  }
  const auto before = f.fs.Contents();
  f.Run();

  CountingStop stop(1);
  const std::optional<RunSummary> stopped = UndoLastRun(f.folder, f.lines, f.fs, f.journals, &stop);
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(stopped->stopped);
  EXPECT_EQ(stopped->moved, 1);
  EXPECT_EQ(f.lines.lines.size(), 1u);                // the file moved back, and no "Finished !"
  EXPECT_TRUE(f.fs.At(QARN_T("c.txt")).has_value());  // the last move goes back first
  EXPECT_TRUE(f.fs.At(Join(QARN_T("txt"), QARN_T("a.txt"))).has_value());

  const std::optional<RunSummary> rest = f.Undo();
  ASSERT_TRUE(rest);
  EXPECT_FALSE(rest->stopped);
  EXPECT_EQ(rest->moved, 2);
  EXPECT_EQ(f.fs.Contents(), before);
  EXPECT_FALSE(f.Undo());
}

TEST(UndoLastRun, NothingToUndoTouchesNothing) {
  struct Case {
    const char* what;
    void (*prepare)(Fixture& f);
  };
  const std::vector<Case> cases = {
      {"no run", [](Fixture&) {}},
      {"a run on another folder",
       [](Fixture& f) {
         FakeFileSystem other(QARN_T("/other"));
         other.Add(QARN_T("x.txt"), File(QARN_T("x")));
         FakeClock clock;
         const DateSettings dates;
         LineRecorder sink;
         // Another folder with another identity.
         const OrderRequest request{QARN_T("/other"), QARN_T("*.*"), SortType::Extension, 0};
         OrderFolder(request, sink, {other, clock, dates, Wording::Console, &f.journals});
         ASSERT_EQ(f.journals.files.size(), 1u);
         f.journals.files.begin()->second.replace(
             f.journals.files.begin()->second.find("identity 1 1"), 12, "identity 1 2");
       }},
      {"only a run taken back already",
       [](Fixture& f) {
         f.Run();
         ASSERT_TRUE(f.Undo());
       }},
      {"a run that moved nothing",
       [](Fixture& f) {
         f.fs.FailMove(QARN_T("a.txt"), Status::AccessDenied, QARN_T("Permission denied"));
         f.Run();
       }},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
    c.prepare(f);
    const auto before = f.fs.Contents();
    const auto journals = f.journals.files;
    EXPECT_FALSE(f.Undo()) << c.what;
    EXPECT_EQ(f.fs.Contents(), before) << c.what;
    EXPECT_EQ(f.journals.files, journals) << c.what;
    EXPECT_TRUE(f.lines.lines.empty()) << c.what;
  }
}

// What could be read of a damaged journal is taken back; each line that
// could not be read is told; the run stays the newest not taken back, and
// no run before it is taken back, however often the undo is asked.
TEST(UndoLastRun, AJournalNotAllReadIsTakenBackAsFarAsItWasReadAndNotMarked) {
  Fixture f;
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  f.Run();
  f.fs.Add(QARN_T("b.txt"), File(QARN_T("b")));
  f.fs.Add(QARN_T("c.txt"), File(QARN_T("c")));
  f.Run();
  const std::string newest = f.journals.Journals().back();
  std::string& bytes = f.journals.files[newest];
  // Lines 7 and 8 are the moves of b.txt and c.txt, after a header of six.
  bytes.replace(bytes.find("M txt c.txt"), 11, "M txt c%.txt");
  const auto journals = f.journals.Journals();
  const Text notRead = QARN_T("journal: ") + Join(QARN_T("/state/quarrin"), AsciiText(newest)) +
                       QARN_T(" line 8 not read (a malformed name)");

  for (const bool again : {false, true}) {
    const std::optional<RunSummary> undone = f.Undo();
    ASSERT_TRUE(undone) << again;
    EXPECT_EQ(undone->moved, again ? 0 : 1);
    EXPECT_EQ(undone->notRead, 1);
    std::vector<Text> lines;
    if (!again) lines.push_back(QARN_T("file: b.txt moved back to: /work") + Text(1, kSeparator));
    lines.push_back(notRead);
    lines.push_back(QARN_T("Finished !"));
    EXPECT_EQ(f.lines.lines, lines) << again;
    EXPECT_EQ(f.journals.Journals(), journals) << again;
    EXPECT_EQ(f.fs.Paths(), (std::vector<Text>{QARN_T("b.txt"), QARN_T("txt"),
                                               Join(QARN_T("txt"), QARN_T("a.txt")),
                                               Join(QARN_T("txt"), QARN_T("c.txt"))}))
        << again;
  }
}

// A journal whose header cannot be read may be that of the folder's newest
// run: the undo names it and why, and touches nothing.
TEST(UndoLastRun, AJournalThatCannotBeReadAtAllIsAnErrorThatTouchesNothing) {
  Fixture f;
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  f.Run();
  f.fs.Add(QARN_T("b.txt"), File(QARN_T("b")));
  f.Run();
  const std::string newest = f.journals.Journals().back();
  f.journals.files[newest].replace(0, 7, "Quarrel");
  const auto before = f.fs.Contents();
  const auto journals = f.journals.files;
  try {
    f.Undo();
    ADD_FAILURE() << "the run before was taken back";
  } catch (const RunError& error) {
    EXPECT_EQ(error.message(), QARN_T("Can't read the journal ") +
                                   Join(QARN_T("/state/quarrin"), AsciiText(newest)));
    EXPECT_EQ(error.detail(), QARN_T("line 1: not a journal this version can read"));
  }
  EXPECT_EQ(f.fs.Contents(), before);
  EXPECT_EQ(f.journals.files, journals);
  EXPECT_TRUE(f.lines.lines.empty());
}

TEST(UndoLastRun, ARunThatCannotBeMarkedTakenBackIsAnError) {
  Fixture f;
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  f.Run();
  f.journals.failRename = OpResult{Status::AccessDenied, QARN_T("Permission denied")};
  try {
    f.Undo();
    ADD_FAILURE() << "the run would be taken back again";
  } catch (const RunError& error) {
    EXPECT_EQ(error.message(), QARN_T("Can't mark the run as taken back in /state/quarrin"));
    EXPECT_EQ(error.detail(), QARN_T("Permission denied"));
  }
  // The file is back all the same; a second undo finds nothing left to move.
  EXPECT_EQ(f.fs.At(QARN_T("a.txt"))->content, QARN_T("a"));
  f.journals.failRename.reset();
  const std::optional<RunSummary> again = f.Undo();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->tried, 0);
}

}  // namespace
}  // namespace qarn
