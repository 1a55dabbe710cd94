// The rename box of the tree and the list, on a real editor in a view: what
// F2 selects, and that no Alt chord types into it.
#include "rename_editor.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include "folder_list.h"
#include "folder_tree.h"
#include "test_support.h"

namespace qarn::gui {
namespace {

using testing::kPatienceMs;

constexpr int kFolderRole = Qt::UserRole + 7;

// A view of one row named `name` with the rename box, F2 pressed on it.
struct EditedRow {
  EditedRow(const QString& name, bool folder) {
    auto* item = new QStandardItem(name);
    item->setData(folder, kFolderRole);
    model.appendRow(item);
    view.setModel(&model);
    view.setItemDelegate(new RenameDelegate(&view, kFolderRole));
    view.setEditTriggers(QAbstractItemView::EditKeyPressed);
    view.show();
    view.setCurrentIndex(model.index(0, 0));
  }

  QLineEdit* Open() {
    if (!QTest::qWaitForWindowActive(&view, kPatienceMs)) return nullptr;
    QTest::keyClick(&view, Qt::Key_F2);
    return view.findChild<QLineEdit*>();
  }

  QString Name() const { return model.item(0)->text(); }

  QStandardItemModel model;
  QTreeView view;
};

}  // namespace

class RenameEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void f2SelectsTheNameBeforeItsExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("renamed");  // after typing "new" and Enter
    QTest::newRow("file") << "report.final.pdf" << false << "report.final"
                          << "new.pdf";
    QTest::newRow("no extension") << "README" << false << "README"
                                  << "new";
    QTest::newRow("hidden file") << ".profile" << false << ".profile"
                                 << "new";
    QTest::newRow("folder with a dot") << "Tax 2023.old" << true << "Tax 2023.old"
                                       << "new";
  }
  void f2SelectsTheNameBeforeItsExtension() {
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(QString, selected);
    QFETCH(QString, renamed);
    EditedRow row(name, folder);
    QLineEdit* box = row.Open();
    QVERIFY(box != nullptr);
    QCOMPARE(box->selectedText(), selected);
    QCOMPARE(box->selectionStart(), 0);
    QTest::keyClicks(box, QStringLiteral("new"));
    QTest::keyClick(box, Qt::Key_Return);
    // The view commits the box once the key's handling is over.
    QTRY_COMPARE_WITH_TIMEOUT(row.Name(), renamed, kPatienceMs);
  }

  // Alt+X and Alt+Y typed "xy" into an open rename box, and Alt+F (which
  // opens the File menu) then renamed "Inbox" to "Inboxxy".
  void noAltChordTypesIntoTheBox() {
    EditedRow row(QStringLiteral("Inbox"), true);
    QLineEdit* box = row.Open();
    QVERIFY(box != nullptr);
    QTest::keyClick(box, Qt::Key_End);
    for (const Qt::Key key : {Qt::Key_X, Qt::Key_Y, Qt::Key_F}) {
      QTest::keyClick(box, key, Qt::AltModifier);
      QCOMPARE(box->text(), QStringLiteral("Inbox"));
    }
    QTest::keyClicks(box, QStringLiteral("2"));
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(row.Name(), QStringLiteral("Inbox2"), kPatienceMs);
  }

  void theTreeAndTheListRenameThroughIt() {
    FolderTree tree;
    FolderList list;
    QVERIFY(qobject_cast<RenameDelegate*>(tree.itemDelegate()) != nullptr);
    QVERIFY(qobject_cast<RenameDelegate*>(list.itemDelegate()) != nullptr);
  }
};

}  // namespace qarn::gui

QTEST_MAIN(qarn::gui::RenameEditorTest)

#include "rename_editor_test.moc"
