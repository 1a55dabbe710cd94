// The folder list on real folders: what it shows under a mask, its order,
// its reading in the background, renaming and dropping.
#include "folder_list.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "entry_moves.h"
#include "folder_list_model.h"
#include "test_support.h"

namespace qarn::gui {

using testing::Folder;

namespace {

// Goes through the rows in the order shown, so comparing the result checks the sorting together
// with the contents.
QStringList Names(const FolderListModel& model) {
  QStringList names;
  for (int row = 0; row < model.rowCount(); ++row) {
    names.append(model.index(row, FolderListModel::Name).data().toString());
  }
  return names;
}

// Gives -1 for a name that is not shown, and model.index then returns an invalid index.
int RowOf(const FolderListModel& model, const QString& name) {
  return static_cast<int>(Names(model).indexOf(name));
}

// Shows `folder` and waits until it has been read.
bool Show(FolderListModel& model, const QByteArray& folder) {
  // Works because Loading is already true when SetFolder returns; otherwise the wait could end
  // before the reading began. qWaitFor handles events meanwhile, which lets the rows arrive, and
  // gives false when its time runs out.
  model.SetFolder(folder);
  return QTest::qWaitFor([&] { return !model.Loading(); });
}

}  // namespace

// Qt Test runs each private slot as a test. A slot with the same name and _data at its end fills
// the table, and the test then runs once for each row, fetching its columns by name.
class FolderListTest : public QObject {
  Q_OBJECT

 private slots:
  void showsSubfoldersAndTheFilesTheMaskTakes_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("shown");
    // The order is part of the check: the subfolder comes first, then the files by name without
    // regard to letter case.
    const QStringList all = {"sub",
                             ".hidden",
                             "archive.tar.gz",
                             "notes.txt",
                             "README",
                             "Report.PDF",
                             QString::fromUtf8("ÉTÉ.TXT")};
    // "*.*" also takes README, which has no dot, so it means the same as "*".
    QTest::newRow("every name") << "*.*" << all;
    QTest::newRow("star") << "*" << all;
    QTest::newRow("empty shows every file") << "" << all;
    QTest::newRow("extension, letter case ignored")
        << "*.txt" << QStringList{"sub", "notes.txt", QString::fromUtf8("ÉTÉ.TXT")};
    QTest::newRow("non-ASCII letters fold too")
        << QString::fromUtf8("été*") << QStringList{"sub", QString::fromUtf8("ÉTÉ.TXT")};
    // Each question mark stands for exactly one character: five fit "notes", but not the three
    // letters of the other .TXT file.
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
    // Set before the folder is read, so the mask is tried on rows as they arrive; the change
    // further down tries it on rows already there.
    model.SetFilter(mask);
    QVERIFY(Show(model, folder.Bytes()));
    QCOMPARE(Names(model), shown);

    // Changing the mask filters what was read, at once.
    model.SetFilter(QStringLiteral("*.pdf"));
    // Compared without waiting, which proves that no new reading is needed.
    QCOMPARE(Names(model), (QStringList{"sub", "Report.PDF"}));
  }

  void foldersComeFirstWhicheverWayItSorts_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("shown");
    // Letter case is ignored: by bytes, "B.bin" would come before "a.txt" and "B-dir" before
    // "a-dir".
    QTest::newRow("name") << int(FolderListModel::Name) << int(Qt::AscendingOrder)
                          << QStringList{"a-dir", "B-dir", "a.txt", "B.bin", "c.txt"};
    // Turning the order round reverses the folders and the files each among themselves, but does
    // not put the files on top.
    QTest::newRow("name, descending") << int(FolderListModel::Name) << int(Qt::DescendingOrder)
                                      << QStringList{"B-dir", "a-dir", "c.txt", "B.bin", "a.txt"};
    // a.txt and c.txt have the same size, so their names decide; B.bin is larger and comes last.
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
    // Write puts the name into the file as its contents, so this one holds 9 bytes and keeps them
    // when renamed.
    folder.Write("B.bin.bin");  // renamed below so it is the largest
    QVERIFY(::rename(folder.Bytes("B.bin.bin").constData(), folder.Bytes("B.bin").constData()) ==
            0);

