#include "journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "fake_file_system.h"
#include "fake_journal_store.h"
#include "order.h"
#include "run_error.h"
#include "undo.h"

namespace qarn {
namespace {

// 2024-06-15 12:00:00 UTC.
constexpr std::int64_t kNow = 1718452800;
constexpr std::uint64_t kSecond = 1000000;
constexpr std::uint64_t kDay = 86400 * kSecond;

FakeFileSystem::Entry File(const Text& content) {
  return {FakeFileSystem::Kind::File, {kNow - 864000, 0}, {kNow - 864000, 0}, content};
}

FakeFileSystem::Entry Directory() { return {FakeFileSystem::Kind::Directory, {}, {}, {}}; }

Text Join(const Text& a, const Text& b) { return a + kSeparator + b; }

// A folder known by its spelling and maybe its identity, as journals of
// earlier versions knew it.
RunFolder On(const Text& path, std::optional<FileIdentity> identity = std::nullopt) {
  return {path, identity, std::nullopt};
}

// The files a run tried, with their outcomes.
class Tries final : public ProgressSink {
 public:
  std::vector<std::pair<Text, Status>> tried;
  bool finished = false;
  void Started(const RunStart&) override {}
  void Tried(const FileOutcome& file) override {
    tried.emplace_back(Text(file.name), file.outcome.status);
  }
  void Finished() override { finished = true; }
};

// Looks into the journal each time a file is moved: the move has to be
// written down before it is made, or a kill in between loses it.
class WriteAheadCheck final : public FileSystem {
 public:
  WriteAheadCheck(FakeFileSystem& fs, FakeJournalStore& journals) : fs_(fs), journals_(journals) {}
  std::vector<Text> movedUnwritten;
  int moves = 0;

  std::unique_ptr<Folder> OpenFolder(const Text& path, OpResult& error) override {
    std::unique_ptr<Folder> inner = fs_.OpenFolder(path, error);
    if (!inner) return nullptr;
    return std::make_unique<Spy>(std::move(inner), *this);
  }
  bool IsDirectory(const Text& path) override { return fs_.IsDirectory(path); }
  std::optional<FileIdentity> IdentityOf(const Text& path) override { return fs_.IdentityOf(path); }

 private:
  class Spy final : public Folder {
   public:
    Spy(std::unique_ptr<Folder> inner, WriteAheadCheck& check)
        : inner_(std::move(inner)), check_(check) {}
    OpResult List(const Text& mask, NameList& names) override { return inner_->List(mask, names); }
    EntryInfo Examine(TextView name) override { return inner_->Examine(name); }
    OpResult CreateDirectory(const Text& path) override { return inner_->CreateDirectory(path); }
    PathKind Look(const Text& path, bool followLink, OpResult& error) override {
      return inner_->Look(path, followLink, error);
    }
    OpResult RemoveEmptyDirectory(const Text& path) override {
      return inner_->RemoveEmptyDirectory(path);
    }
    std::optional<std::uint64_t> DirectoryGeneration(const Text& path) override {
      return inner_->DirectoryGeneration(path);
    }
    OpResult Move(TextView name, const Text& target) override {
      ++check_.moves;
      const Text key = target.substr(0, target.find(kSeparator));
      const std::string record = "M " + EscapeUnits(key) + " " + EscapeUnits(name) + " ";
      bool written = false;
      for (const auto& [file, bytes] : check_.journals_.files) {
        written = written || bytes.find("\n" + record) != std::string::npos;
      }
      if (!written) check_.movedUnwritten.emplace_back(name);
      return inner_->Move(name, target);
    }

   private:
    std::unique_ptr<Folder> inner_;
    WriteAheadCheck& check_;
  };

  FakeFileSystem& fs_;
  FakeJournalStore& journals_;
};

struct Fixture {
  Text folder = QARN_T("/work");
  FakeFileSystem fs{folder};
  FakeClock clock;
  DateSettings dates;
  FakeJournalStore journals;
  Tries sink;

  Fixture() { clock.now = {kNow, 0}; }

  RunSummary Run(FileSystem* through = nullptr) {
    const OrderRequest request{folder, QARN_T("*.*"), SortType::Extension, 0};
    const RunEnvironment env{through ? *through : fs, clock, dates, Wording::Console, &journals};
    return OrderFolder(request, sink, env);
  }

  std::optional<JournalRun> Latest() {
    return LatestRun(journals, On(folder, fs.IdentityOf(folder)));
  }

