// The folder tree on real folders: selecting by path, reading afresh (and
// dropping folders that went away), where it opens, renaming and dropping.
#include "folder_tree.h"

#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>

#include "entry_moves.h"
#include "test_support.h"

namespace qarn::gui {

using testing::Folder;
using testing::kPatienceMs;

namespace {

// Names come back in row order, so comparing with a list checks the sorting as well as the set of
// children. It never calls fetchMore itself: a folder not read yet shows only the rows the model
// already holds.
QStringList ChildNames(const FolderTreeModel& model, const QModelIndex& parent) {
  QStringList names;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    names.append(model.index(row, 0, parent).data().toString());
  }
  return names;
}

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in `_data` fills the table for its
// namesake, which then runs once per row. Where a test has both, the Folder is declared before the
// FolderTree, so the tree is destroyed first, while the folders still exist.
class FolderTreeTest : public QObject {
  Q_OBJECT

 private slots:
  void startsAtTheRootWithNothingSelected() {
    FolderTree tree;
    QVERIFY(!tree.SelectedFolder());
    const QModelIndex root = tree.model().RootIndex();
    QCOMPARE(root.data().toString(), QStringLiteral("/"));
    QVERIFY(tree.isExpanded(root));
    // With no parent, rowCount counts the top-level rows. The root "/" is itself such a row, so
    // the answer is 1 and not the number of folders in "/".
    QCOMPARE(tree.model().rowCount(), 1);
  }

  void selectsAFolderByItsPath_data() {
    QTest::addColumn<QByteArray>("relative");
    QTest::addColumn<bool>("found");
    QTest::newRow("folder") << QByteArray("a/b") << true;
    QTest::newRow("hidden folder") << QByteArray(".cache") << true;
    QTest::newRow("link to a folder") << QByteArray("link") << true;
    // The single byte 0xE9 at the end is not valid UTF-8. The row passes only if the path is
    // matched by its exact bytes, since a trip through QString could change them.
    QTest::newRow("name not UTF-8") << QByteArray("caf\xe9") << true;
    QTest::newRow("file") << QByteArray("a/file.txt") << false;
    QTest::newRow("missing") << QByteArray("a/c") << false;
    // On disk "a/.." leads to a folder that exists, yet it must not be found: the steps of a path
    // have to be names from the listings.
    QTest::newRow("dot dot") << QByteArray("a/..") << false;
  }
  void selectsAFolderByItsPath() {
    QFETCH(QByteArray, relative);
    QFETCH(bool, found);
    Folder folder;
    folder.MakeFolder("a");
    folder.MakeFolder("a/b");
    folder.MakeFolder(".cache");
    folder.MakeFolder("caf\xe9");
    folder.Write("a/file.txt");
    folder.Link(folder.Bytes("a"), "link");

    FolderTree tree;
    // This first selection is made before the spy exists, so its signal is not counted. It also
    // gives the rows that find nothing a selection to keep.
    QVERIFY(tree.SelectFolder(folder.Bytes()));
    QSignalSpy selected(&tree, &FolderTree::folderSelected);
    QCOMPARE(tree.SelectFolder(folder.Bytes(relative)), found);
    // A path that names no folder must leave the earlier selection alone and send no signal. For
    // "a/c" the selected folder is still the top one with 0 signals; for "a/b" it is "a/b" with 1.
    const QByteArray expected = found ? folder.Bytes(relative) : folder.Bytes();
    QCOMPARE(tree.SelectedFolder().value_or("<none>"), expected);
    QCOMPARE(selected.size(), found ? 1 : 0);
    // The guard is needed because the spy is empty when nothing was found, and selected[0] would
    // then reach past its end.
    if (found) QCOMPARE(selected[0][0].toByteArray(), expected);
  }

  void aRelativePathNamesNoFolder() {
    FolderTree tree;
    QVERIFY(!tree.SelectFolder("tmp"));
    QVERIFY(!tree.SelectedFolder());
  }

