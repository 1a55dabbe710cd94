// The folder list on real folders: what it shows under a mask, its order,
// its reading in the background, what it says of a folder it cannot read or
// that has gone, following changes on disk, renaming and dropping.
#include "folder_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "entry_moves.h"
#include "folder_list_model.h"
#include "test_support.h"

namespace qarn::gui {

using testing::Folder;
using testing::kPatienceMs;

namespace {

// The names as displayed, in row order, so comparing the list checks order and decoding as well as
// presence.
QStringList Names(const FolderListModel& model) {
  QStringList names;
  for (int row = 0; row < model.rowCount(); ++row) {
    names.append(model.index(row, FolderListModel::Name).data().toString());
  }
  return names;
}

// Gives -1 for a name that is not shown, which makes model.index return an invalid index.
int RowOf(const FolderListModel& model, const QString& name) {
  return static_cast<int>(Names(model).indexOf(name));
}

// Shows `folder` and waits until it has been read.
bool Show(FolderListModel& model, const QByteArray& folder) {
  // Loading is already true when SetFolder returns, so the wait cannot end before the reading has
  // begun. It also runs the event loop, without which the queued batches would never reach the
  // model.
  model.SetFolder(folder);
  return QTest::qWaitFor([&] { return !model.Loading(); }, kPatienceMs);
}

// A folder whose listing never ends by itself: it hands out entries until
// its reader says stop, as a slow share can keep a reader busy for minutes.
class EndlessListing final : public FileSystem {
 public:
  // Only ListFolder does real work here; opening a folder is refused.
  std::unique_ptr<qarn::Folder> OpenFolder(const Text& /*path*/, OpResult& error) override {
    error = {Status::Unsupported, Text("not here")};
    return nullptr;
  }
  bool IsDirectory(const Text& /*path*/) override { return true; }
  std::optional<FileIdentity> IdentityOf(const Text& /*path*/) override { return std::nullopt; }
  OpResult ListFolder(const Text& /*path*/, ListScope /*scope*/,
                      const EntryVisitor& visit) override {
    FolderEntry entry;
    std::string name;
    for (std::uint64_t i = 0;; ++i) {
      name = "f" + std::to_string(i);
      entry.name = name;
      // The visitor's refusal is the one way out of the loop.
      if (!visit(entry)) break;
      // Set only after the visitor has taken an entry, so a test that sees it knows the reading is
      // in full swing.
      begun = true;
    }
    ended = true;
    return {};
  }

  // Atomic because the listing sets them on the reading thread while the test looks at them from
  // its own.
  std::atomic<bool> begun{false};
  std::atomic<bool> ended{false};  // told to stop, and returned
};

}  // namespace

// Qt Test runs each private slot as a test, once for each row of the slot named with _data where
// there is one. Tests of FolderListModel alone have no watch on the disk, so their rows change
// only when asked; those that need changes followed use FolderList.
class FolderListTest : public QObject {
  Q_OBJECT

 private slots:
  void showsSubfoldersAndTheFilesTheMaskTakes_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("shown");
    // In the order expected on screen: the folder, then the files by name without regard to letter
    // case, which puts "README" before "Report.PDF".
    const QStringList all = {"sub",
                             ".hidden",
                             "archive.tar.gz",
                             "notes.txt",
                             "README",
                             "Report.PDF",
                             QString::fromUtf8("ÉTÉ.TXT")};
    // "*.*" takes names without a dot too, such as "README".
    QTest::newRow("every name") << "*.*" << all;
    QTest::newRow("star") << "*" << all;
    // As a run takes: an empty mask takes no file.
    QTest::newRow("empty shows no file") << "" << QStringList{"sub"};
    QTest::newRow("extension, letter case ignored")
        << "*.txt" << QStringList{"sub", "notes.txt", QString::fromUtf8("ÉTÉ.TXT")};
    QTest::newRow("non-ASCII letters fold too")
        << QString::fromUtf8("été*") << QStringList{"sub", QString::fromUtf8("ÉTÉ.TXT")};
    // Each question mark stands for one character: "notes" has the five needed, "ÉTÉ" only three.
    QTest::newRow("question mark") << "?????.txt" << QStringList{"sub", "notes.txt"};
    QTest::newRow("nothing matches: folders still show") << "*.doc" << QStringList{"sub"};
  }
  void showsSubfoldersAndTheFilesTheMaskTakes() {
    QFETCH(QString, mask);
    QFETCH(QStringList, shown);
    Folder folder;
    folder.MakeFolder("sub");
    for (const char* name : {"notes.txt", "README", "Report.PDF", "archive.tar.gz", ".hidden"}) {
      folder.Write(name);
    }
    folder.Write(QString::fromUtf8("ÉTÉ.TXT").toUtf8());

    FolderListModel model;
    // Set before any folder is open, so the very first reading must already apply it.
    model.SetFilter(mask);
    QVERIFY(Show(model, folder.Bytes()));
    QCOMPARE(Names(model), shown);

    // Changing the mask reads the folder anew.
    model.SetFilter(QStringLiteral("*.pdf"));
    // Retried because the old rows stay until the new reading delivers. "Report.PDF" must match in
    // spite of its capitals.
    QTRY_COMPARE_WITH_TIMEOUT(Names(model), (QStringList{"sub", "Report.PDF"}), kPatienceMs);
  }

