// The window as a user meets it: its controls, the rules between them, and
// the run flow on real temporary folders, with message boxes answered here.
#include "frmMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "context_menu.h"
#include "entry_moves.h"
#include "file_dialog.h"
#include "folder_list.h"
#include "folder_tree.h"
#include "preview_dialog.h"
#include "quarrin_version.h"
#include "status_line.h"
#include "test_support.h"
#include "visual_style.h"

namespace qarn::gui {

using testing::BoxRecorder;
using testing::DialogRecorder;
using testing::Folder;
using testing::kPatienceMs;

namespace {

const QString kQuestion = QStringLiteral("Confirm");
// The program the context-menu entry starts, as the window is told.
const Text kProgram = "/opt/Quarrin 1.3/qarng";

QStringList ListNames(const FolderList& list) {
  QStringList names;
  for (int row = 0; row < list.model().rowCount(); ++row) {
    names.append(list.model().index(row, 0).data().toString());
  }
  return names;
}

QStringList TreeChildren(const FolderTree& tree, const QByteArray& path) {
  const QModelIndex node = tree.model().IndexOfPath(path);
  QStringList names;
  for (int row = 0; row < tree.model().rowCount(node); ++row) {
    names.append(tree.model().index(row, 0, node).data().toString());
  }
  return names;
}

}  // namespace

class TForm1Test : public QObject {
  Q_OBJECT

 private:
  int dateSettingsLoads_ = 0;

  // A form of `program` started with `arguments`, its context-menu entry in
  // `store` (a new empty one when none is given, never the user's own).
  std::unique_ptr<TForm1> MakeForm(const QList<QByteArray>& arguments = {},
                                   const std::shared_ptr<ContextMenuStore>& store = nullptr,
                                   const Text& program = kProgram) {
    window::CoreServices services{SystemFileSystem(), SystemClock(), [this] {
                                    ++dateSettingsLoads_;
                                    return DateSettings{};
                                  }};
    // Every line repaints, so that whatever a run lets through happens in
    // even the shortest run.
    services.repaintIntervalMs = 0;
    services.contextMenu = store ? store : std::make_shared<MemoryContextMenuStore>();
    services.programPath = program;
    for (const QByteArray& argument : arguments) {
      services.arguments.push_back(argument.toStdString());
    }
    return std::make_unique<TForm1>(services);
  }