  // The one journal's text.
  std::string Journal() const {
    EXPECT_EQ(journals.files.size(), 1u);
    return journals.files.empty() ? std::string() : journals.files.begin()->second;
  }
};

std::vector<Text> NamesOf(const std::vector<JournalRun::Move>& moves) {
  std::vector<Text> names;
  names.reserve(moves.size());
  for (const JournalRun::Move& move : moves) names.push_back(move.name);
  return names;
}

TEST(RunJournal, ARunWritesEachMoveBeforeMakingItThenItsCreatedSubfoldersAndItsEnd) {
  Fixture f;
  f.fs.Add(QARN_T("txt"), Directory());
  f.fs.Add(QARN_T("a b%.txt"), File(QARN_T("a")));
  f.fs.Add(QARN_T("new\nline.txt"), File(QARN_T("new")));
  f.fs.Add(QARN_T("c.pdf"), File(QARN_T("c")));
  f.fs.Add(QARN_T("notes."), File(QARN_T("in place")));
  WriteAheadCheck check(f.fs, f.journals);

  EXPECT_EQ(f.Run(&check).moved, 3);

  EXPECT_GE(check.moves, 3);
  EXPECT_EQ(check.movedUnwritten, std::vector<Text>{});
  const std::optional<JournalRun> run = f.Latest();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->folderPath, f.folder);
  EXPECT_EQ(run->folder, f.fs.IdentityOf(f.folder));
  EXPECT_EQ(run->sortType, SortType::Extension);
  EXPECT_EQ(run->startedMicroseconds, f.journals.nowMicroseconds);
  ASSERT_EQ(run->moves.size(), 3u);
  const std::vector<std::pair<Text, Text>> moved = {{QARN_T("a b%.txt"), QARN_T("txt")},
                                                    {QARN_T("new\nline.txt"), QARN_T("txt")},
                                                    {QARN_T("c.pdf"), QARN_T("pdf")}};
  for (std::size_t i = 0; i < moved.size(); ++i) {
    const auto& [name, key] = moved[i];
    const JournalRun::Move& move = run->moves[i];
    EXPECT_EQ(move.name, name);
    EXPECT_EQ(move.key, key);
    const FakeFileSystem::Entry now = *f.fs.At(Join(key, name));
    EXPECT_EQ(move.identity, (FileIdentity{1, now.id})) << name;
    EXPECT_EQ(move.size, now.content.size()) << name;
    EXPECT_TRUE(move.creationKnown);
    EXPECT_EQ(move.creation.seconds, now.creation.seconds);
    EXPECT_EQ(move.creationKind, CreationKind::Birth);
  }
  // "txt" was there before the run: only "pdf" is the run's own, known by
  // its number and birth time.
  ASSERT_EQ(run->created.size(), 1u);
  EXPECT_EQ(run->created[0].key, QARN_T("pdf"));
  const FakeFileSystem::Entry pdf = *f.fs.At(QARN_T("pdf"));
  EXPECT_TRUE(run->created[0].known);
  EXPECT_EQ(run->created[0].identity, (FileIdentity{1, pdf.id}));
  EXPECT_EQ(run->created[0].creation.seconds, pdf.creation.seconds);
  EXPECT_EQ(run->created[0].creationKind, CreationKind::Birth);
  EXPECT_EQ(run->created[0].generation, pdf.generation);
  const std::string text = f.Journal();
  EXPECT_EQ(text.substr(text.size() - 6), "end 3\n");
  // A short run makes no sync: the disk takes the journal in its own time.
  EXPECT_TRUE(f.journals.syncedLengths.empty());
}

TEST(RunJournal, ARunThatMovesNothingLeavesNoJournal) {
  struct Case {
    const char* what;
    std::vector<Text> files;
    bool refuseMoves;
  };
  const std::vector<Case> cases = {
      {"no file", {}, false},
      {"only a file in place", {QARN_T("notes.")}, false},
      {"every move refused", {QARN_T("a.txt"), QARN_T("b.pdf")}, true},
  };
  for (const Case& c : cases) {
    Fixture f;
    for (const Text& name : c.files) {
      f.fs.Add(name, File(name));
      if (c.refuseMoves) f.fs.FailMove(name, Status::AccessDenied, QARN_T("Permission denied"));
    }
    const RunSummary summary = f.Run();
    EXPECT_EQ(summary.moved, 0) << c.what;
    EXPECT_EQ(f.journals.Journals(), std::vector<std::string>{}) << c.what;
    EXPECT_FALSE(f.Latest()) << c.what;
  }
}

TEST(RunJournal, AJournalThatCannotBeCreatedStopsTheRunBeforeItsFirstMove) {
  Fixture f;
  f.fs.Add(QARN_T("txt"), Directory());
  f.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  f.fs.Add(QARN_T("b.pdf"), File(QARN_T("b")));
  const std::vector<Text> before = f.fs.Paths();
  f.journals.failCreate = OpResult{Status::AccessDenied, QARN_T("Permission denied")};

  try {
    f.Run();
    ADD_FAILURE() << "the run went on without its journal";
  } catch (const RunError& error) {
    EXPECT_EQ(error.message(), QARN_T("Can't write the journal in /state/quarrin"));
    EXPECT_EQ(error.detail(), QARN_T("Permission denied"));
  }
  EXPECT_EQ(f.fs.Paths(), before);
  EXPECT_EQ(f.fs.At(QARN_T("a.txt"))->content, QARN_T("a"));
  EXPECT_TRUE(f.sink.tried.empty());
  EXPECT_FALSE(f.sink.finished);
}

// Where the journal fills up (a full disk), the run stops before the batch
// it could not write down; the batches before are in the journal and can be
// taken back.
TEST(RunJournal, AWriteThatFailsStopsTheRunBeforeTheBatchItCouldNotWrite) {
  constexpr std::size_t kFiles = kMovesPerBatch + 2;
  std::vector<Text> names;
  for (std::size_t i = 0; i < kFiles; ++i) {
    const std::string number = std::to_string(1000 + i);
    names.push_back(AsciiText("f" + number + ".txt"));
  }
  const auto fill = [&names](Fixture& f) {
    for (const Text& name : names) f.fs.Add(name, File(name));
  };
  // The journal of the whole run, to find where each move's line ends.
  Fixture whole;
  fill(whole);
  whole.Run();
  const std::string text = whole.Journal();
  std::vector<std::size_t> afterMove;  // the journal's length after each move's line
  for (std::size_t at = text.find("\nM "); at != std::string::npos;
       at = text.find("\nM ", at + 1)) {
    afterMove.push_back(text.find('\n', at + 1) + 1);
  }
  ASSERT_EQ(afterMove.size(), kFiles);
  const std::size_t headerLength = text.find("M ");

  struct Case {
    const char* what;
    std::size_t limit;
    std::size_t moved;
  };
  const std::vector<Case> cases = {
      {"the header", 10, 0},
      {"the first batch", headerLength, 0},
      {"the second batch", afterMove[kMovesPerBatch] - 4, kMovesPerBatch},
  };
  for (const Case& c : cases) {
    Fixture f;
    fill(f);
    const auto before = f.fs.Paths();
    f.journals.writeLimit = c.limit;
    try {
      f.Run();
      ADD_FAILURE() << c.what << ": the run went on";
    } catch (const RunError& error) {
      EXPECT_EQ(error.message(), QARN_T("Can't write the journal in /state/quarrin")) << c.what;
      EXPECT_EQ(error.detail(), QARN_T("No space left on device")) << c.what;
    }
    std::vector<std::pair<Text, Status>> tried;
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(f.fs.At(names[i]).has_value(), i >= c.moved) << c.what << " " << names[i];
      if (i < c.moved) tried.emplace_back(names[i], Status::Ok);
    }
    EXPECT_EQ(f.sink.tried, tried) << c.what;
    EXPECT_FALSE(f.sink.finished);
    if (c.moved == 0) {
      EXPECT_EQ(f.journals.Journals(), std::vector<std::string>{}) << c.what;
      continue;
    }
    const std::optional<JournalRun> run = f.Latest();
    ASSERT_TRUE(run) << c.what;
    EXPECT_EQ(NamesOf(run->moves), std::vector<Text>(names.begin(), names.begin() + c.moved));
    f.journals.writeLimit.reset();
    Tries undo;
    const std::optional<RunSummary> undone = UndoLastRun(f.folder, undo, f.fs, f.journals);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->moved, static_cast<int>(c.moved));
    EXPECT_EQ(f.fs.Paths(), before) << c.what;
  }
}

