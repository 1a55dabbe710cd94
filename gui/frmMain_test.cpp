// The window as a user meets it: its controls, the rules between them, and
// the run flow on real temporary folders, with message boxes answered here.
#include "frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <memory>

#include "control_rules.h"
#include "file_dialog.h"
#include "folder_list.h"
#include "folder_tree.h"
#include "status_line.h"
#include "test_support.h"
#include "visual_style.h"

namespace qarn::gui {

using testing::BoxRecorder;
using testing::Folder;

namespace {

const QString kQuestion = QStringLiteral("Confirm");

// Reads column 0 in the model's row order, so a comparison checks both the filter and the sorting.
// It sees only the rows the model holds at that moment: call it once loading has ended, or inside
// QTRY_COMPARE after something that makes the list read again.
QStringList ListNames(const FolderList& list) {
  QStringList names;
  for (int row = 0; row < list.model().rowCount(); ++row) {
    names.append(list.model().index(row, 0).data().toString());
  }
  return names;
}

// Lists the children the tree model holds for the folder at `path` right now, without waiting for
// them. Callers expand the folder first and poll until the expected names are there.
QStringList TreeChildren(const FolderTree& tree, const QByteArray& path) {
  const QModelIndex node = tree.model().IndexOfPath(path);
  QStringList names;
  for (int row = 0; row < tree.model().rowCount(node); ++row) {
    names.append(tree.model().index(row, 0, node).data().toString());
  }
  return names;
}

}  // namespace

// Qt Test runs the private slots in order, and a slot ending in _data fills the table from which
// the slot of the same name runs once per row. Each test builds its own form, so no window state
// passes from one to the next. The helpers stand outside the slots section, as Qt Test would
// otherwise run them as tests.
class TForm1Test : public QObject {
  Q_OBJECT

 private:
  // Counts loads over the whole run of this test object, over all forms made so far. A test must
  // therefore compare with a count it took itself, not with a fixed number.
  int dateSettingsLoads_ = 0;

  // Builds the form on the real file system and clock. The constructor already runs FormCreate, so
  // the start-up steps are over when this returns. The date settings callback holds `this`, which
  // means a form must not outlive the test object.
  std::unique_ptr<TForm1> MakeForm() {
    WindowServices services{SystemFileSystem(), SystemClock(), [this] {
                              ++dateSettingsLoads_;
                              return DateSettings{};
                            }};
    // Every line repaints, so that whatever a run lets through happens in
    // even the shortest run.
    services.repaintIntervalMs = 0;
    return std::make_unique<TForm1>(services);
  }

  // A form showing `folder` in both views, with a sort type chosen.
  std::unique_ptr<TForm1> FormOn(const Folder& folder, int sortItem) {
    // A failure is returned as nullptr because QVERIFY holds a plain `return;` and does not
    // compile in a function with a result. Callers have to check the pointer with QVERIFY before
    // they use it.
    auto form = MakeForm();
    // Selecting in the tree is enough for both views: folderSelected reaches tv1FolderSelected,
    // which sets the status text and calls ShowFolder on the list.
    if (!form->tv1->SelectFolder(folder.Bytes())) return nullptr;
    // A negative item leaves the box as the form starts, with no sort type chosen and the Order
    // button disabled.
    if (sortItem >= 0) form->cbb1->setCurrentIndex(sortItem);
    // qWaitFor processes events while it polls. FolderLoader hands over its batches by queued
    // calls, which arrive only while an event loop runs.
    if (!QTest::qWaitFor([&] { return !form->lv1->model().Loading(); })) return nullptr;
    return form;
  }

 private slots:
  // Runs once before the first test, so the application is prepared before any form lays out its
  // controls.
  void initTestCase() { PrepareApplication(*qApp); }

  void controlsCarryTheirNamesTextsAndHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::newRow("btn1") << "btn1"
                          << "Order >>"
                          << "Start order process...";
    QTest::newRow("edt1") << "edt1"
                          << "*.*"
                          << "Select files mask";
    QTest::newRow("cbb1") << "cbb1"
                          << "Select a sorting type"
                          << "Select a sorting type";
    QTest::newRow("chk1") << "chk1"
                          << "Apply to files older than (days):"
                          << "Apply sorting to files older than X days";
    QTest::newRow("edt2") << "edt2"
                          << "0"
                          << "";
    QTest::newRow("lbl1") << "lbl1"
                          << "Select the target folder:"
                          << "";
    QTest::newRow("lbl2") << "lbl2"
                          << "Folder Content view:"
                          << "";
  }
  // Looks each control up by its object name instead of its member, so a control that lost its
  // name fails here even if its text is right.
  void controlsCarryTheirNamesTextsAndHints() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    auto form = MakeForm();
    auto* control = form->findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    // A combo box has no "text" property; what it shows is "currentText". Asking for a property
    // that does not exist gives an invalid QVariant, which reads as an empty string.
    const char* property = qobject_cast<QComboBox*>(control) ? "currentText" : "text";
    QCOMPARE(control->property(property).toString(), text);
    QCOMPARE(control->toolTip(), hint);
  }

  // Compares addresses, so a name given to the wrong object fails as well as a missing one.
  // Converting to QObject* needs the full type of each member, while frmMain.h only declares most
  // of them. A control added to the form has to be added to this table by hand.
  void everyMemberIsTheObjectOfItsName() {
    auto form = MakeForm();
    const std::vector<std::pair<const char*, QObject*>> members = {
        {"pnl1", form->pnl1},
        {"stat1", form->stat1},
        {"pnl2", form->pnl2},
        {"spl1", form->spl1},
        {"pnl3", form->pnl3},
        {"btn1", form->btn1},
        {"edt1", form->edt1},
        {"cbb1", form->cbb1},
        {"lbl1", form->lbl1},
        {"lbl2", form->lbl2},
        {"tv1", form->tv1},
        {"lv1", form->lv1},
        {"chk1", form->chk1},
        {"edt2", form->edt2},
        {"mm1", form->mm1},
        {"File1", form->File1},
        {"Exit1", form->Exit1},
        {"Add1", form->Add1},
        {"About1", form->About1},
        {"Addtofoldercontextmenu1", form->Addtofoldercontextmenu1},
        {"SaveSettings1", form->SaveSettings1},
        {"LoadSettings1", form->LoadSettings1},
        {"N1", form->N1},
        {"Executeorder1", form->Executeorder1},
        {"N2", form->N2},
        {"dlgSave1", form->dlgSave1},
        {"dlgOpen1", form->dlgOpen1}};
    for (const auto& [name, member] : members) {
      QCOMPARE(form->findChild<QObject*>(QString::fromLatin1(name)), member);
    }
  }

  void menuEntriesStandWhereTheyBelong_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    // The only entry that starts disabled: it is switched together with the Order button, and no
    // sort type is chosen yet.
    QTest::newRow("Executeorder1") << "Executeorder1"
                                   << "Execute order" << false;
    QTest::newRow("SaveSettings1") << "SaveSettings1"
                                   << "Save Settings..." << true;
    QTest::newRow("LoadSettings1") << "LoadSettings1"
                                   << "Load Settings..." << true;
    QTest::newRow("Exit1") << "Exit1"
                           << "Exit" << true;
    // This caption is not fixed when the menu is built: CheckMenuStatus sets it at start from what
    // the context menu store reports.
    QTest::newRow("Addtofoldercontextmenu1") << "Addtofoldercontextmenu1"
                                             << "Add to folder context menu" << true;
    QTest::newRow("About1") << "About1"
                            << "About..." << true;
  }
  void menuEntriesStandWhereTheyBelong() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    auto form = MakeForm();
    auto* action = form->findChild<QAction*>(name);
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->isEnabled(), enabled);
    QVERIFY(action->shortcut().isEmpty());
  }

  void menusHoldTheirEntriesInOrder() {
    auto form = MakeForm();
    QStringList file;
    // Object names are compared because separators have no caption to tell N1 from N2.
    for (QAction* action : form->File1->actions()) file.append(action->objectName());
    QCOMPARE(file,
             (QStringList{"Executeorder1", "N2", "SaveSettings1", "LoadSettings1", "N1", "Exit1"}));
    QVERIFY(form->N1->isSeparator() && form->N2->isSeparator());
    QStringList bar;
    for (QAction* action : form->mm1->actions()) bar.append(action->text());
    QCOMPARE(bar, (QStringList{"File", "Context", "About..."}));
    QCOMPARE(form->Add1->actions(), QList<QAction*>{form->Addtofoldercontextmenu1});
    // "About..." sits in the menu bar as a plain action, so one click triggers it without opening
    // a menu.
    QVERIFY(form->About1->menu() == nullptr);
  }

  // Checks the state the constructor leaves behind when no folder argument is given.
  // ExecuteFromContextMenu then returns at once and nothing is selected in the tree.
  void startsIdleWithNothingChosen() {
    auto form = MakeForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Quarrin GUI  1.3"));
    QVERIFY(!form->btn1->isEnabled());
    QVERIFY(!form->Executeorder1->isEnabled());
    QVERIFY(!form->chk1->isChecked());
    QVERIFY(!form->edt2->isEnabled());
    // The box does show a text at this point, "Select a sorting type", but that text matches no
    // item and so counts as no sort type.
    QCOMPARE(SortTypeOf(*form->cbb1), SortType::None);
    // The list already shows "/", yet the status stays empty: the constructor calls ShowFolder
    // directly, and only a selection in the tree writes the status text.
    QCOMPARE(form->stat1->Text(), QString());
    QVERIFY(!form->tv1->SelectedFolder());
    QCOMPARE(form->lv1->Folder(), QByteArray("/"));
    QCOMPARE(form->btn1->focusPolicy(), Qt::NoFocus);
    QStringList items;
    for (int i = 0; i < form->cbb1->count(); ++i) items.append(form->cbb1->itemText(i));
    // The order matters beyond looks. SaveSettings1Click stores the index of the item under
    // "sortingby" and loading selects by that index, so moving an item would change what saved
    // files mean.
    QCOMPARE(items, (QStringList{"Sort by file date modified", "Sort by file name extension",
                                 "Sort by file name first character", "Sort by file year modified",
                                 "Sort by file year.month modified", "Sort by file date created",
                                 "Sort by file year created", "sort by file year.month created"}));
  }

  // Reads the focus chain instead of pressing Tab, because the age box is disabled at start and
  // Tab would pass over it.
  void tabGoesFromTheMaskBoxToTheFolderList() {
    auto form = MakeForm();
    const QList<QWidget*> wanted = {form->edt1, form->cbb1, form->chk1,
                                    form->edt2, form->tv1,  form->lv1};
    QList<QWidget*> order;
    QWidget* widget = form->edt1;
    // The focus chain is a ring through all widgets of the window, also those that take no focus.
    // The walk therefore keeps only the wanted ones and ends when it is back at the mask box.
    do {
      if (wanted.contains(widget) && !order.contains(widget)) order.append(widget);
      widget = widget->nextInFocusChain();
    } while (widget != form->edt1);
    QCOMPARE(order, wanted);
  }

  void sortTypeBoxDecidesWhetherARunCanStart_data() {
    QTest::addColumn<QString>("action");  // "item N", "type TEXT" or "clear"
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("canRun");
    QTest::newRow("first item") << "item 0"
                                << "Sort by file date modified" << true;
    QTest::newRow("last item") << "item 7"
                               << "sort by file year.month created" << true;
    // Emptying the box does not leave it empty: the rule writes "Select a sort type" into it,
    // which is worded differently from the text at start.
    QTest::newRow("cleared") << "clear"
                             << "Select a sort type" << false;
    QTest::newRow("typed text") << "type by date"
                                << "by date" << false;
    // Typing the exact text of an item counts as choosing it. The next row shows that the
    // comparison respects case.
    QTest::newRow("typed item text") << "type Sort by file year created"
                                     << "Sort by file year created" << true;
    QTest::newRow("item text in other case") << "type SORT BY FILE YEAR CREATED"
                                             << "SORT BY FILE YEAR CREATED" << false;
  }
  void sortTypeBoxDecidesWhetherARunCanStart() {
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(bool, canRun);
    auto form = MakeForm();
    form->cbb1->setCurrentIndex(2);  // runs could start before
    if (action.startsWith("item ")) {
      // Both "item " and "type " are five characters long, so mid(5) leaves the argument: "item 7"
      // gives "7" and selects index 7.
      form->cbb1->setCurrentIndex(action.mid(5).toInt());
    } else if (action == "clear") {
      form->cbb1->lineEdit()->clear();
    } else {
      form->cbb1->lineEdit()->selectAll();
      QTest::keyClicks(form->cbb1->lineEdit(), action.mid(5));
      form->cbb1->lineEdit()->setText(action.mid(5));  // past the box's completion
    }
    QCOMPARE(form->cbb1->currentText(), text);
    QCOMPARE(form->btn1->isEnabled(), canRun);
    QCOMPARE(form->Executeorder1->isEnabled(), canRun);
  }

  void ageBoxFollowsTheCheckboxAndNeverStaysEmpty() {
    auto form = MakeForm();
    form->chk1->setChecked(true);
    QVERIFY(form->edt2->isEnabled());
    QCOMPARE(form->edt2->text(), QStringLiteral("0"));

    // Selecting all makes the typing replace the "0", which would otherwise use up one of the four
    // places. Of "12a345" the letter is refused, 1, 2, 3 and 4 fit, and the 5 is one too many.
    form->edt2->selectAll();
    QTest::keyClicks(form->edt2, QStringLiteral("12a345"));
    QCOMPARE(form->edt2->text(), QStringLiteral("1234"));  // digits only, four at most
    form->edt2->clear();
    QCOMPARE(form->edt2->text(), QStringLiteral("0"));

    // Unticking resets the age to "0" and ticking again does not bring the 30 back, so an age
    // hidden behind an unticked box cannot affect a run.
    form->edt2->setText(QStringLiteral("30"));
    form->chk1->setChecked(false);
    QVERIFY(!form->edt2->isEnabled());
    QCOMPARE(form->edt2->text(), QStringLiteral("0"));
    form->chk1->setChecked(true);
    QVERIFY(form->edt2->isEnabled());
    QCOMPARE(form->edt2->text(), QStringLiteral("0"));
  }

  void maskBoxFiltersTheListAtOnce() {
    // Declared before the form, so it is destroyed after it: the views are gone before the folder
    // they show.
    Folder folder;
    folder.MakeFolder("sub");
    folder.Write("a.txt");
    folder.Write("b.pdf");
    auto form = FormOn(folder, -1);
    QVERIFY(form);
    QCOMPARE(ListNames(*form->lv1), (QStringList{"sub", "a.txt", "b.pdf"}));

    // No waiting is needed after a change of mask, since the filter works on entries already
    // loaded. The match ignores case, and folders stay visible whatever the mask.
    form->edt1->setText(QStringLiteral("*.TXT"));
    QCOMPARE(ListNames(*form->lv1), (QStringList{"sub", "a.txt"}));
    form->edt1->clear();
    QCOMPARE(ListNames(*form->lv1), (QStringList{"sub", "a.txt", "b.pdf"}));
    // Typing stops counting after six characters, as edt1Change calls KeepTypedLength on each
    // change: "abcdefgh" ends as "abcdef".
    QTest::keyClicks(form->edt1, QStringLiteral("abcdefgh"));
    QCOMPARE(form->edt1->text(), QStringLiteral("abcdef"));
  }

  void theTreeFollowsTheListAndTheStatusNamesTheFolder() {
    Folder folder;
    folder.MakeFolder("sub");
    auto form = FormOn(folder, -1);
    QVERIFY(form);
    QCOMPARE(form->stat1->Text(), "Selected Folder: " + folder.Path());
    QCOMPARE(form->lv1->Folder(), folder.Bytes());

    // Emits the view's own signal in place of a double click. The list does not change folder by
    // itself: folderOpened makes the tree select the folder, and the tree's folderSelected then
    // updates the status and the list. The three checks below follow that path.
    emit form->lv1->activated(form->lv1->model().index(0, 0));  // "sub"
    QCOMPARE(form->tv1->SelectedFolder().value_or(""), folder.Bytes("sub"));
    QCOMPARE(form->stat1->Text(), "Selected Folder: " + folder.Path() + "/sub");
    QCOMPARE(form->lv1->Folder(), folder.Bytes("sub"));

    QTest::keyClick(form->lv1, Qt::Key_Backspace);
    QCOMPARE(form->tv1->SelectedFolder().value_or(""), folder.Bytes());
    QCOMPARE(form->stat1->Text(), "Selected Folder: " + folder.Path());
  }

  void orderWithoutAFolderOnlyWarns() {
    auto form = MakeForm();
    // Without a sort type the button would be disabled, and the click would do nothing instead of
    // reaching the warning.
    form->cbb1->setCurrentIndex(1);
    // The recorder has to exist before the click, as it answers the boxes that would otherwise
    // wait for a user.
    BoxRecorder boxes;
    QTest::mouseClick(form->btn1, Qt::LeftButton);
    QCOMPARE(boxes.Texts(), QStringList{"Please select a folder to order"});
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Warning"));
  }

  void theQuestionNamesMaskAgeSortTypeAndFolder_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("age");  // empty: the age checkbox stays unticked
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("question");
    // The age in the question is the text of the age box, which reads "0" while the checkbox is
    // unticked. %1 is filled in with the folder's path by the test below.
    QTest::newRow("age unticked") << "*.*"
                                  << "" << 1
                                  << "Continue Moving files: *.* older then 0 days \n\r"
                                     "Sort by file name extension into subfolders in: %1 ?";
    QTest::newRow("age ticked") << "*.jpg"
                                << "30" << 3
                                << "Continue Moving files: *.jpg older then 30 days \n\r"
                                   "Sort by file year modified into subfolders in: %1 ?";
    // An empty mask is passed on as it is, which leaves two spaces after the colon. The small
    // "sort" is how the last item is spelled in the box.
    QTest::newRow("empty mask") << ""
                                << "" << 7
                                << "Continue Moving files:  older then 0 days \n\r"
                                   "sort by file year.month created into subfolders in: %1 ?";
  }
  void theQuestionNamesMaskAgeSortTypeAndFolder() {
    QFETCH(QString, mask);
    QFETCH(QString, age);
    QFETCH(int, item);
    QFETCH(QString, question);
    Folder folder;
    auto form = FormOn(folder, item);
    QVERIFY(form);
    form->edt1->setText(mask);
    if (!age.isEmpty()) {
      form->chk1->setChecked(true);
      form->edt2->setText(age);
    }
    BoxRecorder boxes;
    // The question is all that is tested here, so No ends the flow before any file is touched.
    boxes.answers = {QMessageBox::No};
    QTest::mouseClick(form->btn1, Qt::LeftButton);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, kQuestion);
    QCOMPARE(boxes.shown[0].text, question.arg(folder.Path()));
  }

  void answeringNoChangesNothing() {
    Folder folder;
    folder.Write("a.txt");
    auto form = FormOn(folder, 1);
    QVERIFY(form);
    // Taken after the folder was selected, so it holds "Selected Folder: ..." and would differ if
    // the run had written anything to the status.
    const QString status = form->stat1->Text();
    BoxRecorder boxes;
    boxes.answers = {QMessageBox::No};
    QTest::mouseClick(form->btn1, Qt::LeftButton);
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY(folder.Exists("a.txt"));
    QVERIFY(!folder.Exists("txt"));
    QCOMPARE(form->stat1->Text(), status);
  }

  void answeringYesOrdersTheFolderAndRefreshesBothViews_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Order button") << false;
    QTest::newRow("File, Execute order") << true;
  }
  void answeringYesOrdersTheFolderAndRefreshesBothViews() {
    QFETCH(bool, fromMenu);
    Folder folder;
    folder.Write("a.txt");
    folder.Write("b.TXT");
    folder.Write("README");
    folder.MakeFolder("old");
    auto form = FormOn(folder, 1);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->tv1->expand(form->tv1->model().IndexOfPath(folder.Bytes()));
    // Waits until the tree has read the folder once. The later check of the children then proves
    // that the run refreshed the tree, not that it was read for the first time.
    QTRY_COMPARE(TreeChildren(*form->tv1, folder.Bytes()), QStringList{"old"});

    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    if (fromMenu) {
      form->Executeorder1->trigger();
    } else {
      QTest::mouseClick(form->btn1, Qt::LeftButton);
    }

    QCOMPARE(boxes.Texts().size(), 1);
    // The files hold their own names as content, so a file moved under the wrong name would show.
    // Extensions keep their case, giving "txt" and "TXT" as two folders, and a file without one
    // goes to "noExt".
    QCOMPARE(folder.Read("txt/a.txt"), QByteArray("a.txt"));
    QCOMPARE(folder.Read("TXT/b.TXT"), QByteArray("b.TXT"));
    QCOMPARE(folder.Read("noExt/README"), QByteArray("README"));
    QCOMPARE(form->stat1->Text(), QStringLiteral("Finished !"));
    QCOMPARE(TreeChildren(*form->tv1, folder.Bytes()), (QStringList{"noExt", "old", "TXT", "txt"}));
    QVERIFY(form->tv1->isExpanded(form->tv1->model().IndexOfPath(folder.Bytes())));
    // The list is read again in the background and needs polling, while the tree above is compared
    // at once. With case folded, "TXT" and "txt" are equal, so CompareNames falls back to the
    // bytes, where capitals come first.
    QTRY_COMPARE(ListNames(*form->lv1), (QStringList{"noExt", "old", "TXT", "txt"}));
    // Checked again once the list has loaded: if refreshing sent folderSelected, the handler would
    // replace this text with "Selected Folder: ...".
    QCOMPARE(form->stat1->Text(), QStringLiteral("Finished !"));
  }

  void withNoSortTypeTheRunIsRefusedAfterTheQuestion() {
    Folder folder;
    folder.Write("a.txt");
    auto form = FormOn(folder, -1);
    QVERIFY(form);
    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    // The Order button is disabled without a sort type; its handler still
    // refuses when it is reached.
    form->btn1Click();
    // The question comes first and shows the text of the box in place of a sort type; only after
    // Yes does the run find that none is chosen.
    QCOMPARE(boxes.shown.size(), 2);
    QCOMPARE(boxes.shown[0].title, kQuestion);
    QVERIFY(boxes.shown[0].text.contains("\n\rSelect a sorting type into subfolders in: "));
    QCOMPARE(boxes.shown[1].title, QStringLiteral("Warning"));
    QCOMPARE(boxes.shown[1].text, QStringLiteral("Select a sorting type first !"));
    QVERIFY(folder.Exists("a.txt"));
  }

  void filesThatStayAreCountedInAWarningWithTheirLines() {
    Folder folder;
    folder.MakeFolder("txt");
    // The target name is taken before the run, so a.txt has to stay where it is, while b.txt has a
    // free place in the same folder and moves.
    folder.Write("txt/a.txt");
    folder.Write("a.txt");
    folder.Write("b.txt");
    auto form = FormOn(folder, 1);
    QVERIFY(form);
    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    QTest::mouseClick(form->btn1, Qt::LeftButton);

    QCOMPARE(boxes.shown.size(), 2);
    QCOMPARE(boxes.shown[1].title, QStringLiteral("Warning"));
    QCOMPARE(boxes.shown[1].text, QStringLiteral("1 file could not be moved."));
    QCOMPARE(boxes.shown[1].details,
             "file: a.txt not moved to: " + folder.Path() + "/txt/ (File exists)");
    QCOMPARE(folder.Read("a.txt"), QByteArray("a.txt"));
    QCOMPARE(folder.Read("txt/b.txt"), QByteArray("b.txt"));
    // A file that cannot be moved does not stop the run: it is counted, the others go on, and the
    // run still ends as finished.
    QCOMPARE(form->stat1->Text(), QStringLiteral("Finished !"));
  }

  void aRunThatFailsEndsInTheStandardErrorBoxAndTheWindowGoesOn() {
    Folder folder;
    folder.Write("a.txt");
    // A link whose target is missing has no modification time to follow to, so item 0, sorting by
    // date modified, cannot build its key and the whole run fails.
    folder.Link("missing-target", "dangling");
    auto form = FormOn(folder, 0);  // the date key needs every file's time
    QVERIFY(form);
    const QStringList before = ListNames(*form->lv1);
    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    QTest::mouseClick(form->btn1, Qt::LeftButton);

    QCOMPARE(boxes.shown.size(), 2);
    QCOMPARE(boxes.shown[1].title, QStringLiteral("Quarrin"));
    QCOMPARE(boxes.shown[1].text, QStringLiteral("Invalid argument to date encode."));
    QCOMPARE(boxes.shown[1].icon, QMessageBox::Critical);
    QVERIFY(boxes.shown[1].details.contains(folder.Path() + "/dangling"));
    // The status keeps whatever line the run had reached. Only "not finished" and "not empty" are
    // asked, since the exact line depends on how far it got.
    QVERIFY(form->stat1->Text() != QStringLiteral("Finished !"));
    QVERIFY(!form->stat1->Text().isEmpty());
    // Usable again, and the views left as they were.
    QVERIFY(form->centralWidget()->isEnabled());
    QVERIFY(form->mm1->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(form->stat1->Indicator().isHidden());
    // Gives a refresh time to arrive if one was started; comparing at once could pass before the
    // list had changed.
    QTest::qWait(100);
    QCOMPARE(ListNames(*form->lv1), before);
  }

  void whileARunLastsTheWindowTakesNoInputAndShowsProgress() {
    Folder folder;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) folder.Write(name);
    auto form = FormOn(folder, 1);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // Each value starts as the opposite of what is expected during a run, so the test fails if the
    // timer below never fires.
    bool inputEnabled = true;
    bool menuEnabled = true;
    bool closed = true;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    bool indicatorShown = false;
    // The timer fires when events are next processed. The click further down returns only after
    // the run has ended, so this happens inside the run, at one of its repaints.
    QTimer::singleShot(0, form.get(), [&] {
      inputEnabled = form->centralWidget()->isEnabled();
      menuEnabled = form->mm1->isEnabled();
      cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                              : Qt::ArrowCursor;
      indicatorShown = form->stat1->Indicator().isVisible();
      QTest::mouseClick(form->btn1, Qt::LeftButton);
      // closeEvent ignores the event while running_ is set, and close() then returns false.
      closed = form->close();
    });
    BoxRecorder boxes;
    // The second Yes is there for a question the inner click must not raise. If that click did
    // start a run, the count of boxes would show it.
    boxes.answers = {QMessageBox::Yes, QMessageBox::Yes};
    QTest::mouseClick(form->btn1, Qt::LeftButton);

    QVERIFY(!inputEnabled);
    QVERIFY(!menuEnabled);
    QCOMPARE(cursor, Qt::WaitCursor);
    QVERIFY(indicatorShown);
    QVERIFY(!closed);
    QCOMPARE(boxes.shown.size(), 1);  // the second click started nothing
    QVERIFY(form->isVisible());
    // Three files and "." and "..", each counted as handled.
    QCOMPARE(form->stat1->Indicator().maximum(), 5);
    QCOMPARE(form->stat1->Indicator().value(), 5);
    QVERIFY(form->stat1->Indicator().isHidden());
    QVERIFY(form->centralWidget()->isEnabled());
    QCOMPARE(folder.Read("txt/c.txt"), QByteArray("c.txt"));
  }

  void aChangeOfRegionalSettingsReloadsTheDateSettings() {
    auto form = MakeForm();
    const int loads = dateSettingsLoads_;
    QEvent change(QEvent::LocaleChange);
    // sendEvent calls changeEvent directly instead of queueing the event, so the count is already
    // up to date on the next line.
    QCoreApplication::sendEvent(form.get(), &change);
    QCOMPARE(dateSettingsLoads_, loads + 1);
  }

  void aboutShowsTheProgramAndWhatItDoes() {
    auto form = MakeForm();
    BoxRecorder boxes;
    form->About1->trigger();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Information"));
    // Only the beginning is compared, because the text goes on with the Qt version found at run
    // time.
    QVERIFY(boxes.shown[0].text.startsWith(
        "Quarrin GUI 1.3\n\rAuto sort and archive files into sub folders\n\r"));
  }

  void exitClosesTheWindow() {
    auto form = MakeForm();
    // The window must be visible first, or the check after Exit would hold without anything having
    // been closed.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->Exit1->trigger();
    QVERIFY(!form->isVisible());
  }
};

}  // namespace qarn::gui

// Creates the application object and runs the tests. The moc output is included after it because a
// class with Q_OBJECT defined in a .cpp file needs its generated code in the same file, after the
// class.
QTEST_MAIN(qarn::gui::TForm1Test)
#include "frmMain_test.moc"