  void refreshReadsTheSelectedFolderAgainAndKeepsOpenFoldersOpen() {
    Folder folder;
    folder.MakeFolder("keep");
    folder.MakeFolder("keep/inner");
    folder.MakeFolder("gone");
    FolderTree tree;
    // Selecting "keep/inner" first gets "keep" read and opened on the way. Selecting the top
    // folder afterwards makes that the one to be refreshed, with an open folder below it.
    QVERIFY(tree.SelectFolder(folder.Bytes("keep/inner")));
    QVERIFY(tree.SelectFolder(folder.Bytes()));
    // A plain QModelIndex is not updated when rows move. It can be used again after the refresh
    // because the changes are among this folder's children, while the folder keeps its own place.
    const QModelIndex selected = tree.model().IndexOfPath(folder.Bytes());
    QCOMPARE(ChildNames(tree.model(), selected), (QStringList{"gone", "keep"}));

    // rmdir removes only an empty folder. Its result is checked so that a failed setup does not
    // look like a fault in the refresh.
    QVERIFY(::rmdir(folder.Bytes("gone").constData()) == 0);
    folder.MakeFolder("Added");
    folder.MakeFolder("zeta");
    // Closed by hand here, the selected folder must be open again after Refresh.
    tree.collapse(selected);
    tree.Refresh();

    QCOMPARE(ChildNames(tree.model(), selected), (QStringList{"Added", "keep", "zeta"}));
    QVERIFY(tree.isExpanded(selected));
    QVERIFY(tree.isExpanded(tree.model().IndexOfPath(folder.Bytes("keep"))));
  }

  void selectingFindsAFolderMadeSinceItsParentWasRead() {
    Folder folder;
    folder.MakeFolder("a");
    folder.MakeFolder("a/b");
    FolderTree tree;
    QVERIFY(tree.SelectFolder(folder.Bytes("a/b")));  // the folder and "a" are read
    // The listings of the top folder and "a" are now out of date. "later" needs the top one read
    // again; "a/later/deeper" needs "a" read again, and then "later" read for the first time.
    folder.MakeFolder("later");
    folder.MakeFolder("a/later");
    folder.MakeFolder("a/later/deeper");
    QSignalSpy selected(&tree, &FolderTree::folderSelected);
    QVERIFY(tree.SelectFolder(folder.Bytes("later")));
    QVERIFY(tree.SelectFolder(folder.Bytes("a/later/deeper")));
    QCOMPARE(tree.SelectedFolder().value_or("<none>"), folder.Bytes("a/later/deeper"));
    QCOMPARE(selected.size(), 2);
    QCOMPARE(ChildNames(tree.model(), tree.model().IndexOfPath(folder.Bytes())),
             (QStringList{"a", "later"}));
    // Reading "a" again does not bring up this name either, so the search ends in failure.
    QVERIFY(!tree.SelectFolder(folder.Bytes("a/missing")));
  }

