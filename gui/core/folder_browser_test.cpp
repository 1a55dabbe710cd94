/*
 * Runs the browser with its real reading thread against a fake file system. Batches arrive in an
 * Inbox on that thread, and Drain accepts them on the test's own, which plays the view. Where a
 * test must act in the middle of a reading, HeldFileSystem stops the listing until it is let go.
 * The file system and the Inbox are declared before the browser in each test, so that they outlive
 * the thread its destructor joins.
 */
#include "folder_browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "entry_name.h"
#include "fake_file_system.h"

namespace qarn::gui {
namespace {

const Text kFolder = QARN_T("inbox");

// The full path the browser and its moves use; names given to the fake's Add and At are relative
// to kFolder.
Text In(const Text& name) { return kFolder + kSeparator + name; }

/// The batches the browser hands over, as a view's thread would get them.
class Inbox {
 public:
  // The callback keeps a pointer to this Inbox, so the Inbox must live until the browser's
  // destructor has returned.
  FolderBrowser::Notify Notify() {
    return [this](std::shared_ptr<FolderBrowser::Batch> batch) {
      {
        const std::lock_guard lock(mutex_);
        batches_.push_back(std::move(batch));
      }
      arrived_.notify_all();
    };
  }

  /// Accepts batches until the browser has read its folder to the end; the
  /// timeout is only against hanging.
  void Drain(FolderBrowser& browser) {
    // Loops on the state and not on a count, because the number of batches depends on timing. A
    // batch of a replaced reading is refused and leaves the state at Reading, so the loop simply
    // takes the next one.
    while (browser.Reading()) {
      std::shared_ptr<FolderBrowser::Batch> batch;
      {
        std::unique_lock lock(mutex_);
        // A failed ASSERT leaves only Drain; the calling test goes on to its own checks.
        ASSERT_TRUE(arrived_.wait_for(lock, std::chrono::seconds(30), [this] {
          return !batches_.empty();
        })) << "no batch came";
        batch = std::move(batches_.front());
        batches_.pop_front();
      }
      // Accepted outside the lock, so the reading thread can add its next batch meanwhile.
      browser.Accept(*batch);
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::shared_ptr<FolderBrowser::Batch>> batches_;
};

/// The fake, whose listing of a folder stops before its first entry until
/// it is let go: a reading that a test catches under way.
class HeldFileSystem final : public FileSystem {
 public:
  explicit HeldFileSystem(FakeFileSystem& fake) : fake_(fake) {}

  void Hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
    // Cleared so that WaitUntilReached waits for the next listing and does not return at once for
    // an earlier one.
    reached_ = false;
  }
  void WaitUntilReached() {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(30), [this] { return reached_; }));
  }
  // Must follow each Hold before the browser goes, since its destructor joins the thread that
  // waits here.
  void LetGo() {
    {
      const std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }

  // Reports its arrival before it waits, so the test knows the request has been taken and no entry
  // visited. Both sides wait on changed_ with a flag of their own, hence notify_all.
  OpResult ListFolder(const Text& path, ListScope scope, const EntryVisitor& visit) override {
    {
      std::unique_lock lock(mutex_);
      reached_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !held_; });
    }
    return fake_.ListFolder(path, scope, visit);
  }
  // Only listings are held; the other calls go straight to the fake.
  OpResult MoveEntry(const Text& from, const Text& to) override {
    return fake_.MoveEntry(from, to);
  }
  std::unique_ptr<qarn::Folder> OpenFolder(const Text& path, OpResult& error) override {
    return fake_.OpenFolder(path, error);
  }
  bool IsDirectory(const Text& path) override { return fake_.IsDirectory(path); }
  std::optional<FileIdentity> IdentityOf(const Text& path) override {
    return fake_.IdentityOf(path);
  }

 private:
  FakeFileSystem& fake_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool reached_ = false;
};

FakeFileSystem::Entry File(const char* content, std::int64_t modified) {
  FakeFileSystem::Entry entry;
  entry.content = AsciiText(content);
  entry.modified = {modified, 0};
  return entry;
}

FakeFileSystem::Entry Directory() {
  FakeFileSystem::Entry entry;
  entry.kind = FakeFileSystem::Kind::Directory;
  return entry;
}