// A filter is asked about a file right before its move (the watch holds the
// file against writers in between): a journal's moves then go one at a time.
TEST(RunJournal, AFilteredRunMovesEachFileRightAfterItsFilterLetItThrough) {
  class Recorder final : public RunFilter, public ProgressSink {
   public:
    std::vector<Text> events;
    bool Consider(TextView name) override {
      events.push_back(QARN_T("consider ") + Text(name));
      return true;
    }
    void Started(const RunStart&) override {}
    void Tried(const FileOutcome& file) override {
      events.push_back(QARN_T("tried ") + Text(file.name));
    }
    void Finished() override {}
  };
  Fixture f;
  for (const TChar* name : {QARN_T("a.txt"), QARN_T("b.txt"), QARN_T("c.pdf")}) {
    f.fs.Add(name, File(name));
  }
  Recorder recorder;
  const OrderRequest request{f.folder, QARN_T("*.*"), SortType::Extension, 0};
  RunEnvironment env{f.fs, f.clock, f.dates, Wording::Console, &f.journals};
  env.filter = &recorder;
  EXPECT_EQ(OrderFolder(request, recorder, env).moved, 3);
  const std::vector<Text> expected = {QARN_T("consider a.txt"), QARN_T("tried a.txt"),
                                      QARN_T("consider b.txt"), QARN_T("tried b.txt"),
                                      QARN_T("consider c.pdf"), QARN_T("tried c.pdf")};
  EXPECT_EQ(recorder.events, expected);
}

// A power cut loses what was written since the last sync: at most the moves
// of one stretch between syncs.
TEST(RunJournal, IsSyncedEveryFewThousandMoves) {
  constexpr int kFiles = static_cast<int>(kMovesPerSync) + 1;
  const auto fill = [](Fixture& f) {
    for (int i = 0; i < kFiles; ++i) {
      const Text name = AsciiText("f" + std::to_string(i) + ".txt");
      f.fs.Add(name, File(name));
    }
  };
  Fixture f;
  fill(f);
  f.Run();
  const std::string text = f.Journal();
  const std::vector<std::size_t>& syncs = f.journals.syncedLengths.begin()->second;
  ASSERT_EQ(syncs.size(), 1u);
  // What a power cut right after the first sync would leave.
  FakeJournalStore cut;
  cut.files[f.journals.Journals()[0]] = text.substr(0, syncs[0]);
  const std::optional<JournalRun> run = LatestRun(cut, On(f.folder, f.fs.IdentityOf(f.folder)));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->moves.size(), kMovesPerSync);

  // A sync that fails stops the run before the batch it should have secured.
  Fixture failing;
  fill(failing);
  failing.journals.failSync = OpResult{Status::Other, QARN_T("Input/output error")};
  EXPECT_THROW(failing.Run(), RunError);
  EXPECT_EQ(failing.sink.tried.size(), kMovesPerSync - kMovesPerBatch);

  // A sync in the background that failed after the last sync was asked for
  // is told when the run ends: the moves are made, and kept for the undo.
  Fixture late;
  late.fs.Add(QARN_T("a.txt"), File(QARN_T("a")));
  late.journals.failSettle = OpResult{Status::Other, QARN_T("Input/output error")};
  EXPECT_THROW(late.Run(), RunError);
  EXPECT_EQ(late.sink.tried.size(), 1u);
  const std::optional<JournalRun> kept = late.Latest();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->moves.size(), 1u);
}