  void rereadingKeepsTheSelectedFolderInSight() {
    Folder folder;
    folder.MakeFolder("zz");
    FolderTree tree;
    tree.resize(300, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QVERIFY(tree.SelectFolder(folder.Bytes("zz")));
    const auto inSight = [&tree] {
      // QRect::bottom() is the last pixel row inside the rectangle, hence the strict comparison
      // with the height. A row 20 pixels high at top 180 has its bottom at 199 and just fits a
      // viewport of 200.
      const QRect row = tree.visualRect(tree.currentIndex());
      return row.top() >= 0 && row.bottom() < tree.viewport()->height();
    };
    QTRY_VERIFY(inSight());
    // Another program fills the folder with folders that sort before it.
    for (int i = 0; i < 100; ++i) folder.MakeFolder("a" + QByteArray::number(i));
    tree.RereadOpenFolders();
    QCOMPARE(tree.SelectedFolder().value_or(""), folder.Bytes("zz"));
    // Checked at once, without the retries used before the reread: the row must be back in sight
    // by the time RereadOpenFolders returns.
    QVERIFY(inSight());
  }

  void rereadingShowsWhatChangedInEveryOpenFolder() {
    Folder folder;
    folder.MakeFolder("open");
    folder.MakeFolder("open/old");
    folder.MakeFolder("shut");
    folder.MakeFolder("shut/old");
    FolderTree tree;
    QVERIFY(tree.SelectFolder(folder.Bytes("open/old")));
    QVERIFY(tree.SelectFolder(folder.Bytes("shut/old")));
    QVERIFY(tree.SelectFolder(folder.Bytes()));
    // Once "made" arrives, "open" moves from row 0 to 1 and "shut" from 1 to 2, so the rows stored
    // in these two indexes go stale. Using them below relies on the model finding a node by
    // something other than its row, and on the reread keeping the nodes.
    const QModelIndex open = tree.model().IndexOfPath(folder.Bytes("open"));
    const QModelIndex shut = tree.model().IndexOfPath(folder.Bytes("shut"));
    tree.collapse(shut);
    QVERIFY(tree.isExpanded(open));

    folder.MakeFolder("made");
    folder.MakeFolder("open/made");
    QVERIFY(::rmdir(folder.Bytes("open/old").constData()) == 0);
    folder.MakeFolder("shut/made");
    tree.RereadOpenFolders();

    QCOMPARE(ChildNames(tree.model(), tree.model().IndexOfPath(folder.Bytes())),
             (QStringList{"made", "open", "shut"}));
    QCOMPARE(ChildNames(tree.model(), open), QStringList{"made"});
    // A closed folder waits until it opens again.
    QCOMPARE(ChildNames(tree.model(), shut), QStringList{"old"});
    QCOMPARE(tree.SelectedFolder().value_or("<none>"), folder.Bytes());
  }

  void refreshingAFolderReadsItOnlyWhenItWasReadBefore() {
    Folder folder;
    folder.MakeFolder("a");
    folder.MakeFolder("a/b");
    FolderTree tree;
    // IndexOfPath reads the folders above "a" to find it, but not "a" itself, so its children are
    // still unfetched.
    const QModelIndex a = tree.model().IndexOfPath(folder.Bytes("a"));
    tree.RefreshFolder(folder.Bytes("a"));
    QVERIFY(tree.model().canFetchMore(a));  // still unread: read when opened

    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree, kPatienceMs));
    QVERIFY(tree.SelectFolder(folder.Bytes("a")));
    tree.expand(a);
    // Polled with a time limit, as the view may fetch the children only while events are
    // processed. The later check after RefreshFolder needs no wait.
    QTRY_COMPARE_WITH_TIMEOUT(ChildNames(tree.model(), a), QStringList{"b"}, kPatienceMs);
    folder.MakeFolder("a/c");
    tree.RefreshFolder(folder.Bytes("a"));
    QCOMPARE(ChildNames(tree.model(), a), (QStringList{"b", "c"}));
  }