  void foldersComeFirstWhicheverWayItSorts_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("name") << int(FolderListModel::Name) << int(Qt::AscendingOrder)
                          << QStringList{"a-dir", "B-dir", "a.txt", "B.bin", "c.txt"};
    // Descending order turns round the folders among themselves and the files among themselves,
    // but the folders stay on top.
    QTest::newRow("name, descending") << int(FolderListModel::Name) << int(Qt::DescendingOrder)
                                      << QStringList{"B-dir", "a-dir", "c.txt", "B.bin", "a.txt"};
    // "a.txt" and "c.txt" are equally large, so this row also checks that ties fall back to the
    // name.
    QTest::newRow("size") << int(FolderListModel::Size) << int(Qt::AscendingOrder)
                          << QStringList{"a-dir", "B-dir", "a.txt", "c.txt", "B.bin"};
    QTest::newRow("type") << int(FolderListModel::Type) << int(Qt::AscendingOrder)
                          << QStringList{"a-dir", "B-dir", "B.bin", "a.txt", "c.txt"};
  }
  void foldersComeFirstWhicheverWayItSorts() {
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, shown);
    Folder folder;
    folder.MakeFolder("B-dir");
    folder.MakeFolder("a-dir");
    folder.Write("c.txt");      // 5 bytes
    folder.Write("a.txt");      // 5 bytes
    // Write fills a file with its own name, so this one has 9 bytes, and keeps them under its
    // shorter name.
    folder.Write("B.bin.bin");  // renamed below so it is the largest
    QVERIFY(::rename(folder.Bytes("B.bin.bin").constData(), folder.Bytes("B.bin").constData()) ==
            0);

    // Sorted as it arrives (on the reading thread where it can be) and
    // sorted again afterwards (on the window's thread) alike.
    FolderListModel model;
    // With no rows yet this only sets the order that the arriving batches must follow.
    model.sort(column, static_cast<Qt::SortOrder>(order));
    QVERIFY(Show(model, folder.Bytes()));
    QCOMPARE(Names(model), shown);

    // Another order first, so that the sort below has real work to do. The persistent index is
    // taken under this order and must be carried to its entry's new row.
    model.sort(FolderListModel::Modified, Qt::DescendingOrder);
    const QPersistentModelIndex cText = model.index(RowOf(model, "c.txt"), 0);
    model.sort(column, static_cast<Qt::SortOrder>(order));
    QCOMPARE(Names(model), shown);
    QCOMPARE(cText.data().toString(), QStringLiteral("c.txt"));  // selections follow
  }

  void readsAFolderWithoutHoldingUpTheWindow() {
    Folder folder;
    const int files = 3000;
    for (int i = 0; i < files; ++i) folder.Write(QByteArray::number(i) + ".txt");

    FolderListModel model;
    QSignalSpy loaded(&model, &FolderListModel::loaded);
    model.SetFolder(folder.Bytes());
    // Nothing has been read yet when SetFolder returns: the reading goes on
    // while the window handles its events.
    QVERIFY(model.Loading());
    QCOMPARE(model.rowCount(), 0);
    // The signal cannot have come before this wait: batches are delivered only by the event loop,
    // which has not run since SetFolder.
    QVERIFY(loaded.wait(kPatienceMs));
    QCOMPARE(model.rowCount(), files);
    QCOMPARE(Names(model).first(), QStringLiteral("0.txt"));
    // Names compare as text, not as numbers: "2999.txt" comes before "999.txt" because 2 is less
    // than 9.
    QCOMPARE(Names(model).last(), QStringLiteral("999.txt"));
  }

  void aNewFolderAbandonsTheReadingOfThePreviousOne() {
    Folder big;
    for (int i = 0; i < 3000; ++i) big.Write("big" + QByteArray::number(i));
    Folder small;
    small.Write("only.txt");

    FolderListModel model;
    // Not waited for: the second SetFolder has to come while this reading is still under way or
    // its batches are undelivered.
    model.SetFolder(big.Bytes());
    QVERIFY(Show(model, small.Bytes()));
    QTest::qWait(100);  // nothing of the big folder may still arrive
    QCOMPARE(Names(model), QStringList{"only.txt"});
  }

  void closingStopsAReadingThatWouldNotEnd() {
    // What kept a closed window's process alive: the reading of its start
    // folder. The list's end must tell the reading to stop and wait for it.
    EndlessListing fileSystem;
    auto model = std::make_unique<FolderListModel>(nullptr, fileSystem);
    model->SetFolder("/endless");
    // Without this wait the model could go before the listing had started, and `ended` would stay
    // false for the wrong reason.
    QVERIFY(QTest::qWaitFor([&] { return fileSystem.begun.load(); }, kPatienceMs));
    model.reset();
    // Checked at once, with no waiting: the model's destructor may return only after the listing
    // has.
    QVERIFY(fileSystem.ended);
  }

  void refreshKeepsTheRowsUntilTheFreshOnesArrive() {
    Folder folder;
    folder.Write("a.txt");
    folder.Write("b.txt");
    FolderListModel model;
    QVERIFY(Show(model, folder.Bytes()));

    QVERIFY(::unlink(folder.Bytes("a.txt").constData()) == 0);
    folder.Write("c.txt");
    model.Refresh();
    // No event has been handled since Refresh, so no fresh batch can have come in: this sees the
    // old rows however fast the reading is.
    QCOMPARE(Names(model), (QStringList{"a.txt", "b.txt"}));
    QTRY_COMPARE_WITH_TIMEOUT(Names(model), (QStringList{"b.txt", "c.txt"}), kPatienceMs);
  }

  void sizesReadAsWords_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << 0 << "0 bytes";
    QTest::newRow("one") << 1 << "1 byte";
    QTest::newRow("two") << 2 << "2 bytes";
    // Decimal units, as the desktops' file managers show sizes: 1 kB is
    // 1000 bytes.
    QTest::newRow("below a kilobyte") << 999 << "999 bytes";
    QTest::newRow("a kilobyte") << 1000 << "1.0 kB";
    // 1024 / 1000 = 1.024, shown with one decimal.
    QTest::newRow("a kibibyte") << 1024 << "1.0 kB";
    // This row tells the units apart: 2500 / 1000 is 2.5, while 2500 / 1024 would show as 2.4.
    QTest::newRow("kilobytes") << 2500 << "2.5 kB";
    QTest::newRow("a megabyte") << 1000000 << "1.0 MB";
  }
  void sizesReadAsWords() {
    QFETCH(int, bytes);
    QFETCH(QString, shown);
    Folder folder;
    folder.WriteBytes("f", QByteArray(bytes, 'x'));
    FolderListModel model;
    QVERIFY(Show(model, folder.Bytes()));
    QCOMPARE(model.index(0, FolderListModel::Size).data().toString(), shown);
  }

  void aFolderThatCannotBeReadSaysWhy() {
    // Permission bits do not stop root, so the locked folder would be read and nothing could be
    // checked.
    if (geteuid() == 0) {
      // Root reads every folder: the test runs again as an unprivileged user.
      const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
      if (setpriv.isEmpty()) QSKIP("setpriv is needed to drop root's privileges");
      QProcess child;
      child.setProcessChannelMode(QProcess::MergedChannels);
      // The child runs this program with this one test named. It is no longer root there, so it
      // takes the path below and does not start another child.
      child.start(setpriv,
                  {"--reuid=65534", "--regid=65534", "--clear-groups",
                   QCoreApplication::applicationFilePath(), "aFolderThatCannotBeReadSaysWhy"});
      QVERIFY(child.waitForFinished(kPatienceMs));
      // The child's output, both channels merged, becomes the failure text; otherwise its failed
      // check would be invisible here.
      QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
               child.readAll().constData());
      return;
    }
    Folder folder;
    folder.MakeFolder("locked");
    folder.Write("locked/a.txt");
    QVERIFY(chmod(folder.Bytes("locked").constData(), 0) == 0);
    // Runs even when a QVERIFY returns early, and before `folder` goes, since it was declared
    // later; by then the locked folder can be entered again.
    const auto unlock = qScopeGuard([&] { chmod(folder.Bytes("locked").constData(), 0755); });

    FolderList list;
    list.ShowFolder(folder.Bytes("locked"));
    QTRY_VERIFY_WITH_TIMEOUT(!list.model().Loading(), kPatienceMs);
    QCOMPARE(list.model().rowCount(), 0);
    // The notice joins the list's own words with the system's reason, so each part is looked for
    // separately.
    QVERIFY2(list.Notice().startsWith(QStringLiteral("This folder cannot be read: ")) &&
                 list.Notice().contains(QStringLiteral("Permission denied")),
             qPrintable(list.Notice()));
    // A folder that can be read, empty or not, says nothing.
    list.ShowFolder(folder.Bytes());
    QTRY_VERIFY_WITH_TIMEOUT(!list.model().Loading(), kPatienceMs);
    QVERIFY(list.Notice().isEmpty());
  }

  void aFileThatArrivesShowsWithoutAsking() {
    Folder folder;
    folder.Write("a.txt");
    folder.MakeFolder("sub");
    FolderList list;
    list.ShowFolder(folder.Bytes());
    QTRY_VERIFY_WITH_TIMEOUT(!list.model().Loading(), kPatienceMs);
    // Created after the first reading, so it records only what the changes below cause.
    QSignalSpy changed(&list, &FolderList::folderChanged);

    folder.Write("b.txt");
    QTRY_COMPARE_WITH_TIMEOUT(Names(list.model()), (QStringList{"sub", "a.txt", "b.txt"}),
                              kPatienceMs);
    // The signal carries the path of the shown folder, not of the file that arrived.
    QCOMPARE(changed.first().first().toByteArray(), folder.Bytes());
    // And one that leaves it.
    QVERIFY(::unlink(folder.Bytes("a.txt").constData()) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(Names(list.model()), (QStringList{"sub", "b.txt"}), kPatienceMs);
    // A change further down is not the list's.
    changed.clear();
    folder.Write("sub/c.txt");
    // That nothing happens can only be shown by giving it time to happen.
    QTest::qWait(1500);
    QVERIFY(changed.isEmpty());
  }

  void aFolderThatGoesSaysSo() {
    Folder folder;
    folder.MakeFolder("doomed");
    folder.Write("doomed/a.txt");
    FolderList list;
    list.ShowFolder(folder.Bytes("doomed"));
    QTRY_VERIFY_WITH_TIMEOUT(!list.model().Loading(), kPatienceMs);
    QVERIFY(list.Notice().isEmpty());

    // rmdir removes only empty folders, so the file goes first. The list may notice that as a
    // change of its own, which is why the notice is waited for.
    QVERIFY(::unlink(folder.Bytes("doomed/a.txt").constData()) == 0);
    QVERIFY(::rmdir(folder.Bytes("doomed").constData()) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(list.Notice(), QStringLiteral("This folder is not there any more."),
                              kPatienceMs);
    // The rows must go together with the folder, not stay under the notice.
    QCOMPARE(list.model().rowCount(), 0);
  }

  void aBurstOfChangesIsReadOnce() {
    Folder folder;
    FolderList list;
    list.ShowFolder(folder.Bytes());
    QTRY_VERIFY_WITH_TIMEOUT(!list.model().Loading(), kPatienceMs);
    QSignalSpy loaded(&list.model(), &FolderListModel::loaded);

    // 40 files arrive before the window handles any event: however late it
    // gets to them, they are one change, read once.
    const int files = 40;
    for (int i = 0; i < files; ++i) folder.Write("f" + QByteArray::number(i));
    // Writing the files ran no event loop, so the list first hears of them here.
    QTRY_COMPARE_WITH_TIMEOUT(list.model().rowCount(), files, kPatienceMs);
    // Leaves time for needless further readings to finish and be counted.
    QTest::qWait(1500);
    // Two, not one, is the limit: a second reading is tolerated, one for each file is not.
    QVERIFY2(loaded.size() <= 2, qPrintable(QString::number(loaded.size())));
  }

  void whilePausedChangesWaitForTheResume() {
    Folder folder;
    FolderList list;
    list.ShowFolder(folder.Bytes());
    QTRY_VERIFY_WITH_TIMEOUT(!list.model().Loading(), kPatienceMs);

    list.SetWatchPaused(true);
    folder.Write("during.txt");
    QTest::qWait(1500);
    // The file is on disk by now, so an empty list shows that the pause held.
    QCOMPARE(list.model().rowCount(), 0);
    list.SetWatchPaused(false);
    // Nothing is written after the resume, so the row can only come from the reading that resuming
    // starts.
    QTRY_COMPARE_WITH_TIMEOUT(Names(list.model()), QStringList{"during.txt"}, kPatienceMs);
  }

  void renamesInPlaceWithoutEverReplacing_data() {
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<QString>("failure");
    QTest::newRow("free name") << "c.txt" << true << "";
    QTest::newRow("name of another file") << "b.txt" << false
                                          << "Can't rename a.txt: File exists.";
    // A slash is refused as a character, not taken as a path into a folder "x".
    QTest::newRow("with a slash") << "x/c.txt" << false
                                  << "A file name can't contain the character \"/\".";
    QTest::newRow("empty") << "" << false << "A file name can't be empty, \".\" or \"..\".";
  }
  void renamesInPlaceWithoutEverReplacing() {
    QFETCH(QString, newName);
    QFETCH(bool, renamed);
    QFETCH(QString, failure);
    Folder folder;
    folder.Write("a.txt");
    folder.Write("b.txt");
    FolderListModel model;
    QVERIFY(Show(model, folder.Bytes()));
    QSignalSpy failed(&model, &FolderListModel::operationFailed);

    // Made before the rename and used after it: the row must keep its place when its name changes.
    const QModelIndex a = model.index(RowOf(model, "a.txt"), FolderListModel::Name);
    QCOMPARE(model.setData(a, newName, Qt::EditRole), renamed);
    QCOMPARE(folder.Exists("a.txt"), !renamed);
    // Each file holds the name it was written under, so its contents show whether another file has
    // replaced it. This must hold in every row, failed or not.
    QCOMPARE(folder.Read("b.txt"), QByteArray("b.txt"));
    QCOMPARE(failed.size(), failure.isEmpty() ? 0 : 1);
    if (renamed) {
      // The old contents under the new name: the file was moved, not made anew.
      QCOMPARE(folder.Read(QFile::encodeName(newName)), QByteArray("a.txt"));
      // Looked up without waiting: the model shows the new name at once, not after another
      // reading.
      QCOMPARE(a.data().toString(), newName);
    } else if (!failure.isEmpty()) {
      QCOMPARE(failed[0][0].toString(), failure);
    }
  }

  void dropsMoveEntriesIntoAFolderAndNeverReplace() {
    Folder folder;
    folder.MakeFolder("sub");
    folder.Write("a.txt");
    folder.Write("b.txt");
    // Takes the name that b.txt would need in "sub", so one of the two moves has to fail.
    folder.Write("sub/b.txt");
    FolderListModel model;
    QVERIFY(Show(model, folder.Bytes()));
    QSignalSpy moved(&model, &FolderListModel::entriesMoved);
    QSignalSpy failed(&model, &FolderListModel::operationFailed);

    const QModelIndex sub = model.index(RowOf(model, "sub"), FolderListModel::Name);
    // mimeData hands its object to the caller, who must delete it.
    std::unique_ptr<QMimeData> mime(model.mimeData(
        {model.index(RowOf(model, "a.txt"), 0), model.index(RowOf(model, "b.txt"), 0)}));
    // Row and column -1 with a valid parent is Qt's way to say that the drop is on the item
    // itself.
    QVERIFY(model.canDropMimeData(mime.get(), Qt::MoveAction, -1, -1, sub));
    QVERIFY(!model.canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, sub));
    // The result is not checked: dropMimeData returns false even after a successful move, so that
    // the view does not remove rows itself.
    model.dropMimeData(mime.get(), Qt::MoveAction, -1, -1, sub);

    QCOMPARE(folder.Read("sub/a.txt"), QByteArray("a.txt"));
    QCOMPARE(folder.Read("b.txt"), QByteArray("b.txt"));
    QCOMPARE(folder.Read("sub/b.txt"), QByteArray("sub/b.txt"));
    // One signal for the whole drop, sent although b.txt stayed behind.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved[0][0].value<QList<QByteArray>>(),
             (QList<QByteArray>{folder.Bytes("sub"), folder.Bytes()}));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), QStringLiteral("Can't move b.txt: File exists."));
  }

  void namesThatAreNotUtf8KeepTheirBytes() {
    Folder folder;
    // The byte e9 followed by a dot is not valid UTF-8, so decoding this name to text and encoding
    // it again could not be relied on to give it back.
    const QByteArray name("caf\xe9.txt");
    folder.Write(name);
    FolderListModel model;
    QVERIFY(Show(model, folder.Bytes()));

    const QModelIndex index = model.index(0, FolderListModel::Name);
    // PathRole must give the exact bytes, whatever the display text makes of them.
    QCOMPARE(index.data(FolderListModel::PathRole).toByteArray(), folder.Bytes(name));
    std::unique_ptr<QMimeData> mime(model.mimeData({index}));
    // The drag data has to carry them through unchanged too, or a drop would look for a file that
    // does not exist.
    QCOMPARE(EntriesFromMime(mime.get()), QList<QByteArray>{folder.Bytes(name)});
    // The whole name matches a mask although it is no text.
    model.SetFilter(QStringLiteral("caf*.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(!model.Loading(), kPatienceMs);
    QCOMPARE(model.rowCount(), 1);
  }

  void openingAFolderOrGoingUpAsksForThatFolder() {
    Folder folder;
    folder.MakeFolder("sub");
    folder.Write("a.txt");
    FolderList list;
    QSignalSpy opened(&list, &FolderList::folderOpened);
    list.ShowFolder(folder.Bytes());
    QVERIFY(QTest::qWaitFor([&] { return !list.model().Loading(); }, kPatienceMs));

    // Emitted by hand in place of a double click or Enter, so no window or mouse position is
    // needed.
    emit list.activated(list.model().index(RowOf(list.model(), "a.txt"), 0));
    QCOMPARE(opened.size(), 0);  // a file opens nothing
    emit list.activated(list.model().index(RowOf(list.model(), "sub"), 0));
    QTest::keyClick(&list, Qt::Key_Backspace);
    QTest::keyClick(&list, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened[0][0].toByteArray(), folder.Bytes("sub"));
    // The list only asks and does not open "sub" itself: it still shows `folder`, so going up
    // means the parent of `folder`.
    QCOMPARE(opened[1][0].toByteArray(), ParentOf(folder.Bytes()));
    QCOMPARE(opened[2][0].toByteArray(), ParentOf(folder.Bytes()));

    // No wait for the reading: going up depends on the folder's path, which is set at once, not on
    // its rows.
    list.ShowFolder("/");
    QTest::keyClick(&list, Qt::Key_Backspace);
    QCOMPARE(opened.size(), 3);  // nothing above the root
  }
};

}  // namespace qarn::gui

QTEST_MAIN(qarn::gui::FolderListTest)
#include "folder_list_test.moc"