TEST(JournalEscapes, EveryNameComesBackExactlyAndNoEscapeHoldsABlankOrALineEnd) {
  Text everyUnit;
  for (int unit = 1; unit < 256; ++unit) everyUnit.push_back(static_cast<TChar>(unit));
  const std::vector<Text> names = {
      QARN_T("plain.txt"),
      QARN_T("two  blanks .txt"),
      QARN_T("line\nbreak\r.txt"),
      QARN_T("100% sure"),
      QARN_T("%41 is not A"),
      QARN_T("tab\there\x01\x1f\x7f"),
      QARN_T("\x80\xff\xc3\xa9t\xe9"),
      QARN_T("-"),
      everyUnit,
  };
  for (const Text& name : names) {
    const std::string escaped = EscapeUnits(name);
    for (const char c : escaped) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte > 0x20 && byte != 0x7F) << "unit " << int(byte) << " in " << escaped;
    }
    const std::optional<Text> back = UnescapeUnits(escaped);
    ASSERT_TRUE(back) << escaped;
    EXPECT_EQ(*back, name) << escaped;
  }
}

TEST(JournalEscapes, MalformedEscapesAreRejected) {
  std::vector<std::string> malformed = {"%",   "abc%", "%4",   "%4G",   "%G4",
                                        "%-1", "%u",   "%u12", "%u12G4"};
  // A unit beyond a byte cannot be part of a name of bytes.
  if constexpr (sizeof(TChar) == 1) malformed.push_back("%u0100");
  for (const std::string& escaped : malformed) {
    EXPECT_FALSE(UnescapeUnits(escaped)) << escaped;
  }
}

// A journal cut off by a power cut ends in the middle of a line, or in zeros
// where the file system had taken its new length and not yet its bytes.
TEST(LatestRun, ReadsAJournalCutOffMidLineUpToItsLastWholeLine) {
  Fixture f;
  for (const TChar* name : {QARN_T("a.txt"), QARN_T("b.txt"), QARN_T("c.txt")}) {
    f.fs.Add(name, File(name));
  }
  f.Run();
  const std::string text = f.Journal();
  const std::string name = f.journals.Journals()[0];
  const std::size_t third = text.find("M txt c.txt");
  ASSERT_NE(third, std::string::npos);
  const std::string zeros(4096, '\0');
  // The batch of the three moves is written before the first of them
  // creates "txt".
  const std::vector<Text> created = {QARN_T("txt")};
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t moves;
    std::vector<Text> created;
  };
  const std::vector<Case> cases = {
      {"whole", text, 3, created},
      {"before its end line", text.substr(0, text.find("end ")), 3, created},
      {"in a move", text.substr(0, third + 8), 2, {}},
      // Every field there, the last maybe cut short.
      {"before a move's line end", text.substr(0, text.find('\n', third)), 2, {}},
      {"in a move, zeros after", text.substr(0, third + 8) + zeros, 2, {}},
      {"after a move, zeros after", text.substr(0, third) + zeros, 2, {}},
  };
  for (const Case& c : cases) {
    f.journals.files[name] = c.bytes;
    const std::optional<JournalRun> run = f.Latest();
    ASSERT_TRUE(run) << c.what;
    // A last line cut off is what a kill leaves: nothing unreadable.
    EXPECT_TRUE(run->Whole()) << c.what;
    EXPECT_EQ(run->moves.size(), c.moves) << c.what;
    std::vector<Text> keys;
    for (const JournalRun::Created& made : run->created) keys.push_back(made.key);
    EXPECT_EQ(keys, c.created) << c.what;
  }
}