    // Sorted as it arrives (on the reading thread where it can be) and
    // sorted again afterwards (on the window's thread) alike.
    FolderListModel model;
    model.sort(column, static_cast<Qt::SortOrder>(order));
    QVERIFY(Show(model, folder.Bytes()));
    QCOMPARE(Names(model), shown);

    // Another order in between, so that the next sort cannot pass by finding the rows already in
    // place.
    model.sort(FolderListModel::Modified, Qt::DescendingOrder);
    // Taken while the rows are in the other order. The sort that follows must carry it along to
    // the new row of c.txt.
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
    // Has to watch before SetFolder is called, or the signal could be missed.
    QSignalSpy loaded(&model, &FolderListModel::loaded);
    model.SetFolder(folder.Bytes());
    // Nothing has been read yet when SetFolder returns: the reading goes on
    // while the window handles its events.
    QVERIFY(model.Loading());
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(loaded.wait(10000));
    QCOMPARE(model.rowCount(), files);
    QCOMPARE(Names(model).first(), QStringLiteral("0.txt"));
    // Names are sorted as text and not by number, so 999.txt comes after 2999.txt although its
    // number is smaller.
    QCOMPARE(Names(model).last(), QStringLiteral("999.txt"));
  }

  void aNewFolderAbandonsTheReadingOfThePreviousOne() {
    Folder big;
    for (int i = 0; i < 3000; ++i) big.Write("big" + QByteArray::number(i));
    Folder small;
    small.Write("only.txt");

    FolderListModel model;
    // Not waited for: the next folder is set while this one is still being read.
    model.SetFolder(big.Bytes());
    QVERIFY(Show(model, small.Bytes()));
    QTest::qWait(100);  // nothing of the big folder may still arrive
    QCOMPARE(Names(model), QStringList{"only.txt"});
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
    // The deleted a.txt is still listed and c.txt is not yet there: Refresh returns before the
    // fresh rows arrive.
    QCOMPARE(Names(model), (QStringList{"a.txt", "b.txt"}));
    QTRY_COMPARE(Names(model), (QStringList{"b.txt", "c.txt"}));
  }

  void renamesInPlaceWithoutEverReplacing_data() {
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("free name") << "c.txt" << true;
    QTest::newRow("name of another file") << "b.txt" << false;
    // The slash would turn the new name into a path to another folder, so it is refused like a
    // name already taken.
    QTest::newRow("with a slash") << "x/c.txt" << false;
    QTest::newRow("empty") << "" << false;
  }
  void renamesInPlaceWithoutEverReplacing() {
    QFETCH(QString, newName);
    QFETCH(bool, renamed);
    Folder folder;
    folder.Write("a.txt");
    folder.Write("b.txt");
    FolderListModel model;
    QVERIFY(Show(model, folder.Bytes()));
    QSignalSpy failed(&model, &FolderListModel::operationFailed);

    const QModelIndex a = model.index(RowOf(model, "a.txt"), FolderListModel::Name);
    QCOMPARE(model.setData(a, newName, Qt::EditRole), renamed);
    QCOMPARE(folder.Exists("a.txt"), !renamed);
    // Each file holds its own first name, so these contents prove that b.txt was not overwritten.
    QCOMPARE(folder.Read("b.txt"), QByteArray("b.txt"));
    QCOMPARE(failed.size(), renamed ? 0 : 1);
    if (renamed) {
      QCOMPARE(folder.Read(QFile::encodeName(newName)), QByteArray("a.txt"));
      // The index taken before the renaming still stands for the same row and shows the new name
      // without a refresh.
      QCOMPARE(a.data().toString(), newName);
    } else {
      QCOMPARE(failed[0][0].toString(), "Cannot rename a.txt to " + newName);
    }
  }

  void dropsMoveEntriesIntoAFolderAndNeverReplace() {
    Folder folder;
    folder.MakeFolder("sub");
    folder.Write("a.txt");
    folder.Write("b.txt");
    // Takes the name b.txt in the target, so of the two files dropped one can move and the other
    // cannot.
    folder.Write("sub/b.txt");
    FolderListModel model;
    QVERIFY(Show(model, folder.Bytes()));
    QSignalSpy moved(&model, &FolderListModel::entriesMoved);
    QSignalSpy failed(&model, &FolderListModel::operationFailed);

    const QModelIndex sub = model.index(RowOf(model, "sub"), FolderListModel::Name);
    // mimeData hands the object over to the caller, so the pointer here has to free it.
    std::unique_ptr<QMimeData> mime(model.mimeData(
        {model.index(RowOf(model, "a.txt"), 0), model.index(RowOf(model, "b.txt"), 0)}));
    // Row and column -1 with sub as the parent mean a drop onto the folder itself, not between two
    // rows. Only a move is accepted there.
    QVERIFY(model.canDropMimeData(mime.get(), Qt::MoveAction, -1, -1, sub));
    QVERIFY(!model.canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, sub));
    model.dropMimeData(mime.get(), Qt::MoveAction, -1, -1, sub);

    QCOMPARE(folder.Read("sub/a.txt"), QByteArray("a.txt"));
    QCOMPARE(folder.Read("b.txt"), QByteArray("b.txt"));
    QCOMPARE(folder.Read("sub/b.txt"), QByteArray("sub/b.txt"));
    QCOMPARE(moved.size(), 1);
    // One signal stands for the whole drop and names the folders it changed, the target first and
    // then the source.
    QCOMPARE(moved[0][0].value<QList<QByteArray>>(),
             (QList<QByteArray>{folder.Bytes("sub"), folder.Bytes()}));
    // Failures are gathered too: one message with the count, and the name and cause of each file
    // in its second argument.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), QStringLiteral("1 item could not be moved"));
    QVERIFY(failed[0][1].toString().contains(QStringLiteral("b.txt: File exists")));
  }

  void namesThatAreNotUtf8KeepTheirBytes() {
    Folder folder;
    // The byte 0xE9 followed by a dot is not valid UTF-8, so a path that went through QString on
    // its way would come back changed.
    const QByteArray name("caf\xe9.txt");
    folder.Write(name);
    FolderListModel model;
    QVERIFY(Show(model, folder.Bytes()));

    const QModelIndex index = model.index(0, FolderListModel::Name);
    QCOMPARE(index.data(FolderListModel::PathRole).toByteArray(), folder.Bytes(name));
    std::unique_ptr<QMimeData> mime(model.mimeData({index}));
    QCOMPARE(EntriesFromMime(mime.get()), QList<QByteArray>{folder.Bytes(name)});
    // The whole name matches a mask although it is no text.
    model.SetFilter(QStringLiteral("caf*.txt"));
    QCOMPARE(model.rowCount(), 1);
  }

  void openingAFolderOrGoingUpAsksForThatFolder() {
    Folder folder;
    folder.MakeFolder("sub");
    folder.Write("a.txt");
    FolderList list;
    QSignalSpy opened(&list, &FolderList::folderOpened);
    list.ShowFolder(folder.Bytes());
    QVERIFY(QTest::qWaitFor([&] { return !list.model().Loading(); }));

    emit list.activated(list.model().index(RowOf(list.model(), "a.txt"), 0));
    QCOMPARE(opened.size(), 0);  // a file opens nothing
    emit list.activated(list.model().index(RowOf(list.model(), "sub"), 0));
    // Backspace and Alt+Up give the same parent, because the signals alone do not move the list,
    // which still shows the first folder.
    QTest::keyClick(&list, Qt::Key_Backspace);
    QTest::keyClick(&list, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened[0][0].toByteArray(), folder.Bytes("sub"));
    QCOMPARE(opened[1][0].toByteArray(), ParentOf(folder.Bytes()));
    QCOMPARE(opened[2][0].toByteArray(), ParentOf(folder.Bytes()));

    // Needs no wait for the reading, since the key handler looks only at the folder set.
    list.ShowFolder("/");
    QTest::keyClick(&list, Qt::Key_Backspace);
    QCOMPARE(opened.size(), 3);  // nothing above the root
  }
};

}  // namespace qarn::gui

// Makes the application object that the FolderList widget and the event handling in the waits
// need. The moc file has to be included below because the Q_OBJECT class is declared in a source
// file.
QTEST_MAIN(qarn::gui::FolderListTest)
#include "folder_list_test.moc"