  // Another program removes or renames the selected folder, or one above it,
  // and the tree reads the folder again: it follows a renamed folder by its
  // identity, and never selects another in place of one that went.
  void theSelectedFolderIsFollowedToItsNewNameOrLeftUnselected_data() {
    QTest::addColumn<QByteArray>("from");  // renamed, or removed when `to` is empty
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("selected");  // then; empty: none
    QTest::addColumn<bool>("wholeTree");       // Refresh, or RefreshFolder of the old path
    QTest::newRow("removed") << QByteArray("a/b") << QByteArray() << QByteArray() << false;
    QTest::newRow("removed, refresh") << QByteArray("a/b") << QByteArray() << QByteArray() << true;
    QTest::newRow("a folder above removed")
        << QByteArray("a") << QByteArray() << QByteArray() << false;
    QTest::newRow("renamed") << QByteArray("a/b") << QByteArray("a/z") << QByteArray("a/z")
                             << false;
    // "b" starts between "a" and "c". The new name "0" must take it to the first row, as "z" in
    // the row before takes it to the last, so both directions of a move are covered.
    QTest::newRow("renamed, refresh")
        << QByteArray("a/b") << QByteArray("a/0") << QByteArray("a/0") << true;
    // RefreshFolder still gets the old path "a/b", of which even the parent is gone, so the change
    // has to be noticed further up, where "a" became "y".
    QTest::newRow("a folder above renamed")
        << QByteArray("a") << QByteArray("y") << QByteArray("y/b") << false;
    // The folder still exists, but not under a new name in its old parent. It therefore counts as
    // gone and is not followed.
    QTest::newRow("moved elsewhere")
        << QByteArray("a/b") << QByteArray("elsewhere/b") << QByteArray() << false;
  }
  void theSelectedFolderIsFollowedToItsNewNameOrLeftUnselected() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, selected);
    QFETCH(bool, wholeTree);
    Folder folder;
    for (const char* name : {"a", "a/a", "a/b", "a/b/inner", "a/c", "elsewhere"}) {
      folder.MakeFolder(name);
    }
    FolderTree tree;
    QVERIFY(tree.SelectFolder(folder.Bytes("a/b")));
    tree.expand(tree.currentIndex());
    // Both spies start after the selection, so they count only what the refresh brings about.
    QSignalSpy chosen(&tree, &FolderTree::folderSelected);
    QSignalSpy gone(&tree, &FolderTree::selectionGone);

    if (to.isEmpty()) {
      std::filesystem::remove_all(folder.Bytes(from).toStdString());
    } else {
      std::filesystem::rename(folder.Bytes(from).toStdString(), folder.Bytes(to).toStdString());
    }
    if (wholeTree) {
      tree.Refresh();
    } else {
      tree.RefreshFolder(folder.Bytes("a/b"));
    }

    if (selected.isEmpty()) {
      QVERIFY(!tree.SelectedFolder());
      QVERIFY(!tree.currentIndex().isValid());
      QCOMPARE(chosen.size(), 0);
      QCOMPARE(gone.size(), 1);
      return;
    }
    QCOMPARE(tree.SelectedFolder().value_or("<none>"), folder.Bytes(selected));
    QCOMPARE(gone.size(), 0);
    // The number of signals is left open; what matters is that the last one carries the new path.
    QVERIFY(!chosen.isEmpty());
    QCOMPARE(chosen.last().first().toByteArray(), folder.Bytes(selected));
    // The node kept its subtree, shown under the new name in its place.
    QCOMPARE(ChildNames(tree.model(), tree.currentIndex()), QStringList{"inner"});
    // The siblings are compared with a case-insensitive sort of themselves, so a renamed node left
    // in its old row fails: "a", "z", "c" is not in order.
    const QModelIndex above = tree.currentIndex().parent();
    QStringList names = ChildNames(tree.model(), above);
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(names, sorted);
    QCOMPARE(tree.model().PathOf(tree.currentIndex()), folder.Bytes(selected));
  }

  // A home deep down, below many folders and with a long name, so that it
  // is out of sight unless the view scrolls to it, and the rows are wider
  // than the view. Started on the home folder, or on a folder given.
  void opensOnItsFolderAtTheLeftEdge_data() {
    QTest::addColumn<QByteArray>("given");  // selected before the tree shows; empty: none
    QTest::newRow("no folder given: home") << QByteArray();
    QTest::newRow("a folder given") << QByteArray("z/home/deeper/still deeper");
  }
  void opensOnItsFolderAtTheLeftEdge() {
    QFETCH(QByteArray, given);
    Folder folder;
    // These thirty folders sort before "z" and push it below the bottom of a view 200 pixels high.
    for (int i = 0; i < 30; ++i) folder.MakeFolder("a" + QByteArray::number(i));
    const QByteArray homeName = "home with a name much longer than the tree is wide";
    // Each folder comes after its parent, which must exist first. The explicit QByteArray gives
    // the braced list one element type; a bare "z" would be a char pointer beside byte arrays.
    for (const QByteArray& name : {QByteArray("z"), "z/" + homeName, "z/" + homeName + "/deeper",
                                   "z/" + homeName + "/deeper/still deeper"}) {
      folder.MakeFolder(name);
    }
    // The table writes "z/home" for short, and the long name is put in here. An empty `given`
    // stays empty.
    given.replace("z/home", "z/" + homeName);
    const QByteArray home = folder.Bytes("z/" + homeName);
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home);
    // HOME belongs to the whole process, so the guard puts it back on every way out, including the
    // early return and a failed check. Being declared before the tree, it runs after the tree is
    // destroyed.
    const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });

    FolderTree tree;
    QSignalSpy selected(&tree, &FolderTree::folderSelected);
    if (!given.isEmpty()) QVERIFY(tree.SelectFolder(folder.Bytes(given)));
    tree.resize(240, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree, kPatienceMs));
    const QModelIndex index =
        tree.model().IndexOfPath(given.isEmpty() ? home : folder.Bytes(given));
    QVERIFY(index.isValid());
    QTRY_COMPARE_WITH_TIMEOUT(tree.currentIndex(), index, kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(tree.visualRect(index).top() >= 0 &&
                                 tree.visualRect(index).bottom() < tree.viewport()->height(),
                             kPatienceMs);
    // Shows that there is something to scroll sideways; without it, a value of 0 would prove
    // nothing.
    QVERIFY(tree.horizontalScrollBar()->maximum() > 0);
    QCOMPARE(tree.horizontalScrollBar()->value(), 0);
    // The home folder is where the keys start, not a folder chosen to order.
    QCOMPARE(tree.SelectedFolder().has_value(), !given.isEmpty());
    QCOMPARE(selected.size(), given.isEmpty() ? 0 : 1);
    if (!given.isEmpty()) return;
    // Space chooses it.
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Space);
    QCOMPARE(tree.SelectedFolder().value_or("<none>"), home);
    QCOMPARE(selected.size(), 1);
  }

  // Folders made and removed by another program beside the selected one and
  // above it: the selected folder stays what it was and is not announced
  // again (the window would show it as newly chosen).
  void foldersComingAndGoingAroundTheSelectedOneLeaveItAsItWas() {
    Folder folder;
    folder.MakeFolder("b");
    folder.MakeFolder("m");
    folder.MakeFolder("m/x");
    FolderTree tree;
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree, kPatienceMs));
    QVERIFY(tree.SelectFolder(folder.Bytes("m/x")));
    QSignalSpy selected(&tree, &FolderTree::folderSelected);
    QSignalSpy gone(&tree, &FolderTree::selectionGone);
    // "m" moves from row 1 (after "b") to row 2 (after "a" and "c"), and "x" from row 0 to 1
    // behind "m/a". The selection must hold although its row and its parent's row both change.
    folder.MakeFolder("a");
    QVERIFY(::rmdir(folder.Bytes("b").constData()) == 0);
    folder.MakeFolder("c");
    folder.MakeFolder("m/a");
    tree.RereadOpenFolders();
    QCOMPARE(tree.SelectedFolder().value_or("<none>"), folder.Bytes("m/x"));
    QCOMPARE(selected.size(), 0);
    QCOMPARE(gone.size(), 0);
    // Chosen again after another folder, it is announced as before.
    QVERIFY(tree.SelectFolder(folder.Bytes("m")));
    QVERIFY(tree.SelectFolder(folder.Bytes("m/x")));
    QCOMPARE(selected.size(), 2);
  }

  void renamingTheSelectedFolderAnnouncesItsNewPath() {
    Folder folder;
    folder.MakeFolder("old");
    folder.MakeFolder("taken");
    FolderTree tree;
    QVERIFY(tree.SelectFolder(folder.Bytes("old")));
    QSignalSpy selected(&tree, &FolderTree::folderSelected);
    QSignalSpy failed(&tree.model(), &FolderTreeModel::operationFailed);
    const QModelIndex old = tree.model().IndexOfPath(folder.Bytes("old"));

    // The name is in use, so the rename is refused: setData returns false and one failure is
    // reported. The same index serves for the second try, as the refused one leaves the row as it
    // was.
    QVERIFY(!tree.model().setData(old, QStringLiteral("taken"), Qt::EditRole));
    QCOMPARE(failed.size(), 1);
    QVERIFY(tree.model().setData(old, QStringLiteral("new"), Qt::EditRole));
    QVERIFY(folder.Exists("new") && !folder.Exists("old"));
    QCOMPARE(tree.SelectedFolder().value_or(""), folder.Bytes("new"));
    // One signal for two tries: the refused rename announces nothing.
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0][0].toByteArray(), folder.Bytes("new"));
  }

  void dropsMoveEntriesIntoTheFolderUnderThem() {
    Folder folder;
    folder.MakeFolder("target");
    folder.MakeFolder("dir");
    folder.Write("a.txt");
    FolderTree tree;
    const QModelIndex target = tree.model().IndexOfPath(folder.Bytes("target"));
    QSignalSpy moved(&tree.model(), &FolderTreeModel::entriesMoved);

    std::unique_ptr<QMimeData> mime(MimeForEntries({folder.Bytes("a.txt"), folder.Bytes("dir")}));
    // Row and column -1 mean a drop on the item itself and not between its children, so "target"
    // is where the entries go.
    QVERIFY(tree.model().canDropMimeData(mime.get(), Qt::MoveAction, -1, -1, target));
    tree.model().dropMimeData(mime.get(), Qt::MoveAction, -1, -1, target);

    // Comparing the contents shows that the file itself arrived, not just an entry with its name.
    QCOMPARE(folder.Read("target/a.txt"), QByteArray("a.txt"));
    QVERIFY(folder.Exists("target/dir") && !folder.Exists("dir"));
    // Two entries moved in one drop are reported by a single signal.
    QCOMPARE(moved.size(), 1);
  }
};

}  // namespace qarn::gui

// Supplies main() with the application object that widgets need. The .moc file is included after
// it because the Q_OBJECT class is defined in this source file, and the generated code must see
// the whole class.
QTEST_MAIN(qarn::gui::FolderTreeTest)
#include "folder_tree_test.moc"