// A journal damaged otherwise (a disk's fault, a hand's edit) says where and
// why; what could be read of it is still there. Damage after its header
// leaves the rest to be read; damage in its header leaves nothing known, not
// even its folder.
TEST(LatestRun, TellsEachLineOfAJournalThatCannotBeRead) {
  Fixture f;
  f.fs.Add(QARN_T("txt"), Directory());
  for (const TChar* name : {QARN_T("a.txt"), QARN_T("b.txt"), QARN_T("c.pdf")}) {
    f.fs.Add(name, File(name));
  }
  f.Run();
  const std::string text = f.Journal();
  const std::string name = f.journals.Journals()[0];
  // In the form of the version before, which is still read (no "path" and
  // no "DI" line, moves of seven fields), line by line: 1 the magic, 2
  // folder, 3 identity, 4 sort, 5 started, 6 to 8 the moves of a.txt, b.txt
  // and c.pdf, 9 "D pdf", 10 "end 3". The records added since are damaged
  // in the test after this one.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.rfind("path ", 0) == 0 || line.rfind("DI ", 0) == 0) continue;
    if (line.rfind("M ", 0) == 0) line.resize(line.rfind(' '));
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 10u) << text;
  ASSERT_EQ(lines[8], "D pdf");
  const auto with = [&lines](std::size_t line, const std::string& replacement) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      bytes += (i + 1 == line ? replacement : lines[i]) + "\n";
    }
    return bytes;
  };
  const auto fields = [&lines](std::size_t line) {
    std::vector<std::string> all;
    std::string field;
    for (const char c : lines[line - 1] + " ") {
      if (c != ' ') {
        field += c;
      } else {
        all.push_back(std::exchange(field, {}));
      }
    }
    return all;
  };
  // The move of b.txt with field `index` replaced.
  const auto bWith = [&](std::size_t index, const std::string& value) {
    std::vector<std::string> b = fields(7);
    b[index] = value;
    std::string line;
    for (const std::string& field : b) line += (line.empty() ? "" : " ") + field;
    return with(7, line);
  };
  const Text ab = QARN_T("a.txt");
  const Text bb = QARN_T("b.txt");
  const Text cc = QARN_T("c.pdf");
  struct Case {
    const char* what;
    std::string bytes;
    Text unreadable;                 // why the journal as a whole cannot be read
    std::vector<UnreadLine> unread;  // the lines after the header that cannot be
    std::vector<Text> moves;
    std::vector<Text> created;
  };
  const std::vector<UnreadLine> none;
  const std::vector<Text> pdf = {QARN_T("pdf")};
  const auto line = [](std::size_t number, const char* why) {
    return std::vector<UnreadLine>{{number, AsciiText(why)}};
  };
  const std::vector<Case> cases = {
      {"an unknown record",
       with(7, lines[6] + "\nQ 12"),
       {},
       line(8, "an unknown record"),
       {ab, bb, cc},
       pdf},
      {"a line of zeros",
       with(7, lines[6] + "\n" + std::string(8, '\0')),
       {},
       line(8, "an unknown record"),
       {ab, bb, cc},
       pdf},
      {"a move's name, badly escaped",
       bWith(2, "b%G1.txt"),
       {},
       line(7, "a malformed name"),
       {ab, cc},
       pdf},
      {"a move's name leading out of the folder",
       bWith(2, "..%2Fb.txt"),
       {},
       line(7, "a name that is no entry of the folder"),
       {ab, cc},
       pdf},
      {"a name ended early by a NUL",
       bWith(2, "b%00.txt"),
       {},
       line(7, "a name that is no entry of the folder"),
       {ab, cc},
       pdf},
      {"a file number too large",
       bWith(4, "123456789012345678901234567890"),
       {},
       line(7, "a number out of range"),
       {ab, cc},
       pdf},
      {"a size that is no number",
       bWith(5, "1x"),
       {},
       line(7, "a malformed number"),
       {ab, cc},
       pdf},
      {"a creation time's nanoseconds beyond a second",
       bWith(6, "1.1000000000"),
       {},
       line(7, "a number out of range"),
       {ab, cc},
       pdf},
      {"a field missing",
       with(7, lines[6].substr(0, lines[6].rfind(' '))),
       {},
       line(7, "a wrong number of fields"),
       {ab, cc},
       pdf},
      {"a subfolder badly escaped",
       with(9, "D pdf%"),
       {},
       line(9, "a malformed name"),
       {ab, bb, cc},
       {}},
      // The records that strike out a move by its place strike out that of
      // a move that could not be read, not the one before it.
      {"the move struck out last cannot be read",
       with(8, std::string(lines[7]).replace(lines[7].find("c.pdf"), 5, "c%.pdf") + "\nXM"),
       {},
       line(8, "a malformed name"),
       {ab, bb},
       pdf},
      {"a move struck out by number cannot be read",
       with(7, "M txt b.txt\nXN 1"),
       {},
       line(7, "a wrong number of fields"),
       {ab, cc},
       pdf},
      {"a move struck out that was never written down",
       with(8, lines[7] + "\nXN 7"),
       {},
       line(9, "strikes out nothing written down before it"),
       {ab, bb, cc},
       pdf},
      {"an end that is no number",
       with(10, "end -3"),
       {},
       line(10, "a malformed number"),
       {ab, bb, cc},
       pdf},
      {"the first line",
       with(1, "quarrin-journal 9"),
       QARN_T("line 1: not a journal this version can read"),
       none,
       {},
       {}},
      {"the folder badly escaped",
       with(2, "folder /wo%rk"),
       QARN_T("line 2: a malformed name"),
       none,
       {},
       {}},
      {"the folder's identity",
       with(3, "identity 1 x"),
       QARN_T("line 3: a malformed number"),
       none,
       {},
       {}},
      {"an absurd sort", with(4, "sort 99"), QARN_T("line 4: a number out of range"), none, {}, {}},
      {"a header line lost", with(4, ""), QARN_T("line 4: an unknown record"), none, {}, {}},
      {"a header line missing",
       text.substr(0, text.find("identity")) + text.substr(text.find("sort")),
       QARN_T("line 4: a line of the header missing before it"),
       none,
       {},
       {}},
      {"cut off in the folder line",
       text.substr(0, text.find("folder ") + 9),
       QARN_T("cut off within its header"),
       none,
       {},
       {}},
      {"cut off in the first line, zeros after",
       text.substr(0, 9) + std::string(100, '\0'),
       QARN_T("cut off within its header"),
       none,
       {},
       {}},
  };
  for (const Case& c : cases) {
    f.journals.files[name] = c.bytes;
    const std::optional<JournalRun> run = f.Latest();
    ASSERT_TRUE(run) << c.what;
    EXPECT_EQ(run->name, name) << c.what;
    EXPECT_EQ(run->unreadable, c.unreadable) << c.what;
    ASSERT_EQ(run->unread.size(), c.unread.size()) << c.what;
    for (std::size_t i = 0; i < c.unread.size(); ++i) {
      EXPECT_EQ(run->unread[i].line, c.unread[i].line) << c.what;
      EXPECT_EQ(run->unread[i].reason, c.unread[i].reason) << c.what;
    }
    EXPECT_EQ(NamesOf(run->moves), c.moves) << c.what;
    std::vector<Text> keys;
    for (const JournalRun::Created& made : run->created) keys.push_back(made.key);
    EXPECT_EQ(keys, c.created) << c.what;
    EXPECT_FALSE(run->Whole()) << c.what;
    // The window reads headers alone: a header that cannot be read is told
    // there too.
    const std::optional<JournalRun> header =
        LatestRun(f.journals, On(f.folder, f.fs.IdentityOf(f.folder)), false);
    ASSERT_TRUE(header) << c.what;
    EXPECT_EQ(header->unreadable, c.unreadable) << c.what;
  }
}