  // A form on the screen, active, as a user has it.
  std::unique_ptr<TForm1> ShownForm() {
    auto form = MakeForm();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get(), kPatienceMs)) return nullptr;
    return form;
  }

  // A form showing `folder` in both views, with a sort type chosen.
  std::unique_ptr<TForm1> FormOn(const Folder& folder, int sortItem) {
    auto form = MakeForm();
    if (!form->tv1->SelectFolder(folder.Bytes())) return nullptr;
    if (sortItem >= 0) form->cbb1->setCurrentIndex(sortItem);
    if (!QTest::qWaitFor([&] { return !form->lv1->model().Loading(); }, kPatienceMs))
      return nullptr;
    return form;
  }

 private slots:
  void initTestCase() { PrepareApplication(*qApp); }

  // Each test starts without journals: a run's journal names its folder by
  // identity, and a temporary folder of a later test may get the number of
  // one removed before it.
  void init() {
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    QVERIFY2(!state.isEmpty(), "the tests' runs would write into the user's journals");
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(state.toStdString()) / "quarrin", ignored);
  }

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
  void controlsCarryTheirNamesTextsAndHints() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    auto form = MakeForm();
    auto* control = form->findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    const char* property = qobject_cast<QComboBox*>(control) ? "currentText" : "text";
    QCOMPARE(control->property(property).toString(), text);
    QCOMPARE(control->toolTip(), hint);
  }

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
        {"Previeworder1", form->Previeworder1},
        {"Undolastorder1", form->Undolastorder1},
        {"Keepajournal1", form->Keepajournal1},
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
    QTest::newRow("Executeorder1") << "Executeorder1"
                                   << "Execute order" << false;
    QTest::newRow("Previeworder1") << "Previeworder1"
                                   << "Preview order..." << true;
    QTest::newRow("Undolastorder1") << "Undolastorder1"
                                    << "Undo last order" << false;
    QTest::newRow("Keepajournal1") << "Keepajournal1"
                                   << "Keep a journal for undo" << true;
    QTest::newRow("SaveSettings1") << "SaveSettings1"
                                   << "Save Settings..." << true;
    QTest::newRow("LoadSettings1") << "LoadSettings1"
                                   << "Load Settings..." << true;
    QTest::newRow("Exit1") << "Exit1"
                           << "Exit" << true;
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
    for (QAction* action : form->File1->actions()) file.append(action->objectName());
    QCOMPARE(file, (QStringList{"Executeorder1", "Previeworder1", "Undolastorder1", "Keepajournal1",
                                "N2", "SaveSettings1", "LoadSettings1", "N1", "Exit1"}));
    QVERIFY(form->Keepajournal1->isCheckable() && form->Keepajournal1->isChecked());
    QVERIFY(form->N1->isSeparator() && form->N2->isSeparator());
    QStringList bar;
    for (QAction* action : form->mm1->actions()) bar.append(action->text());
    QCOMPARE(bar, (QStringList{"File", "Context", "About..."}));
    QCOMPARE(form->Add1->actions(), QList<QAction*>{form->Addtofoldercontextmenu1});
    QVERIFY(form->About1->menu() == nullptr);
  }

  void startsIdleWithNothingChosen() {
    auto form = MakeForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Quarrin GUI  " QARN_VERSION_SHORT));
    QVERIFY(!form->btn1->isEnabled());
    QVERIFY(!form->Executeorder1->isEnabled());
    QVERIFY(!form->chk1->isChecked());
    QVERIFY(!form->edt2->isEnabled());
    QCOMPARE(form->GetSortingParams().SortType, SortType::None);
    QCOMPARE(form->stat1->Text(), QString());
    QVERIFY(!form->tv1->SelectedFolder());
    QCOMPARE(form->lv1->Folder(), QByteArray("/"));
    QCOMPARE(form->btn1->focusPolicy(), Qt::NoFocus);
    QStringList items;
    for (int i = 0; i < form->cbb1->count(); ++i) items.append(form->cbb1->itemText(i));
    QCOMPARE(items, (QStringList{"Sort by file date modified", "Sort by file name extension",
                                 "Sort by file name first character", "Sort by file year modified",
                                 "Sort by file year.month modified", "Sort by file date created",
                                 "Sort by file year created", "sort by file year.month created",
                                 "Sort by file date taken", "Sort by file year taken",
                                 "Sort by file year.month taken"}));
  }

  void tabGoesFromTheMaskBoxToTheFolderList() {
    auto form = MakeForm();
    const QList<QWidget*> wanted = {form->edt1, form->cbb1, form->chk1,
                                    form->edt2, form->tv1,  form->lv1};
    QList<QWidget*> order;
    QWidget* widget = form->edt1;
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
    QTest::newRow("cleared") << "clear"
                             << "Select a sort type" << false;
    QTest::newRow("typed text") << "type by date"
                                << "by date" << false;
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

    form->edt2->selectAll();
    QTest::keyClicks(form->edt2, QStringLiteral("12a345"));
    QCOMPARE(form->edt2->text(), QStringLiteral("1234"));  // digits only, four at most
    form->edt2->clear();
    QCOMPARE(form->edt2->text(), QStringLiteral("0"));

    form->edt2->setText(QStringLiteral("30"));
    form->chk1->setChecked(false);
    QVERIFY(!form->edt2->isEnabled());
    QCOMPARE(form->edt2->text(), QStringLiteral("0"));
    form->chk1->setChecked(true);
    QVERIFY(form->edt2->isEnabled());
    QCOMPARE(form->edt2->text(), QStringLiteral("0"));
  }

  void maskBoxFiltersTheListAtOnce() {
    Folder folder;
    folder.MakeFolder("sub");
    folder.Write("a.txt");
    folder.Write("b.pdf");
    auto form = FormOn(folder, -1);
    QVERIFY(form);
    QCOMPARE(ListNames(*form->lv1), (QStringList{"sub", "a.txt", "b.pdf"}));

    form->edt1->setText(QStringLiteral("*.TXT"));
    QCOMPARE(ListNames(*form->lv1), (QStringList{"sub", "a.txt"}));
    form->edt1->clear();
    QCOMPARE(ListNames(*form->lv1), (QStringList{"sub", "a.txt", "b.pdf"}));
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
    form->cbb1->setCurrentIndex(1);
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
    QTest::newRow("age unticked") << "*.*"
                                  << "" << 1
                                  << "Continue Moving files: *.* older then 0 days \n\r"
                                     "Sort by file name extension into subfolders in: %1 ?";
    QTest::newRow("age ticked") << "*.jpg"
                                << "30" << 3
                                << "Continue Moving files: *.jpg older then 30 days \n\r"
                                   "Sort by file year modified into subfolders in: %1 ?";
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
    QVERIFY(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
    form->tv1->expand(form->tv1->model().IndexOfPath(folder.Bytes()));
    QTRY_COMPARE_WITH_TIMEOUT(TreeChildren(*form->tv1, folder.Bytes()), QStringList{"old"},
                              kPatienceMs);

    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    if (fromMenu) {
      form->Executeorder1->trigger();
    } else {
      QTest::mouseClick(form->btn1, Qt::LeftButton);
    }

    QCOMPARE(boxes.Texts().size(), 1);
    QCOMPARE(folder.Read("txt/a.txt"), QByteArray("a.txt"));
    QCOMPARE(folder.Read("TXT/b.TXT"), QByteArray("b.TXT"));
    QCOMPARE(folder.Read("noExt/README"), QByteArray("README"));
    QCOMPARE(form->stat1->Text(), QStringLiteral("Finished !"));
    QCOMPARE(TreeChildren(*form->tv1, folder.Bytes()), (QStringList{"noExt", "old", "TXT", "txt"}));
    QVERIFY(form->tv1->isExpanded(form->tv1->model().IndexOfPath(folder.Bytes())));
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(*form->lv1), (QStringList{"noExt", "old", "TXT", "txt"}),
                              kPatienceMs);
    QCOMPARE(form->stat1->Text(), QStringLiteral("Finished !"));
  }

  // A picture of tests/support/make_photos.sh (a ctest fixture), taken in
  // 2019 and modified in 2023.
  void aRunByYearTakenPutsAPictureByItsDate() {
    const QByteArray photos = qgetenv("QARN_PHOTOS");
    if (photos.isEmpty()) QSKIP("the test pictures were not made (run through ctest)");
    Folder folder;
    QVERIFY(
        QFile::copy(QString::fromLocal8Bit(photos) + "/files/old.jpg", folder.Path() + "/old.jpg"));
    auto form = FormOn(folder, 9);
    QVERIFY(form);
    QCOMPARE(form->cbb1->currentText(), QStringLiteral("Sort by file year taken"));
    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    QTest::mouseClick(form->btn1, Qt::LeftButton);
    QCOMPARE(boxes.Texts().size(), 1);
    QVERIFY(folder.Exists("2019/old.jpg"));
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
    QCOMPARE(form->stat1->Text(), QStringLiteral("Finished !"));
  }

  void aRunThatFailsEndsInTheStandardErrorBoxAndTheWindowGoesOn() {
    Folder folder;
    folder.Write("a.txt");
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
    QVERIFY(form->stat1->Text() != QStringLiteral("Finished !"));
    QVERIFY(!form->stat1->Text().isEmpty());
    // Usable again, and the views left as they were.
    QVERIFY(form->centralWidget()->isEnabled());
    QVERIFY(form->mm1->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(form->stat1->Indicator().isHidden());
    QTest::qWait(100);
    QCOMPARE(ListNames(*form->lv1), before);
  }

  void aFolderThatCannotBeReadIsAnErrorNotAFinishedRun() {
    Folder folder;
    folder.MakeFolder("inbox");
    folder.Write("inbox/a.txt");
    auto form = MakeForm();
    QVERIFY(form->tv1->SelectFolder(folder.Bytes("inbox")));
    form->cbb1->setCurrentIndex(1);
    // The folder goes away while shown, as a share that is unmounted does.
    std::filesystem::remove_all(folder.Bytes("inbox").toStdString());
    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    QTest::mouseClick(form->btn1, Qt::LeftButton);

    QCOMPARE(boxes.shown.size(), 2);
    QCOMPARE(boxes.shown[1].title, QStringLiteral("Quarrin"));
    QCOMPARE(boxes.shown[1].icon, QMessageBox::Critical);
    QCOMPARE(boxes.shown[1].text, "Can't read folder " + folder.Path() + "/inbox.");
    QVERIFY(boxes.shown[1].details.contains(QStringLiteral("No such file or directory")));
    QVERIFY(form->stat1->Text() != QStringLiteral("Finished !"));
    QVERIFY(form->centralWidget()->isEnabled());
    QVERIFY(form->mm1->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void whileARunLastsTheWindowTakesNoInputAndShowsProgress() {
    Folder folder;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) folder.Write(name);
    auto form = FormOn(folder, 1);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));

    bool inputEnabled = true;
    bool menuEnabled = true;
    bool closed = true;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    bool indicatorShown = false;
    QTimer::singleShot(0, form.get(), [&] {
      inputEnabled = form->centralWidget()->isEnabled();
      menuEnabled = form->mm1->isEnabled();
      cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                              : Qt::ArrowCursor;
      indicatorShown = form->stat1->Indicator().isVisible();
      QTest::mouseClick(form->btn1, Qt::LeftButton);
      closed = form->close();
    });
    BoxRecorder boxes;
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

  // ---- Settings files ----

  void savingWritesTheFiveKeysInOrder_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("age");      // put into the age box last, ticked or not
    QTest::addColumn<QByteArray>("keys");  // the lines after "folder="
    QTest::newRow("age ticked")
        << "*.jpg" << 4 << true << "30"
        << QByteArray("mask=*.jpg\nsortingby=4\nuseage=1\nolderthan=30\njournal=1\n");
    QTest::newRow("age unticked, whatever the age box holds")
        << "*.*" << 0 << false << "30"
        << QByteArray("mask=*.*\nsortingby=0\nuseage=0\nolderthan=0\njournal=1\n");
    QTest::newRow("empty mask, last item")
        << "" << 7 << true << "0"
        << QByteArray("mask=\nsortingby=7\nuseage=1\nolderthan=0\njournal=1\n");
  }
  void savingWritesTheFiveKeysInOrder() {
    QFETCH(QString, mask);
    QFETCH(int, item);
    QFETCH(bool, ticked);
    QFETCH(QString, age);
    QFETCH(QByteArray, keys);
    Folder folder;
    Folder settings;
    auto form = FormOn(folder, item);
    QVERIFY(form);
    form->edt1->setText(mask);
    form->chk1->setChecked(ticked);
    form->edt2->setText(age);
    DialogRecorder dialogs;
    dialogs.answers = {settings.Path() + "/Settings.ini"};
    BoxRecorder boxes;
    form->SaveSettings1->trigger();
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(settings.Read("Settings.ini"), "[Settings]\nfolder=" + folder.Bytes() + "\n" + keys);
  }

  void thePreviewDialogListsEachFileWithItsCountsAndMovesNothing() {
    Folder folder;
    folder.Write("a.txt");
    folder.Write("b.pdf");
    folder.Write("notes.");
    auto form = FormOn(folder, 1);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));

    BoxRecorder boxes;
    QStringList seen;
    QString counts;
    QString title;
    int rows = -1;
    // The preview lets the window repaint while it lasts: the dialog is
    // looked for until it is open.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<PreviewDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      poll.stop();
      title = dialog->windowTitle();
      counts = dialog->counts->text();
      const QAbstractItemModel& model = *dialog->rows->model();
      rows = model.rowCount();
      for (int column = 0; column < model.columnCount(); ++column) {
        seen.append(model.headerData(column, Qt::Horizontal).toString());
      }
      for (int row = 0; row < rows; ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
          cells.append(model.index(row, column).data().toString());
        }
        seen.append(cells.join('|'));
      }
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start();
    form->Previeworder1->trigger();

    QCOMPARE(boxes.Texts(), QStringList());  // no question before a preview
    QCOMPARE(title, "Preview of the order of " + folder.Path());
    QCOMPARE(counts, QStringLiteral("2 files would move, 0 would not move, 1 is already in place"));
    QCOMPARE(rows, 3);
    seen.sort();
    QCOMPARE(seen, (QStringList{"Name", "Outcome", "Subfolder", "a.txt|txt|would move",
                                "b.pdf|pdf|would move", "notes.||already in place"}));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(folder.Read("a.txt"), QByteArray("a.txt"));
    QVERIFY(!folder.Exists("txt") && !folder.Exists("pdf"));
  }

  void undoLastOrderTakesTheRunBackAfterItsQuestion() {
    Folder folder;
    folder.Write("a.txt");
    folder.Write("README");
    auto form = FormOn(folder, 1);
    QVERIFY(form);
    QVERIFY(!form->Undolastorder1->isEnabled());

    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    form->Executeorder1->trigger();
    QCOMPARE(folder.Read("txt/a.txt"), QByteArray("a.txt"));
    QVERIFY(form->Undolastorder1->isEnabled());

    boxes.shown.clear();
    boxes.answers = {QMessageBox::No};
    form->Undolastorder1->trigger();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Confirm"));
    QVERIFY(
        boxes.shown[0].text.startsWith("Take back the order of " + folder.Path() + " made on "));
    QCOMPARE(folder.Read("txt/a.txt"), QByteArray("a.txt"));

    boxes.answers = {QMessageBox::Yes};
    form->Undolastorder1->trigger();
    QCOMPARE(folder.Read("a.txt"), QByteArray("a.txt"));
    QCOMPARE(folder.Read("README"), QByteArray("README"));
    QVERIFY(!folder.Exists("txt") && !folder.Exists("noExt"));
    QCOMPARE(form->stat1->Text(), QStringLiteral("Finished !"));
    QVERIFY(!form->Undolastorder1->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(*form->lv1), (QStringList{"a.txt", "README"}), kPatienceMs);
  }

  void saveIsRefusedWithoutASortTypeOrAFolder_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("withFolder");
    QTest::addColumn<int>("dialogsShown");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no sort type: before the dialog")
        << -1 << true << 0 << "Not all settings are defined !";
    QTest::newRow("no folder: after the dialog")
        << 2 << false << 1 << "Please select a folder to order";
  }
  void saveIsRefusedWithoutASortTypeOrAFolder() {
    QFETCH(int, item);
    QFETCH(bool, withFolder);
    QFETCH(int, dialogsShown);
    QFETCH(QString, warning);
    Folder folder;
    Folder settings;
    auto form = withFolder ? FormOn(folder, item) : MakeForm();
    QVERIFY(form);
    form->cbb1->setCurrentIndex(item);
    DialogRecorder dialogs;
    dialogs.answers = {settings.Path() + "/Settings.ini"};
    BoxRecorder boxes;
    form->SaveSettings1->trigger();
    QCOMPARE(dialogs.shown.size(), dialogsShown);
    QCOMPARE(boxes.Texts(), QStringList{warning});
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Warning"));
    QVERIFY(!settings.Exists("Settings.ini"));
  }

  void savingOverAnEarlierFileKeepsItsOtherLines() {
    Folder folder;
    Folder settings;
    settings.WriteBytes("Settings.ini",
                        "; written by hand\r\n[Other]\r\nfolder=/elsewhere\r\n\r\n"
                        "[settings]\r\nMASK = *.doc\r\nextra=kept\r\nsortingby=2\r\n");
    auto form = FormOn(folder, 4);
    QVERIFY(form);
    form->edt1->setText(QStringLiteral("*.jpg"));
    form->chk1->setChecked(true);
    form->edt2->setText(QStringLiteral("30"));
    DialogRecorder dialogs;
    dialogs.answers = {settings.Path() + "/Settings.ini"};
    BoxRecorder boxes;
    form->SaveSettings1->trigger();
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(settings.Read("Settings.ini"),
             "; written by hand\r\n[Other]\r\nfolder=/elsewhere\r\n\r\n"
             "[settings]\r\nMASK = *.jpg\r\nextra=kept\r\nsortingby=4\r\nfolder=" +
                 folder.Bytes() + "\r\nuseage=1\r\nolderthan=30\r\njournal=1\r\n");
  }

  void aWriteThatFailsIsReportedAndTheLaterKeysAreNotWritten_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QByteArray>("content");  // "%1" stands for the folder
    QTest::newRow("file in a missing folder")
        << QByteArray("missing/Settings.ini") << "*.*" << QByteArray("<missing>");
    // No settings file can hold a line break in a value; the mask is the
    // second key, so the folder stays written.
    QTest::newRow("mask with a line break")
        << QByteArray("Settings.ini") << "*.\n*" << QByteArray("[Settings]\nfolder=%1\n");
  }
  void aWriteThatFailsIsReportedAndTheLaterKeysAreNotWritten() {
    QFETCH(QByteArray, file);
    QFETCH(QString, mask);
    QFETCH(QByteArray, content);
    Folder folder;
    Folder settings;
    auto form = FormOn(folder, 1);
    QVERIFY(form);
    form->edt1->setText(mask);
    QCOMPARE(form->edt1->text(), mask);
    DialogRecorder dialogs;
    dialogs.answers = {QFile::decodeName(settings.Bytes(file))};
    BoxRecorder boxes;
    form->SaveSettings1->trigger();
    QCOMPARE(boxes.Texts(), QStringList{"Unable to write to " + settings.Path() + "/" +
                                        QString::fromUtf8(file) + "."});
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Quarrin"));
    QVERIFY(!boxes.shown[0].details.isEmpty());
    QCOMPARE(settings.Read(file), content.replace("%1", folder.Bytes()));
  }

  void loadingFillsTheControlsAsFarAsTheFileAllows_data() {
    // Every row starts from the folder "start" selected, the mask "*.txt",
    // "Sort by file name extension" and the age 7 ticked. "%1" in the file
    // stands for the folder "other".
    QTest::addColumn<QByteArray>("ini");  // empty: no file at all
    QTest::addColumn<QString>("folder");  // "start" or "other"
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("sortText");
    QTest::addColumn<bool>("canRun");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("error");  // in the standard error box

    const QString ext = QStringLiteral("Sort by file name extension");
    const QString byDate = QStringLiteral("Sort by file date modified");
    QTest::newRow("every key")
        << QByteArray("[Settings]\nfolder=%1\nmask=*.jpg\nsortingby=4\nuseage=1\nolderthan=30\n")
        << "other"
        << "*.jpg"
        << "Sort by file year.month modified" << true << true << "30"
        << "";
    QTest::newRow("names in other case, blanks, quotes")
        << QByteArray(
               "[SETTINGS]\nFolder = \"%1\"\nMask= '*.doc' \nSortingBy = 2\nUseAge=1\n"
               "OlderThan= 12 \n")
        << "other"
        << "*.doc"
        << "Sort by file name first character" << true << true << "12"
        << "";
    QTest::newRow("no section") << QByteArray("[Other]\nmask=*.pdf\nsortingby=3\n") << "start"
                                << "*.*" << byDate << true << false << "0"
                                << "";
    QTest::newRow("no file") << QByteArray() << "start"
                             << "*.*" << byDate << true << false << "0"
                             << "";
    for (const char* useage : {"yes", "true", "01", "2"}) {
      QTest::newRow(qPrintable(QStringLiteral("useage %1").arg(useage)))
          << QByteArray("[Settings]\nuseage=") + useage + "\nolderthan=30\n"
          << "start"
          << "*.*" << byDate << true << false << "0"
          << "";
    }
    QTest::newRow("useage ' 1 '") << QByteArray("[Settings]\nuseage= 1 \nolderthan=30\n") << "start"
                                  << "*.*" << byDate << true << true << "30"
                                  << "";
    QTest::newRow("useage 1 without olderthan") << QByteArray("[Settings]\nuseage=1\n") << "start"
                                                << "*.*" << byDate << true << true << "0"
                                                << "";
    for (const char* number : {"11", "-1"}) {
      QTest::newRow(qPrintable(QStringLiteral("sortingby %1").arg(number)))
          << QByteArray("[Settings]\nsortingby=") + number + "\n"
          << "start"
          << "*.*"
          << "" << false << false << "0"
          << "";
    }
    QTest::newRow("sortingby $3") << QByteArray("[Settings]\nsortingby=$3\n") << "start"
                                  << "*.*"
                                  << "Sort by file year modified" << true << false << "0"
                                  << "";
    QTest::newRow("sortingby 0x2") << QByteArray("[Settings]\nsortingby=0x2\n") << "start"
                                   << "*.*"
                                   << "Sort by file name first character" << true << false << "0"
                                   << "";
    QTest::newRow("sortingby abc: folder and mask only")
        << QByteArray("[Settings]\nfolder=%1\nmask=*.jpg\nsortingby=abc\nuseage=0\n") << "other"
        << "*.jpg" << ext << true << true << "7"
        << "''abc'' is not a valid integer value.";
    QTest::newRow("sortingby empty") << QByteArray("[Settings]\nsortingby=\nuseage=0\n") << "start"
                                     << "*.*" << ext << true << true << "7"
                                     << "'''' is not a valid integer value.";
    QTest::newRow("long mask, age not a number")
        << QByteArray("[Settings]\nmask=*.jpeg.backup\nuseage=1\nolderthan=3 weeks\n") << "start"
        << "*.jpeg.backup" << byDate << true << true << "3 weeks"
        << "";
    QTest::newRow("age of six digits")
        << QByteArray("[Settings]\nuseage=1\nolderthan=123456\n") << "start"
        << "*.*" << byDate << true << true << "123456"
        << "";
    QTest::newRow("folder that is not there: nothing changes")
        << QByteArray("[Settings]\nfolder=/no/such/folder\nmask=*.jpg\nsortingby=4\nuseage=0\n")
        << "start"
        << "*.txt" << ext << true << true << "7"
        << "Invalid folder.";
  }
  void loadingFillsTheControlsAsFarAsTheFileAllows() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, folder);
    QFETCH(QString, mask);
    QFETCH(QString, sortText);
    QFETCH(bool, canRun);
    QFETCH(bool, ticked);
    QFETCH(QString, age);
    QFETCH(QString, error);
    Folder start;
    Folder other;
    Folder settings;
    if (!ini.isEmpty()) settings.WriteBytes("s.ini", ini.replace("%1", other.Bytes()));
    auto form = FormOn(start, 1);
    QVERIFY(form);
    form->edt1->setText(QStringLiteral("*.txt"));
    form->chk1->setChecked(true);
    form->edt2->setText(QStringLiteral("7"));

    DialogRecorder dialogs;
    dialogs.answers = {settings.Path() + "/s.ini"};
    BoxRecorder boxes;
    form->LoadSettings1->trigger();

    const Folder& selected = folder == "other" ? other : start;
    QCOMPARE(boxes.Texts(), error.isEmpty() ? QStringList() : QStringList{error});
    if (!error.isEmpty()) QCOMPARE(boxes.shown[0].title, QStringLiteral("Quarrin"));
    QCOMPARE(form->tv1->SelectedFolder().value_or(""), selected.Bytes());
    QCOMPARE(form->stat1->Text(), "Selected Folder: " + selected.Path());
    QCOMPARE(form->edt1->text(), mask);
    QCOMPARE(form->cbb1->currentText(), sortText);
    QCOMPARE(form->btn1->isEnabled(), canRun);
    QCOMPARE(form->Executeorder1->isEnabled(), canRun);
    QCOMPARE(form->chk1->isChecked(), ticked);
    QCOMPARE(form->edt2->isEnabled(), ticked);
    QCOMPARE(form->edt2->text(), age);
    // Loading reads and never writes.
    QCOMPARE(settings.Read("s.ini"), ini.isEmpty() ? QByteArray("<missing>") : ini);

    if (!canRun) {
      BoxRecorder refused;
      form->SaveSettings1->trigger();
      QCOMPARE(refused.Texts(), QStringList{"Not all settings are defined !"});
    }
  }

  void aTextPutInInFullKeepsTypingWithinTheBoxLimit() {
    Folder settings;
    settings.WriteBytes("s.ini", "[Settings]\nmask=*.jpeg.backup\n");
    auto form = MakeForm();
    DialogRecorder dialogs;
    dialogs.answers = {settings.Path() + "/s.ini"};
    BoxRecorder boxes;
    form->LoadSettings1->trigger();
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(form->edt1->text(), QStringLiteral("*.jpeg.backup"));
    form->edt1->end(false);
    QTest::keyClicks(form->edt1, QStringLiteral("x"));
    QCOMPARE(form->edt1->text(), QStringLiteral("*.jpeg.backup"));
    // Once typing shortens it, the box takes no more than six again.
    form->edt1->selectAll();
    QTest::keyClicks(form->edt1, QStringLiteral("abcdefgh"));
    QCOMPARE(form->edt1->text(), QStringLiteral("abcdef"));
  }

  void eachDialogProposesTheFileLastChosenInIt() {
    Folder folder;
    Folder settings;
    auto form = FormOn(folder, 0);
    QVERIFY(form);
    const QString saved = settings.Path() + "/saved.ini";
    const QString loaded = settings.Path() + "/loaded.ini";
    DialogRecorder dialogs;
    dialogs.answers = {saved, std::nullopt, loaded, std::nullopt};
    BoxRecorder boxes;
    form->SaveSettings1->trigger();
    form->SaveSettings1->trigger();  // cancelled
    form->LoadSettings1->trigger();
    form->LoadSettings1->trigger();  // cancelled
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(dialogs.shown.size(), 4);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("Save Settings"));
    QCOMPARE(dialogs.shown[0].filter, QStringLiteral("Ini Files (*.ini)"));
    QCOMPARE(dialogs.shown[2].title, QStringLiteral("Open settings"));
    QCOMPARE(dialogs.shown[2].filter, QStringLiteral("Ini files (*.ini)"));
    const QStringList proposed = {dialogs.shown[0].fileName, dialogs.shown[1].fileName,
                                  dialogs.shown[2].fileName, dialogs.shown[3].fileName};
    QCOMPARE(proposed, (QStringList{"Settings.ini", saved, "Settings.ini", loaded}));
    for (const FileDialog::Settings& shown : dialogs.shown) {
      QCOMPARE(shown.defaultSuffix, QStringLiteral("ini"));
    }
  }

  void aRunWithALoadedAgeThatIsNoNumberEndsInItsError() {
    Folder folder;
    folder.Write("a.txt", 40);
    Folder settings;
    settings.WriteBytes("s.ini", "[Settings]\nsortingby=1\nuseage=1\nolderthan=3 weeks\n");
    auto form = FormOn(folder, -1);
    QVERIFY(form);
    DialogRecorder dialogs;
    dialogs.answers = {settings.Path() + "/s.ini"};
    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    form->LoadSettings1->trigger();
    QTest::mouseClick(form->btn1, Qt::LeftButton);
    QCOMPARE(boxes.shown.size(), 2);
    QVERIFY(boxes.shown[0].text.startsWith("Continue Moving files: *.* older then 3 weeks days"));
    QCOMPARE(boxes.shown[1].text, QStringLiteral("''3 weeks'' is not a valid integer value."));
    QCOMPARE(boxes.shown[1].title, QStringLiteral("Quarrin"));
    QVERIFY(folder.Exists("a.txt"));
    QVERIFY(!folder.Exists("txt"));
  }

  // ---- The folder context-menu entry ----

  void theContextEntryIsAddedAndRemovedWithItsMessages() {
    auto store = std::make_shared<MemoryContextMenuStore>();
    auto form = MakeForm({}, store);
    QCOMPARE(form->Addtofoldercontextmenu1->text(), QStringLiteral("Add to folder context menu"));

    BoxRecorder boxes;
    form->Addtofoldercontextmenu1->trigger();
    QCOMPARE(boxes.Texts(), QStringList{"Item add to Windows Explorer context menu"});
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Information"));
    QCOMPARE(form->Addtofoldercontextmenu1->text(),
             QStringLiteral("Remove from folder context menu"));
    QVERIFY(store->present);
    QCOMPARE(store->parts[0].value_or(""), "0:\"" + kProgram + "\" \"%L\"");

    form->Addtofoldercontextmenu1->trigger();
    QCOMPARE(boxes.Texts(), (QStringList{"Item add to Windows Explorer context menu",
                                         "Item removed from Windows Explorer context menu"}));
    QCOMPARE(form->Addtofoldercontextmenu1->text(), QStringLiteral("Add to folder context menu"));
    QVERIFY(!store->present);
  }

  void atStartTheCaptionFollowsTheStoreAndAStaleCommandIsRepaired_data() {
    QTest::addColumn<QString>("stored");   // the stored command, or <absent>, <missing>, ...
    QTest::addColumn<QString>("failure");  // what the store fails at: "read" or "write"
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("error");  // in the standard error box
    const QString add = QStringLiteral("Add to folder context menu");
    const QString remove = QStringLiteral("Remove from folder context menu");
    const QString current = QString::fromStdString("0:\"" + kProgram + "\" \"%L\"");
    QTest::newRow("no entry") << "<absent>"
                              << "" << add << 0 << "";
    QTest::newRow("this program") << current << "" << remove << 0 << "";
    QTest::newRow("this program in other case") << current.toUpper() << "" << remove << 1 << "";
    QTest::newRow("another copy") << "0:\"/usr/bin/qarng\" \"%L\""
                                  << "" << remove << 1 << "";
    QTest::newRow("old unquoted form")
        << QString::fromStdString("0:" + kProgram + " \"%L\"") << "" << remove << 1 << "";
    QTest::newRow("command missing") << "<missing>"
                                     << "" << remove << 0 << "";
    QTest::newRow("store out of reach") << "<unreachable>"
                                        << "" << add << 0 << "";
    QTest::newRow("read fails") << current << "read" << remove << 0 << "cannot read the entry.";
    QTest::newRow("repair fails") << "0:\"/usr/bin/qarng\" \"%L\""
                                  << "write" << remove << 1 << "cannot write the entry.";
  }
  void atStartTheCaptionFollowsTheStoreAndAStaleCommandIsRepaired() {
    QFETCH(QString, stored);
    QFETCH(QString, failure);
    QFETCH(QString, caption);
    QFETCH(int, writes);
    QFETCH(QString, error);
    auto store = std::make_shared<MemoryContextMenuStore>();
    store->reachable = stored != "<unreachable>";
    store->present = stored != "<absent>" && stored != "<unreachable>";
    if (store->present && stored != "<missing>") store->parts[0] = stored.toStdString();
    if (failure == "read") store->readError = "cannot read the entry";
    if (failure == "write") store->writeError = "cannot write the entry";
    const std::optional<Text> before = store->parts[0];
    Folder folder;

    BoxRecorder boxes;
    auto form = MakeForm({folder.Bytes()}, store);
    QCOMPARE(boxes.Texts(), error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(form->Addtofoldercontextmenu1->text(), caption);
    QCOMPARE(store->writes, writes);
    const bool repaired = writes > 0 && failure.isEmpty();
    QCOMPARE(store->parts[0],
             repaired ? std::optional<Text>("0:\"" + kProgram + "\" \"%L\"") : before);
    // A failure here skips the rest of the start, the start folder included.
    QCOMPARE(form->tv1->SelectedFolder().has_value(), error.isEmpty());
  }

  void aToggleThatFailsShowsTheErrorAndKeepsTheCaption_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("error");
    QTest::newRow("adding fails") << false << true << "Add to folder context menu"
                                  << "cannot write the entry.";
    QTest::newRow("removing fails") << true << true << "Remove from folder context menu"
                                    << "cannot remove the entry.";
    QTest::newRow("store out of reach") << false << false << "Add to folder context menu"
                                        << "the store cannot be reached.";
  }
  void aToggleThatFailsShowsTheErrorAndKeepsTheCaption() {
    QFETCH(bool, present);
    QFETCH(bool, reachable);
    QFETCH(QString, caption);
    QFETCH(QString, error);
    auto store = std::make_shared<MemoryContextMenuStore>();
    store->present = present;
    if (present) store->parts[0] = "0:\"" + kProgram + "\" \"%L\"";
    auto form = MakeForm({}, store);
    QCOMPARE(form->Addtofoldercontextmenu1->text(), caption);
    store->reachable = reachable;
    store->writeError = "cannot write the entry";
    store->removeError = "cannot remove the entry";

    BoxRecorder boxes;
    form->Addtofoldercontextmenu1->trigger();
    QCOMPARE(boxes.Texts(), QStringList{error});
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Quarrin"));
    QCOMPARE(form->Addtofoldercontextmenu1->text(), caption);
    QCOMPARE(store->present, present);
  }

  void theLinuxEntryLivesUnderTheDataHome() {
    Folder dataHome, configHome;
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", dataHome.Bytes());
    qputenv("XDG_CONFIG_HOME", configHome.Bytes());
    const auto restore = qScopeGuard([&] {
      qputenv("XDG_DATA_HOME", savedDataHome);
      qputenv("XDG_CONFIG_HOME", savedConfigHome);
    });
    const QByteArray dolphin = "kio/servicemenus/quarrin.desktop";
    const QList<QByteArray> files = {dolphin, "nautilus/scripts/Quarrin...",
                                     "nemo/actions/quarrin.nemo_action",
                                     "file-manager/actions/quarrin.desktop"};
    const QByteArray thunar = "Thunar/uca.xml";

    BoxRecorder boxes;
    {
      auto form = MakeForm({}, SystemContextMenuStore(), "/opt/old copy/qarng");
      form->Addtofoldercontextmenu1->trigger();
      for (const QByteArray& file : files) QVERIFY2(dataHome.Exists(file), file.constData());
      QVERIFY(dataHome.Read(dolphin).contains("/opt/old copy/qarng"));
      QVERIFY(configHome.Read(thunar).contains("/opt/old copy/qarng"));
    }
    // A start of another copy points the entry at that copy.
    auto form = MakeForm({}, SystemContextMenuStore(), kProgram);
    QCOMPARE(form->Addtofoldercontextmenu1->text(),
             QStringLiteral("Remove from folder context menu"));
    QVERIFY(!dataHome.Read(dolphin).contains("/opt/old copy/qarng"));
    QVERIFY(dataHome.Read(dolphin).contains(QByteArray::fromStdString(kProgram)));
    QVERIFY(configHome.Read(thunar).contains(QByteArray::fromStdString(kProgram)));
    form->Addtofoldercontextmenu1->trigger();
    for (const QByteArray& file : files) QVERIFY2(!dataHome.Exists(file), file.constData());
    QVERIFY(!configHome.Exists(thunar));
    // Linux names the file managers the entry is for; Windows keeps its own words.
    QCOMPARE(boxes.Texts(),
             (QStringList{"Item added to the folder context menu of Dolphin, Nautilus, Nemo, "
                          "Thunar, Caja, PCManFM and PCManFM-Qt",
                          "Item removed from the folder context menu of Dolphin, Nautilus, Nemo, "
                          "Thunar, Caja, PCManFM and PCManFM-Qt"}));
  }

  // ---- Keys, sizes and texts on a Linux desktop ----

  void altChordsNeverTypeIntoABox_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("opens");  // the menu the chord opens, if any
    QTest::newRow("mask, Alt+F") << "edt1" << int(Qt::Key_F) << "File1";
    QTest::newRow("mask, Alt+C") << "edt1" << int(Qt::Key_C) << "Add1";
    QTest::newRow("mask, Alt+X") << "edt1" << int(Qt::Key_X) << "";
    QTest::newRow("sort type, Alt+F") << "cbb1" << int(Qt::Key_F) << "File1";
    QTest::newRow("sort type, Alt+S") << "cbb1" << int(Qt::Key_S) << "";
    QTest::newRow("age, Alt+5") << "edt2" << int(Qt::Key_5) << "";
  }
  void altChordsNeverTypeIntoABox() {
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(QString, opens);
    auto form = ShownForm();
    QVERIFY(form);
    form->chk1->setChecked(true);  // the age box takes input
    auto* widget = form->findChild<QWidget*>(box);
    widget->setFocus();
    const char* property = box == "cbb1" ? "currentText" : "text";
    const QString before = widget->property(property).toString();
    const QString filter = form->edt1->text();

    QTest::keyClick(widget, static_cast<Qt::Key>(key), Qt::AltModifier);
    QCOMPARE(widget->property(property).toString(), before);
    QCOMPARE(form->edt1->text(), filter);
    if (!opens.isEmpty()) {
      QTRY_VERIFY_WITH_TIMEOUT(form->findChild<QMenu*>(opens)->isVisible(), kPatienceMs);
      form->findChild<QMenu*>(opens)->close();
    }
  }

  void altAloneOrF10ReachesTheMenuBar_data() {
    QTest::addColumn<bool>("alt");
    QTest::newRow("Alt") << true;
    QTest::newRow("F10") << false;
  }
  void altAloneOrF10ReachesTheMenuBar() {
    QFETCH(bool, alt);
    auto form = ShownForm();
    QVERIFY(form);
    form->edt1->setFocus();
    if (alt) {
      // As a keyboard sends it: Alt down (the Alt modifier on), then up.
      QTest::keyPress(form->edt1, Qt::Key_Alt, Qt::AltModifier);
      QTest::keyRelease(form->edt1, Qt::Key_Alt, Qt::NoModifier);
    } else {
      QTest::keyClick(form->edt1, Qt::Key_F10);
    }
    QCOMPARE(form->mm1->activeAction(), form->File1->menuAction());
    QCOMPARE(form->edt1->text(), QStringLiteral("*.*"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  }

  void f5ReadsTheFolderAgain() {
    Folder folder;
    folder.Write("a.txt");
    auto form = ShownForm();
    QVERIFY(form);
    QVERIFY(form->tv1->SelectFolder(folder.Bytes()));
    QTRY_VERIFY_WITH_TIMEOUT(!form->lv1->model().Loading(), kPatienceMs);
    folder.Write("b.txt");
    form->lv1->setFocus();
    QTest::keyClick(form->lv1, Qt::Key_F5);
    // Read at once, not by the watch over the folder, which waits for quiet.
    QVERIFY(form->lv1->model().Loading());
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(*form->lv1), (QStringList{"a.txt", "b.txt"}), kPatienceMs);
  }

  void aFolderMadeOrRemovedMeanwhileShowsInBothViews() {
    Folder folder;
    folder.MakeFolder("inbox");
    folder.MakeFolder("inbox/old");
    auto form = FormOn(folder, -1);
    QVERIFY(form);
    QVERIFY(form->tv1->SelectFolder(folder.Bytes("inbox")));
    form->tv1->expand(form->tv1->currentIndex());
    QCOMPARE(TreeChildren(*form->tv1, folder.Bytes("inbox")), QStringList{"old"});
    QTRY_VERIFY_WITH_TIMEOUT(!form->lv1->model().Loading(), kPatienceMs);

    // Another program adds a folder: both views show it, unasked.
    folder.MakeFolder("inbox/new");
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(*form->lv1), (QStringList{"new", "old"}), kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(TreeChildren(*form->tv1, folder.Bytes("inbox")),
                              (QStringList{"new", "old"}), kPatienceMs);
    // And removes the shown folder: the tree drops it and shows its parent.
    std::filesystem::remove_all(folder.Bytes("inbox").toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(form->tv1->SelectedFolder().value_or(""), folder.Bytes(),
                              kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(form->lv1->Folder(), folder.Bytes(), kPatienceMs);
    QVERIFY(TreeChildren(*form->tv1, folder.Bytes()).isEmpty());
    QCOMPARE(form->stat1->Text(), "Selected Folder: " + folder.Path());
  }

  void aRunIsReadOnceAfterItEnds() {
    Folder folder;
    for (int i = 0; i < 300; ++i) folder.Write("f" + QByteArray::number(i) + ".txt");
    auto form = FormOn(folder, 1);  // by extension
    QVERIFY(form);
    QSignalSpy loaded(&form->lv1->model(), &FolderListModel::loaded);
    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    QTest::mouseClick(form->btn1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(*form->lv1), QStringList{"txt"}, kPatienceMs);
    // The run's 300 moves bring no refresh of their own after the one the
    // run asks for.
    QTest::qWait(600);
    QCOMPARE(loaded.size(), 1);
  }

  void theTopBarShowsItsTextsWhole() {
    auto form = ShownForm();
    QVERIFY(form);
    const QFontMetrics metrics = form->edt1->fontMetrics();
    QVERIFY(form->edt1->contentsRect().width() >=
            metrics.horizontalAdvance(QStringLiteral("*.jpg;*.png")));
    const QLineEdit& sortText = *form->cbb1->lineEdit();
    QAbstractItemView& list = *form->cbb1->view();
    form->cbb1->showPopup();
    QTRY_VERIFY_WITH_TIMEOUT(list.isVisible(), kPatienceMs);
    for (int item = 0; item < form->cbb1->count(); ++item) {
      const QString text = form->cbb1->itemText(item);
      QVERIFY2(sortText.contentsRect().width() >= metrics.horizontalAdvance(text) + 4,
               qPrintable(QStringLiteral("%1: %2 for %3")
                              .arg(text)
                              .arg(sortText.contentsRect().width())
                              .arg(metrics.horizontalAdvance(text))));
      const QModelIndex index = list.model()->index(item, 0);
      QVERIFY2(list.visualRect(index).width() >= list.sizeHintForIndex(index).width(),
               qPrintable(text));
    }
    form->cbb1->hidePopup();
    // The checkbox's caption and the age box do not overlap.
    QVERIFY(form->chk1->geometry().right() < form->edt2->geometry().left());
    QVERIFY(form->chk1->width() >= form->chk1->sizeHint().width());
  }

  void theDateColumnShowsAtTheStartSize() {
    Folder folder;
    folder.Write("a.txt");
    auto form = ShownForm();
    QVERIFY(form);
    QVERIFY(form->tv1->SelectFolder(folder.Bytes()));
    QTRY_VERIFY_WITH_TIMEOUT(!form->lv1->model().Loading(), kPatienceMs);
    const QHeaderView& header = *form->lv1->header();
    const QString date = form->lv1->model().index(0, FolderListModel::Modified).data().toString();
    const int shown =
        form->lv1->viewport()->width() - header.sectionViewportPosition(FolderListModel::Modified);
    QVERIFY2(shown >= form->lv1->fontMetrics().horizontalAdvance(date),
             qPrintable(QStringLiteral("%1: %2 shown of the %3 it needs; list %4 wide")
                            .arg(date)
                            .arg(shown)
                            .arg(form->lv1->fontMetrics().horizontalAdvance(date))
                            .arg(form->lv1->width())));
  }

  void theStatusBarKeepsToOneLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line feed") << "a\nb"
                               << "a\\nb";
    QTest::newRow("carriage return and tab") << "a\r\tb"
                                             << "a\\r\\tb";
    QTest::newRow("escape") << "a\x1b[0m"
                            << "a\\x1b[0m";
    QTest::newRow("line separator") << QString::fromUtf8("a\u2028b") << "a\\u2028b";
    QTest::newRow("letters beyond ASCII")
        << QString::fromUtf8("Résumé") << QString::fromUtf8("Résumé");
  }
  void theStatusBarKeepsToOneLine() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(OneLine(text), shown);
  }

  void aFolderNameWithALineFeedStaysOnTheStatusLine() {
    Folder folder;
    folder.MakeFolder("two\nlines");
    auto form = MakeForm();
    QVERIFY(form->tv1->SelectFolder(folder.Bytes("two\nlines")));
    QCOMPARE(form->stat1->Text(), "Selected Folder: " + folder.Path() + "/two\\nlines");
  }

  void theProcessEndsWhenTheWindowCloses_data() {
    QTest::addColumn<int>("closeAfterMs");
    // At once, while the folder is being listed; and later in its reading.
    QTest::newRow("at once") << 0;
    QTest::newRow("later") << 1500;
  }
  void theProcessEndsWhenTheWindowCloses() {
    QFETCH(int, closeAfterMs);
    // The start folder is large: the window closes while it is being read or
    // sorted, and the process ends with it. (How soon is a matter for the
    // bench; that the reading is told to stop and waited for is tested with
    // the folder list.)
    static Folder folder;
    static const bool written = [] {
      for (int i = 0; i < 60000; ++i) folder.Write("f" + QByteArray::number(i));
      return true;
    }();
    QVERIFY(written);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QARNG_CLOSE_AFTER_START"), QString::number(closeAfterMs));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QARNG_PROGRAM), {folder.Path()});
    QVERIFY(program.waitForStarted(kPatienceMs));
    QVERIFY(program.waitForReadyRead(kPatienceMs));
    QCOMPARE(program.readLine().trimmed(), QByteArrayLiteral("closing"));
    QVERIFY(program.waitForFinished(kPatienceMs));
    QCOMPARE(program.exitCode(), 0);
  }

  // ---- The start argument ----

  void theFirstArgumentIsTheFolderToOpenOn_data() {
    // "%1" stands for a temporary folder, "%R" for the path of its "sub"
    // relative to the current folder.
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("selected");  // empty: none
    QTest::addColumn<QStringList>("boxes");
    const QStringList missing = {QStringLiteral("Target folder doesn't exists")};
    const QByteArray quoted = "%1/Bob's \"best\" photos";
    using Arguments = QList<QByteArray>;
    QTest::newRow("none") << Arguments() << QByteArray() << QStringList();
    QTest::newRow("blanks and quotes") << Arguments{quoted} << quoted << QStringList();
    QTest::newRow("the root with its separator")
        << Arguments{"/"} << QByteArray("/") << QStringList();
    QTest::newRow("only the first counts")
        << Arguments{"%1/sub", quoted, "/"} << QByteArray("%1/sub") << QStringList();
    QTest::newRow("a separator at the end")
        << Arguments{"%1/sub/"} << QByteArray("%1/sub") << QStringList();
    QTest::newRow("dot parts") << Arguments{"%1/./sub/../sub"} << QByteArray("%1/sub")
                               << QStringList();
    QTest::newRow("relative to the current folder")
        << Arguments{"%R"} << QByteArray("%1/sub") << QStringList();
    QTest::newRow("name that is not UTF-8")
        << Arguments{"%1/caf\xE9"} << QByteArray("%1/caf\xE9") << QStringList();
    QTest::newRow("a link to a folder")
        << Arguments{"%1/to-sub"} << QByteArray("%1/to-sub") << QStringList();
    QTest::newRow("missing folder") << Arguments{"%1/gone"} << QByteArray() << missing;
    QTest::newRow("missing first, folder second")
        << Arguments{"%1/gone", "%1/sub"} << QByteArray() << missing;
    QTest::newRow("a file") << Arguments{"%1/a file.txt"} << QByteArray() << missing;
    QTest::newRow("a link that leads nowhere")
        << Arguments{"%1/dangling"} << QByteArray() << missing;
    QTest::newRow("empty") << Arguments{""} << QByteArray() << missing;
  }
  void theFirstArgumentIsTheFolderToOpenOn() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, selected);
    QFETCH(QStringList, boxes);
    Folder folder;
    folder.MakeFolder("sub");
    folder.MakeFolder("Bob's \"best\" photos");
    folder.MakeFolder("caf\xE9");
    folder.Write("a file.txt");
    folder.Link(folder.Bytes("sub"), "to-sub");
    folder.Link(folder.Bytes("gone"), "dangling");
    const QByteArray relative =
        QFile::encodeName(QDir::current().relativeFilePath(folder.Path() + "/sub"));
    for (QByteArray& argument : arguments) {
      argument.replace("%1", folder.Bytes()).replace("%R", relative);
    }
    selected.replace("%1", folder.Bytes());

    BoxRecorder shown;
    auto form = MakeForm(arguments);
    // The box comes while the window is made, so before it is shown.
    QCOMPARE(shown.Texts(), boxes);
    for (const BoxContent& box : shown.shown) QCOMPARE(box.title, QStringLiteral("Error"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
    QCOMPARE(form->tv1->SelectedFolder().value_or(""), selected);
    QCOMPARE(form->stat1->Text(),
             selected.isEmpty() ? QString() : "Selected Folder: " + ShownPath(selected));
    if (selected.isEmpty()) return;
    QTRY_COMPARE_WITH_TIMEOUT(form->lv1->Folder(), selected, kPatienceMs);
    // In sight in the tree, although chosen before the tree had its size.
    const FolderTree& tree = *form->tv1;
    const auto inSight = [&tree] {
      const QRect row = tree.visualRect(tree.currentIndex());
      return row.top() >= 0 && row.bottom() < tree.viewport()->height();
    };
    QTRY_VERIFY_WITH_TIMEOUT(inSight(), kPatienceMs);
  }

  void aChangeOfRegionalSettingsReloadsTheDateSettings() {
    auto form = MakeForm();
    const int loads = dateSettingsLoads_;
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(form.get(), &change);
    QCOMPARE(dateSettingsLoads_, loads + 1);
  }

  void aboutShowsTheProgramAndWhatItDoes() {
    auto form = MakeForm();
    BoxRecorder boxes;
    form->About1->trigger();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Information"));
    QVERIFY(boxes.shown[0].text.startsWith("Quarrin GUI " QARN_VERSION_SHORT
                                           "\n\rAuto sort and archive files into sub folders\n\r"));
  }

  void exitClosesTheWindow() {
    auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
    form->Exit1->trigger();
    QVERIFY(!form->isVisible());
  }
};

}  // namespace qarn::gui

QTEST_MAIN(qarn::gui::TForm1Test)
#include "frmMain_test.moc"