/// inbox: two subfolders and files of several sizes, times and extensions,
/// two names that differ only in letter case.
void Fill(FakeFileSystem& fs) {
  // Sizes are 4, 8, 1 and 2 and times 400, 100, 300 and 200 for b.txt, a.JPG, B.txt and notes, so
  // that name, size, date and extension each give a different order of the files.
  fs.Add(QARN_T("b.txt"), File("bbbb", 400));
  fs.Add(QARN_T("Zeta"), Directory());
  fs.Add(QARN_T("a.JPG"), File("aaaaaaaa", 100));
  fs.Add(QARN_T("B.txt"), File("b", 300));
  fs.Add(QARN_T("notes"), File("nn", 200));
  // A folder with an extension shows that neither the mask nor the sorting by type looks at it.
  fs.Add(QARN_T("alpha.txt"), Directory());
  // One level down, so it must not appear in a listing of the inbox itself.
  fs.Add(JoinPath(QARN_T("alpha.txt"), QARN_T("inner.txt")), File("i", 1));
}

std::vector<Text> Names(const FolderBrowser& browser) {
  std::vector<Text> names;
  for (const BrowserRow& row : browser.Rows()) names.push_back(row.name);
  return names;
}

TEST(FolderBrowser, ListsFoldersAndTheFilesTheMaskTakesInTheChosenOrder) {
  struct Case {
    const char* what;
    Text mask;
    RowOrder order;
    std::vector<Text> names;
  };
  const Text a = QARN_T("a.JPG"), b = QARN_T("b.txt"), B = QARN_T("B.txt"), notes = QARN_T("notes"),
             alpha = QARN_T("alpha.txt"), zeta = QARN_T("Zeta");
  // By size the files run 1, 2, 4, 8, that is B.txt, notes, b.txt, a.JPG. "*.*" also takes
  // "notes", which has no dot, and "*.TXT" takes names in small letters.
  const std::vector<Case> cases = {
      {"by name: case ignored, then by the code units",
       QARN_T("*.*"),
       {},
       {alpha, zeta, a, B, b, notes}},
      {"by name, descending: folders still first",
       QARN_T("*.*"),
       {SortColumn::Name, false},
       {zeta, alpha, notes, b, B, a}},
      {"by size, ties by name", QARN_T("*"), {SortColumn::Size}, {alpha, zeta, B, notes, b, a}},
      {"by date", QARN_T("*"), {SortColumn::Modified}, {alpha, zeta, a, notes, B, b}},
      {"by extension, none first", QARN_T("*"), {SortColumn::Type}, {alpha, zeta, notes, a, B, b}},
      {"a mask leaves out files, never folders", QARN_T("*.TXT"), {}, {alpha, zeta, B, b}},
      {"? is one character", QARN_T("?.txt"), {}, {alpha, zeta, B, b}},
      {"an empty mask shows no file", QARN_T(""), {}, {alpha, zeta}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs(kFolder);
    Fill(fs);
    Inbox inbox;
    FolderBrowser browser(fs, inbox.Notify());
    // Mask and order are set before Open, which copies both into its request.
    browser.SetMask(c.mask);
    browser.SetOrder(c.order);
    browser.Open(kFolder);
    inbox.Drain(browser);
    EXPECT_EQ(browser.State(), ListState::Read);
    EXPECT_EQ(browser.StateText(), Text());
    EXPECT_EQ(Names(browser), c.names);

    // A change of order sorts the rows read, as a reading in it would have.
    browser.SetOrder({});
    // The count guards the next check, which a list that had lost its rows would pass as well.
    EXPECT_EQ(Names(browser).size(), c.names.size());
    EXPECT_TRUE(std::is_sorted(browser.Rows().begin(), browser.Rows().end(), RowOrder{}));
  }
}

TEST(FolderBrowser, RowsCarryWhatTheColumnsShow) {
  FakeFileSystem fs(kFolder);
  Fill(fs);
  Inbox inbox;
  FolderBrowser browser(fs, inbox.Notify());
  browser.Open(kFolder);
  inbox.Drain(browser);
  // Row 2 is the first file: the two folders come before it, and a.JPG leads the files by name.
  const BrowserRow& jpg = browser.Rows()[2];
  EXPECT_EQ(jpg.name, QARN_T("a.JPG"));
  EXPECT_FALSE(jpg.isFolder);
  EXPECT_EQ(jpg.size, 8u);
  EXPECT_EQ(jpg.modified.seconds, 100);
  EXPECT_TRUE(browser.Rows()[0].isFolder);
}

TEST(FolderBrowser, SaysWhenTheFolderCannotBeReadOrHasGone) {
  struct Case {
    const char* what;
    bool failListing;
    Text folder;
    ListState state;
    Text text;
  };
  // Accept maps NotFound to Gone and every other failure to Unreadable; listing a file counts as
  // Gone here too. Only the unreadable text carries the system's reason.
  const std::vector<Case> cases = {
      {"unreadable", true, kFolder, ListState::Unreadable,
       QARN_T("This folder cannot be read: Permission denied")},
      {"gone", false, In(QARN_T("gone")), ListState::Gone,
       QARN_T("This folder is not there any more.")},
      {"a file, not a folder", false, In(QARN_T("notes")), ListState::Gone,
       QARN_T("This folder is not there any more.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs(kFolder);
    Fill(fs);
    if (c.failListing) fs.FailListing(Status::AccessDenied, QARN_T("Permission denied"));
    Inbox inbox;
    FolderBrowser browser(fs, inbox.Notify());
    browser.Open(c.folder);
    inbox.Drain(browser);
    EXPECT_EQ(browser.State(), c.state);
    EXPECT_EQ(browser.StateText(), c.text);
    EXPECT_TRUE(browser.Rows().empty());
  }
}

TEST(FolderBrowser, ANewerReadingDropsEveryRowOfTheOlderOne) {
  FakeFileSystem fs(kFolder);
  Fill(fs);
  HeldFileSystem held(fs);
  Inbox inbox;
  FolderBrowser browser(held, inbox.Notify());
  held.Hold();
  browser.Open(kFolder);
  // Without this wait the second Open could replace the first request before the thread took it,
  // and no older reading would be under way.
  held.WaitUntilReached();
  // Raises the generation from 1 to 2. Once let go, the first listing stops at its first entry,
  // its last batch is dropped in Hand, and the thread turns to the second request.
  browser.Open(In(QARN_T("alpha.txt")));
  held.LetGo();
  inbox.Drain(browser);
  EXPECT_EQ(Names(browser), std::vector<Text>{QARN_T("inner.txt")});
  // The older reading's batches, had any been under way, are refused too.
  FolderBrowser::Batch late;
  // Made by hand with the number of the first Open, as a batch that had passed Hand before the
  // second one came.
  late.generation = 1;
  late.rows.emplace_back().name = QARN_T("late.txt");
  late.last = true;
  EXPECT_FALSE(browser.Accept(late));
  EXPECT_EQ(Names(browser), std::vector<Text>{QARN_T("inner.txt")});
}

TEST(FolderBrowser, AReloadKeepsTheRowsShownUntilTheNewOnesCome) {
  FakeFileSystem fs(kFolder);
  Fill(fs);
  HeldFileSystem held(fs);
  Inbox inbox;
  FolderBrowser browser(held, inbox.Notify());
  browser.SetMask(QARN_T("*.jpg"));
  browser.Open(kFolder);
  inbox.Drain(browser);
  // The two folders and a.JPG, which "*.jpg" takes whatever its letter case.
  ASSERT_EQ(Names(browser).size(), 3u);

  // The first listing has returned by now, since Drain ends with its last batch, so it cannot set
  // reached_ again after this.
  held.Hold();
  browser.SetMask(QARN_T("notes"));
  browser.Reload();
  held.WaitUntilReached();
  EXPECT_TRUE(browser.Reading());
  // The old rows still show, as no batch of the held reading has come.
  EXPECT_EQ(Names(browser).size(), 3u);
  held.LetGo();
  inbox.Drain(browser);
  // Both readings give three rows, so only the names tell the new ones from the old.
  EXPECT_EQ(Names(browser),
            (std::vector<Text>{QARN_T("alpha.txt"), QARN_T("Zeta"), QARN_T("notes")}));
}

TEST(FolderBrowser, RenamesThroughTheEngineWithoutReplacingOrLeavingTheFolder) {
  struct Case {
    const char* what;
    Text newName;
    Text failure;
    std::vector<Text> names;
  };
  const std::vector<Text> unchanged = {QARN_T("alpha.txt"), QARN_T("Zeta"), QARN_T("notes")};
  const Text intoZeta = QARN_T("Zeta") + Text(1, kSeparator) + QARN_T("notes");
  const Text upwards = QARN_T("..") + Text(1, kSeparator) + QARN_T("notes");
  // The expected refusals come from NameRefusal itself: the test pins that Rename passes its text
  // on, not how it is worded.
  const std::vector<Case> cases = {
      {"a free name",
       QARN_T("later.txt"),
       {},
       {QARN_T("alpha.txt"), QARN_T("Zeta"), QARN_T("later.txt")}},
      {"the same name", QARN_T("notes"), {}, unchanged},
      {"a taken name", QARN_T("b.txt"), QARN_T("Can't rename notes: File exists."), unchanged},
      // A separator would move the entry into a subfolder or out of the
      // folder, and the list would keep a row for a name that is not there.
      {"into a subfolder", intoZeta, NameRefusal(intoZeta), unchanged},
      {"out of the folder", upwards, NameRefusal(upwards), unchanged},
      {"dots only", QARN_T(".."), NameRefusal(QARN_T("..")), unchanged},
      {"no name", QARN_T(""), NameRefusal(QARN_T("")), unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem fs(kFolder);
    Fill(fs);
    Inbox inbox;
    FolderBrowser browser(fs, inbox.Notify());
    // Leaves the two folders and "notes", which is therefore row 2. b.txt exists but is not
    // listed, so its name can only be found taken by the file system.
    browser.SetMask(QARN_T("notes"));
    browser.Open(kFolder);
    inbox.Drain(browser);
    EXPECT_EQ(browser.Rename(2, c.newName), c.failure);
    EXPECT_EQ(Names(browser), c.names);
    EXPECT_EQ(fs.At(QARN_T("b.txt"))->content, QARN_T("bbbb"));  // never replaced
    if (c.names == unchanged) {
      EXPECT_TRUE(fs.At(QARN_T("notes")).has_value());
    }
    // Holds in every case: a name with a separator must not carry the file into Zeta.
    EXPECT_FALSE(fs.At(intoZeta).has_value());
  }
}

TEST(FolderBrowser, ADropMovesWhatItCanAndNamesWhatStayed) {
  FakeFileSystem fs(kFolder);
  Fill(fs);
  // Takes the name "notes" in the target, so that the drop of inbox's own "notes" fails.
  fs.Add(JoinPath(QARN_T("Zeta"), QARN_T("notes")), File("old", 1));
  Inbox inbox;
  FolderBrowser browser(fs, inbox.Notify());
  browser.Open(kFolder);
  inbox.Drain(browser);

  // One path for each outcome: a.JPG moves, notes meets the one already there, and Zeta's own
  // notes is in the target already and is passed over without a failure.
  const FolderBrowser::DropOutcome outcome = browser.MoveInto(
      {In(QARN_T("a.JPG")), In(QARN_T("notes")), JoinPath(In(QARN_T("Zeta")), QARN_T("notes"))},
      In(QARN_T("Zeta")));
  EXPECT_TRUE(outcome.moved);
  EXPECT_EQ(outcome.failures, std::vector<Text>{QARN_T("Can't move notes: File exists.")});
  // The list reads its folder afresh: the file that moved has left it.
  EXPECT_TRUE(browser.Reading());
  inbox.Drain(browser);
  EXPECT_EQ(Names(browser), (std::vector<Text>{QARN_T("alpha.txt"), QARN_T("Zeta"), QARN_T("B.txt"),
                                               QARN_T("b.txt"), QARN_T("notes")}));
  EXPECT_EQ(fs.At(JoinPath(QARN_T("Zeta"), QARN_T("notes")))->content, QARN_T("old"));
}

}  // namespace
}  // namespace qarn::gui