// Writes the journal of a run that moved the one file `file`.
void WriteRun(FakeJournalStore& store, const Text& folderPath, std::optional<FileIdentity> folder,
              std::uint64_t micros, const Text& file,
              std::optional<Text> absolutePath = std::nullopt) {
  store.nowMicroseconds = micros;
  RunJournal journal(store, {folderPath, folder, std::move(absolutePath)}, SortType::Extension);
  EntryInfo info;
  info.identity = {1, 77};
  info.creationKnown = true;
  journal.WillMove(file, QARN_T("txt"), info);
  journal.Close(1);
}

TEST(LatestRun, PicksTheNewestRunOnThisFolderThatWasNotTakenBack) {
  const std::uint64_t start = static_cast<std::uint64_t>(kNow) * kSecond;
  const FileIdentity a{1, 10}, b{1, 20};
  FakeJournalStore store;
  WriteRun(store, QARN_T("/a"), a, start + 1, QARN_T("a-first"));
  WriteRun(store, QARN_T("/a"), a, start + 2, QARN_T("a-undone"));
  ASSERT_TRUE(MarkUndone(store, *LatestRun(store, On(QARN_T("/a"), a))).ok());
  WriteRun(store, QARN_T("/b"), b, start + 3, QARN_T("b"));
  WriteRun(store, QARN_T("/a"), std::nullopt, start + 4, QARN_T("a-unknown"));
  WriteRun(store, QARN_T("/mnt/link-to-a"), a, start + 5, QARN_T("a-by-link"));
  WriteRun(store, QARN_T("/gone"), b, start + 6, QARN_T("b-gone"));
  store.files["notes.txt"] = "quarrin-journal 1\nfolder /a\n";

  struct Case {
    const char* what;
    Text path;
    std::optional<FileIdentity> identity;
    Text expected;  // the run's one file; empty: none
  };
  const std::vector<Case> cases = {
      {"by identity, in any spelling", QARN_T("/a"), a, QARN_T("a-by-link")},
      {"by spelling when the folder's identity is unknown", QARN_T("/a"), std::nullopt,
       QARN_T("a-unknown")},
      // Another folder now at the path of /a: only the run that knew no
      // identity can be told by its spelling.
      {"another folder at the same path", QARN_T("/a"), FileIdentity{1, 99}, QARN_T("a-unknown")},
      {"a folder with a newer run elsewhere", QARN_T("/b"), b, QARN_T("b-gone")},
      {"a folder never run on", QARN_T("/c"), FileIdentity{1, 30}, {}},
  };
  for (const Case& c : cases) {
    const std::optional<JournalRun> run = LatestRun(store, On(c.path, c.identity));
    ASSERT_EQ(run.has_value(), !c.expected.empty()) << c.what;
    if (!run) continue;
    ASSERT_EQ(run->moves.size(), 1u) << c.what;
    EXPECT_EQ(run->moves[0].name, c.expected) << c.what;
  }

  // Once taken back, the run before is the latest.
  ASSERT_TRUE(MarkUndone(store, *LatestRun(store, On(QARN_T("/a"), a))).ok());
  EXPECT_EQ(LatestRun(store, On(QARN_T("/a"), a))->moves[0].name, QARN_T("a-unknown"));
  ASSERT_TRUE(MarkUndone(store, *LatestRun(store, On(QARN_T("/a"), a))).ok());
  EXPECT_EQ(LatestRun(store, On(QARN_T("/a"), a))->moves[0].name, QARN_T("a-first"));
  // The header alone is read when the moves are not asked for.
  const std::optional<JournalRun> header = LatestRun(store, On(QARN_T("/a"), a), false);
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->moves.empty());
  EXPECT_EQ(header->name, LatestRun(store, On(QARN_T("/a"), a))->name);
}

// Where file numbers do not last (FAT, exFAT, FUSE), the folder is known by
// its absolute path: "." in one folder is not "." in another.
TEST(LatestRun, AFolderWithoutLastingNumbersIsKnownByItsAbsolutePath) {
  const std::uint64_t start = static_cast<std::uint64_t>(kNow) * kSecond;
  FakeJournalStore store;
  WriteRun(store, QARN_T("/card/old"), std::nullopt, start + 1, QARN_T("old, by spelling"));
  WriteRun(store, QARN_T("."), std::nullopt, start + 2, QARN_T("in A"), Text(QARN_T("/card/A")));
  struct Case {
    const char* what;
    RunFolder folder;
    Text expected;  // the run's one file; empty: none
  };
  const std::vector<Case> cases = {
      {"the same spelling in another folder", {QARN_T("."), std::nullopt, QARN_T("/card/B")}, {}},
      {"the same spelling in the same folder",
       {QARN_T("."), std::nullopt, QARN_T("/card/A")},
       QARN_T("in A")},
      {"another spelling of the same folder",
       {QARN_T("/card/x/../A"), std::nullopt, QARN_T("/card/A")},
       QARN_T("in A")},
      // A journal of an earlier version knows the spelling only.
      {"a journal without the absolute path",
       {QARN_T("/card/old"), std::nullopt, QARN_T("/card/old")},
       QARN_T("old, by spelling")},
  };
  for (const Case& c : cases) {
    const std::optional<JournalRun> run = LatestRun(store, c.folder);
    ASSERT_EQ(run.has_value(), !c.expected.empty()) << c.what;
    if (run) {
      EXPECT_EQ(run->moves[0].name, c.expected) << c.what;
    }
  }
}

// A clock set back (NTP, a laptop waking) does not make an older run the
// latest: runs are ordered as they were made. Journals of earlier versions
// come before all others, by their start time.
TEST(LatestRun, RunsComeInTheOrderTheyWereMadeWhateverTheClockSaid) {
  const std::uint64_t start = static_cast<std::uint64_t>(kNow) * kSecond;
  const FileIdentity a{1, 10};
  FakeJournalStore store;
  const auto earlier = [&](std::uint64_t micros, const Text& file) {
    char name[64];
    (void)std::snprintf(name, sizeof name, "run-%020llu-7.journal",
                        static_cast<unsigned long long>(micros));
    store.files[name] = std::string("quarrin-journal 1\nfolder /a\nidentity 1 10\nsort 1\n") +
                        "started " + std::to_string(micros) + "\nM txt " + EscapeUnits(file) +
                        " 1 77 0 -\nend 1\n";
  };
  earlier(start + 300 * kSecond, QARN_T("earlier version, later clock"));
  earlier(start + 200 * kSecond, QARN_T("earlier version"));
  WriteRun(store, QARN_T("/a"), a, start + 100 * kSecond, QARN_T("first"));
  WriteRun(store, QARN_T("/a"), a, start + 10 * kSecond, QARN_T("second, clock set back"));
  WriteRun(store, QARN_T("/a"), a, start + 20 * kSecond, QARN_T("third"));

  std::vector<Text> order;
  while (const std::optional<JournalRun> run = LatestRun(store, On(QARN_T("/a"), a))) {
    order.push_back(run->moves.at(0).name);
    ASSERT_TRUE(MarkUndone(store, *run).ok());
  }
  EXPECT_EQ(order,
            (std::vector<Text>{QARN_T("third"), QARN_T("second, clock set back"), QARN_T("first"),
                               QARN_T("earlier version, later clock"), QARN_T("earlier version")}));
}

// The records that tell a file's and a subfolder's identity are read as
// strictly as the rest.
TEST(LatestRun, TellsALineOfTheIdentityRecordsThatCannotBeRead) {
  Fixture f;
  f.fs.Add(QARN_T("a.pdf"), File(QARN_T("a.pdf")));
  f.Run();
  const std::string text = f.Journal();
  struct Case {
    const char* what;
    std::string from, to;  // the text replaced
    std::string why;
  };
  const std::vector<Case> cases = {
      {"a creation time of an unknown kind", ".0 b\n", ".0 q\n", "an unknown record"},
      {"a subfolder's number that is no number", "DI 1 ", "DI x ", "a malformed number"},
      {"a subfolder's record with a field too many", "\nDI ", "\nDI 1 ",
       "a wrong number of fields"},
      {"a folder path badly escaped", "path /work\n", "path /w%G\n", ""},
  };
  for (const Case& c : cases) {
    std::string damaged = text;
    const std::size_t at = damaged.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << text;
    damaged.replace(at, c.from.size(), c.to);
    f.journals.files[f.journals.Journals()[0]] = damaged;
    const std::optional<JournalRun> run = f.Latest();
    ASSERT_TRUE(run) << c.what;
    EXPECT_FALSE(run->Whole()) << c.what;
    if (c.why.empty()) {
      // In the header: the journal cannot be read as a whole.
      EXPECT_FALSE(run->unreadable.empty()) << c.what;
    } else {
      ASSERT_EQ(run->unread.size(), 1u) << c.what;
      EXPECT_EQ(run->unread[0].reason, AsciiText(c.why)) << c.what;
    }
  }
}

// A journal whose folder cannot be read may be that of the folder's newest
// run: no older run is taken for the newest past it. One with nothing
// written in it is a run killed before its first write, which comes before
// its first move.
TEST(LatestRun, NoOlderRunIsTakenForTheNewestPastAJournalThatCannotBeRead) {
  const std::uint64_t start = static_cast<std::uint64_t>(kNow) * kSecond;
  const FileIdentity a{1, 10};
  // Runs are in the order of the number after the process id: the run of
  // /a is the first, 1; a newer run has 2.
  const auto journalAt = [](std::uint64_t micros) {
    return "run-" + std::string(20 - std::to_string(micros).size(), '0') + std::to_string(micros) +
           "-7-" + (micros > static_cast<std::uint64_t>(kNow) * kSecond + 10 ? "2" : "0") +
           ".journal";
  };
  struct Case {
    const char* what;
    std::uint64_t at;  // when the other journal's run started, after the run of /a at +10
    std::string bytes;
    std::optional<OpResult> readFails;
    Text unreadable;  // empty: the run of /a is found
  };
  const OpResult denied{Status::AccessDenied, QARN_T("Permission denied")};
  const OpResult gone{Status::NotFound, QARN_T("No such file or directory")};
  const std::vector<Case> cases = {
      {"a damaged journal, newer",
       20,
       "quarrin-journal 1\nfolder /%\n",
       {},
       QARN_T("line 2: a malformed name")},
      {"a damaged journal, older", 5, "quarrin-journal 1\nfolder /%\n", {}, {}},
      {"a journal that cannot be opened, newer", 20, "", denied, QARN_T("Permission denied")},
      {"a journal gone since the listing, newer", 20, "", gone, {}},
      {"an empty journal, newer", 20, "", {}, {}},
      {"a journal of zeros, newer", 20, std::string(4096, '\0'), {}, {}},
  };
  for (const Case& c : cases) {
    FakeJournalStore store;
    WriteRun(store, QARN_T("/a"), a, start + 10, QARN_T("a"));
    const std::string other = journalAt(start + c.at);
    store.files[other] = c.bytes;
    if (c.readFails) store.failRead[other] = *c.readFails;
    for (const bool movesToo : {true, false}) {
      const std::optional<JournalRun> run = LatestRun(store, On(QARN_T("/a"), a), movesToo);
      ASSERT_TRUE(run) << c.what;
      EXPECT_EQ(run->unreadable, c.unreadable) << c.what;
      if (c.unreadable.empty()) {
        EXPECT_EQ(run->folderPath, QARN_T("/a")) << c.what;
        continue;
      }
      EXPECT_EQ(run->name, other) << c.what;
      EXPECT_EQ(run->startedMicroseconds, start + c.at) << c.what;
      EXPECT_EQ(JournalPath(store, *run), Join(QARN_T("/state/quarrin"), AsciiText(other)))
          << c.what;
    }
  }
}

TEST(RunJournal, ANewRunKeepsAtMostTheNewestJournalsOfTheLastDays) {
  const std::uint64_t now = static_cast<std::uint64_t>(kNow) * kSecond;
  FakeJournalStore store;
  store.files["notes.txt"] = "not a journal";
  // One run a minute, half as many again as are kept.
  const std::size_t runs = kMaxJournals + kMaxJournals / 2;
  std::vector<std::string> all;
  for (std::size_t i = 0; i < runs; ++i) {
    WriteRun(store, QARN_T("/a"), FileIdentity{1, 10}, now + i * 60 * kSecond, QARN_T("f"));
    for (const std::string& name : store.Journals()) {
      if (std::find(all.begin(), all.end(), name) == all.end()) all.push_back(name);
    }
    ASSERT_LE(store.files.size(), kMaxJournals + 1);
  }
  std::vector<std::string> newest(all.end() - kMaxJournals, all.end());
  newest.push_back("notes.txt");
  std::sort(newest.begin(), newest.end());
  EXPECT_EQ(store.Journals(), newest);

  // Journals older than the days they are kept go, taken back or not.
  FakeJournalStore aged;
  const std::uint64_t kept = kJournalDays * kDay;
  struct Age {
    std::uint64_t age;
    bool undone;
    bool stays;
  };
  const std::vector<Age> ages = {
      {kept + 100 * kDay, false, false}, {kept + kSecond, true, false},
      {kept + kSecond, false, false},    {kept - kSecond, true, true},
      {kept - kSecond, false, true},     {kDay, false, true},
  };
  std::vector<std::string> staying;
  for (std::size_t i = 0; i < ages.size(); ++i) {
    // Each on its own folder, so that each can be marked by itself.
    const Text folder = AsciiText("/f" + std::to_string(i));
    WriteRun(aged, folder, std::nullopt, now - ages[i].age + i, QARN_T("f"));
    const JournalRun run = *LatestRun(aged, On(folder));
    std::string name = run.name;
    if (ages[i].undone) {
      ASSERT_TRUE(MarkUndone(aged, run).ok());
      name = name.substr(0, name.size() - std::string(".journal").size()) + ".undone";
      ASSERT_EQ(aged.files.count(name), 1u) << name;
    }
    if (ages[i].stays) staying.push_back(name);
  }
  WriteRun(aged, QARN_T("/new"), std::nullopt, now, QARN_T("f"));
  staying.push_back(LatestRun(aged, On(QARN_T("/new")))->name);
  std::sort(staying.begin(), staying.end());
  EXPECT_EQ(aged.Journals(), staying);
}

}  // namespace
}  // namespace qarn
