// The window as only Qt can show it: its controls by object name, its keys,
// its layout, its folder views on real temporary folders, and that each
// control and menu entry reaches the core's handler. The rules behind the
// handlers are the core's, tested in gui/core through a fake view.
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
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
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
#include "window_texts.h"

namespace qarn::gui {

using testing::BoxRecorder;
using testing::DialogRecorder;
using testing::Folder;
using testing::kPatienceMs;

namespace {

// The program the context-menu entry starts, as the window is told.
const Text kProgram = "/opt/Quarrin 1.3/qarng";

// A child of the window by its object name, as a user's tools reach it.
template <typename T>
T* Find(const QObject& form, const char* name) {
  // findChild searches the whole object tree below the form and matches both name and type, so a
  // control with the right name but another class counts as not found.
  T* found = form.findChild<T*>(QString::fromLatin1(name));
  // A QVERIFY cannot be used in a function that returns a value, so a missing control ends the
  // test program here and callers need no null check.
  if (found == nullptr) qFatal("the window holds no %s of its kind", name);
  return found;
}

// The window's controls, found by their object names.
struct Ui {
  // The controls are looked up once and remain owned by the window, so a Ui must not be used after
  // its form is gone. A name or class that changes in CreateControls stops the tests here rather
  // than at a later use.
  explicit Ui(const TForm1& window)
      : form(&window),
        btn1(Find<QPushButton>(window, "btn1")),
        edt1(Find<QLineEdit>(window, "edt1")),
        cbb1(Find<QComboBox>(window, "cbb1")),
        chk1(Find<QCheckBox>(window, "chk1")),
        edt2(Find<QLineEdit>(window, "edt2")),
        tv1(Find<FolderTree>(window, "tv1")),
        lv1(Find<FolderList>(window, "lv1")),
        stat1(Find<StatusLine>(window, "stat1")),
        mm1(Find<QMenuBar>(window, "mm1")) {}

  // Looked up on each call rather than held, since a test uses just a few of the entries. A name
  // the window does not hold ends the program through Find.
  QAction* Action(const char* name) const { return Find<QAction>(*form, name); }
  QMenu* Menu(const char* name) const { return Find<QMenu>(*form, name); }

  const TForm1* form;
  QPushButton* btn1;
  QLineEdit* edt1;
  QComboBox* cbb1;
  QCheckBox* chk1;
  QLineEdit* edt2;
  FolderTree* tv1;
  FolderList* lv1;
  StatusLine* stat1;
  QMenuBar* mm1;
};

// Names come from column 0 in the model's own row order, so a comparison checks the sorting as
// well as the content. The list is read in the background: callers wait until Loading() is false
// or retry the comparison.
QStringList ListNames(const FolderList& list) {
  QStringList names;
  for (int row = 0; row < list.model().rowCount(); ++row) {
    names.append(list.model().index(row, 0).data().toString());
  }
  return names;
}

// Reports the rows the model holds at this moment and asks for no reading or expanding itself. A
// test that wants a branch's real content therefore expands the branch first or retries the
// comparison.
QStringList TreeChildren(const FolderTree& tree, const QByteArray& path) {
  const QModelIndex node = tree.model().IndexOfPath(path);
  QStringList names;
  for (int row = 0; row < tree.model().rowCount(node); ++row) {
    names.append(tree.model().index(row, 0, node).data().toString());
  }
  return names;
}

// Joins title and text as "Title: text", so one comparison covers both. With no box shown it gives
// an empty string, which the wiring table uses as its "before" value; boxes after the first are
// ignored.
QString FirstBox(const BoxRecorder& boxes) {
  return boxes.shown.isEmpty() ? QString() : boxes.shown[0].title + ": " + boxes.shown[0].text;
}

QString OnOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

// A window on a folder holding "sub", "a.txt" and "b.pdf", with no sort type
// chosen, its boxes and dialogs answered here.
struct Scene {
  // Members go in reverse order of declaration: the recorders first, then the looked-up controls,
  // then the window, and the folders last. Keep the folders above the form, so that the window
  // never outlives the Folder objects it looks at.
  Folder folder;
  Folder settings;  // where settings files go
  std::unique_ptr<TForm1> form;
  std::unique_ptr<Ui> ui;
  // Shared with the form's services, so a test can read `present` here after the window has added
  // or removed the entry, without touching the desktop's real context menu.
  std::shared_ptr<MemoryContextMenuStore> store = std::make_shared<MemoryContextMenuStore>();
  BoxRecorder boxes;
  DialogRecorder dialogs;
  // Points at the test object's counter, which runs on over the forms of all tests. The count
  // noted in loadsAtStart is subtracted from it, so that only loads after the form was built are
  // seen. Null until the test sets it.
  const int* dateSettingsLoads = nullptr;
  int loadsAtStart = 0;

  QString SettingsFile() const { return settings.Path() + "/s.ini"; }
};

// One control or menu entry: what the user does with it, and what shows
// that the core's handler ran, before the action and after it.
struct Wiring {
  // Also the name of the data row in the test's output.
  const char* what;
  std::function<bool(Scene&)> setup;  // false: the scene could not be set up
  std::function<void(Scene&)> act;
  // Called twice, once before the action and once after it, so it must give a meaningful answer
  // both times and must not use up anything the second call needs.
  std::function<QString(Scene&)> seen;
  QString before;  // "%F" stands for the folder
  QString after;
};

bool Nothing(Scene&) { return true; }

// Item 1 is "Sort by file name extension". Choosing it enables the Order button and "Execute
// order"; without it a click or trigger on them would do nothing, and rows that start a run would
// see no question.
bool ChooseByExtension(Scene& s) {
  s.ui->cbb1->setCurrentIndex(1);
  return true;
}

// The button and the menu entry start the same run, so both states go into one string: a handler
// that switched just one of them would fail the comparison.
QString RunState(Scene& s) {
  return "Order " + OnOff(s.ui->btn1->isEnabled()) + ", Execute order " +
         OnOff(s.ui->Action("Executeorder1")->isEnabled());
}

// The journal setting as Save Settings writes it.
QString SavedJournal(Scene& s) {
  // The answer is set anew on each call because the row evaluates this twice, before and after the
  // trigger. Both saves go to the same s.ini, and the second replaces what the first wrote.
  s.dialogs.answers = {s.SettingsFile()};
  s.ui->Action("SaveSettings1")->trigger();
  // Returns the first line that begins with "journal=", for example "journal=1" while the entry is
  // ticked. A file without such a line gives an empty string, which matches neither expected
  // value.
  for (const QByteArray& line : s.settings.Read("s.ini").split('\n')) {
    if (line.startsWith("journal=")) return QString::fromLatin1(line);
  }
  return {};
}

// The table is built once, on the first call, and both the data function and the test read it by
// row number. The folder is made anew for each row, so the texts keep "%F" and the test puts the
// real path in just before comparing.
const std::vector<Wiring>& Wirings() {
  // Compared character by character with the box's title and text as FirstBox joins them, so
  // spelling, spaces and the order of \n\r all count. "*.*" and "0" are the mask and age a new
  // window starts with, which the rows using this text leave alone.
  const QString question = QStringLiteral(
      "Confirm: Continue Moving files: *.* older then 0 days \n\r"
      "Sort by file name extension into subfolders in: %F ?");
  // Uses the same edition text that WithEdition puts into the services in frmMain.cpp, so the row
  // also shows that the window passes its edition on. A change of that text has to be made in both
  // places.
  const Text about = window::AboutText(AsciiText("Linux edition, made with Qt ") + qVersion());
  static const std::vector<Wiring> wirings = {
      {"btn1, clicked", ChooseByExtension,
       [](Scene& s) { QTest::mouseClick(s.ui->btn1, Qt::LeftButton); },
       [](Scene& s) { return FirstBox(s.boxes); }, "", question},
      {"Executeorder1, triggered", ChooseByExtension,
       [](Scene& s) { s.ui->Action("Executeorder1")->trigger(); },
       [](Scene& s) { return FirstBox(s.boxes); }, "", question},
      {"cbb1, an item chosen", Nothing, [](Scene& s) { s.ui->cbb1->setCurrentIndex(3); }, RunState,
       "Order off, Execute order off", "Order on, Execute order on"},
      {"cbb1, typed into",
       [](Scene& s) {
         // An item is chosen first, so that both entries start enabled. From the window's initial
         // state they would be off already, and the row would prove nothing.
         s.ui->cbb1->setCurrentIndex(2);
         return true;
       },
       [](Scene& s) {
         // Typing replaces the selected text. "by date" is not the text of any item, as each
         // begins with "Sort by" or "sort by", so the box no longer names a sort type and the run
         // is switched off.
         s.ui->cbb1->lineEdit()->selectAll();
         QTest::keyClicks(s.ui->cbb1->lineEdit(), QStringLiteral("by date"));
       },
       RunState, "Order on, Execute order on", "Order off, Execute order off"},
      {"chk1, clicked", Nothing,
       [](Scene& s) {
         // On the tick box itself, at the caption's left.
         QTest::mouseClick(s.ui->chk1, Qt::LeftButton, {}, QPoint(6, s.ui->chk1->height() / 2));
       },
       [](Scene& s) { return "age box " + OnOff(s.ui->edt2->isEnabled()); }, "age box off",
       "age box on"},
      {"edt1, typed into", Nothing,
       [](Scene& s) {
         // Without the selection the typed text would be added to the "*.*" already there instead
         // of replacing it.
         s.ui->edt1->selectAll();
         QTest::keyClicks(s.ui->edt1, QStringLiteral("*.pdf"));
       },
       [](Scene& s) {
         // The list reads the folder again for a new mask.
         (void)QTest::qWaitFor([&s] { return !s.ui->lv1->model().Loading(); }, kPatienceMs);
         // The mask applies to files and leaves folders in the list: "*.pdf" drops a.txt but keeps
         // "sub" beside b.pdf.
         return ListNames(*s.ui->lv1).join(", ");
       },
       "sub, a.txt, b.pdf", "sub, b.pdf"},
      {"edt2, emptied",
       [](Scene& s) {
         // The age box is disabled until the checkbox is ticked, and a disabled box would not take
         // the Backspace sent later.
         s.ui->chk1->setChecked(true);
         s.ui->edt2->setText(QStringLiteral("30"));
         return true;
       },
       [](Scene& s) {
         s.ui->edt2->selectAll();
         // Backspace on the selection empties the box. The "0" seen afterwards is what the core's
         // handler puts there; without that handler the box would read as empty.
         QTest::keyClick(s.ui->edt2, Qt::Key_Backspace);
       },
       [](Scene& s) { return s.ui->edt2->text(); }, "30", "0"},
      {"tv1, a folder selected", Nothing,
       [](Scene& s) { s.ui->tv1->SelectFolder(s.folder.Bytes("sub")); },
       [](Scene& s) { return s.ui->stat1->Text() + ", list on " + ShownPath(s.ui->lv1->Folder()); },
       "Selected Folder: %F, list on %F", "Selected Folder: %F/sub, list on %F/sub"},
      {"lv1, a folder opened", Nothing,
       [](Scene& s) {
         // Folders come before files in the list, so row 0 is the folder and not a.txt. The list
         // merely reports the opening through folderOpened; that the tree's selection moves to
         // "sub" shows that the core took it up.
         s.ui->lv1->setCurrentIndex(s.ui->lv1->model().index(0, 0));  // "sub"
         QTest::keyClick(s.ui->lv1, Qt::Key_Return);
       },
       [](Scene& s) { return ShownPath(s.ui->tv1->SelectedFolder().value_or("")); }, "%F",
       "%F/sub"},
      // No question comes first, as it does before a run.
      {"Previeworder1, triggered", Nothing,
       [](Scene& s) { s.ui->Action("Previeworder1")->trigger(); },
       [](Scene& s) { return FirstBox(s.boxes); }, "", "Warning: Select a sorting type first !"},
      {"Undolastorder1, triggered",
       [](Scene& s) {
         // An undo needs an order to take back, so the setup makes a real run by extension: a.txt
         // goes to txt/a.txt and b.pdf to pdf/b.pdf.
         ChooseByExtension(s);
         s.boxes.answers = {QMessageBox::Yes};
         QTest::mouseClick(s.ui->btn1, Qt::LeftButton);
         // Forgets the question asked before the run. Otherwise FirstBox would show that one, both
         // before the undo and after it.
         s.boxes.shown.clear();
         // If the run did not move the file there is nothing to undo, and the false stops the test
         // at its setup rather than at a puzzling comparison.
         return s.folder.Exists("txt/a.txt");
       },
       [](Scene& s) { s.ui->Action("Undolastorder1")->trigger(); },
       [](Scene& s) { return FirstBox(s.boxes).section(QStringLiteral(" made on "), 0, 0); }, "",
       "Confirm: Take back the order of %F"},
      {"Keepajournal1, triggered", ChooseByExtension,
       [](Scene& s) { s.ui->Action("Keepajournal1")->trigger(); }, SavedJournal, "journal=1",
       "journal=0"},
      {"SaveSettings1, triggered", ChooseByExtension,
       [](Scene& s) { s.ui->Action("SaveSettings1")->trigger(); },
       [](Scene& s) { return s.dialogs.shown.isEmpty() ? QString() : s.dialogs.shown[0].title; },
       "", "Save Settings"},
      {"LoadSettings1, triggered",
       [](Scene& s) {
         // Each value differs from what a new window shows, so every one of the four controls has
         // to change. sortingby counts from 0: 4 is the fifth item, "Sort by file year.month
         // modified".
         s.settings.WriteBytes("s.ini",
                               "[Settings]\nmask=*.pdf\nsortingby=4\nuseage=1\n"
                               "olderthan=30\n");
         s.dialogs.answers = {s.SettingsFile()};
         return true;
       },
       [](Scene& s) { s.ui->Action("LoadSettings1")->trigger(); },
       [](Scene& s) {
         // The four controls go into one string, so a single comparison shows which of them the
         // loaded file did not reach.
         return QStringList{s.ui->edt1->text(), s.ui->cbb1->currentText(),
                            s.ui->chk1->isChecked() ? "ticked" : "unticked", s.ui->edt2->text()}
             .join(", ");
       },
       "*.*, Select a sorting type, unticked, 0",
       "*.pdf, Sort by file year.month modified, ticked, 30"},
      {"Addtofoldercontextmenu1, triggered", Nothing,
       [](Scene& s) { s.ui->Action("Addtofoldercontextmenu1")->trigger(); },
       [](Scene& s) {
         // Two effects are read: the entry's caption, which turns from "Add to" into "Remove
         // from", and the store itself. Either one alone could change without the other.
         return s.ui->Action("Addtofoldercontextmenu1")->text() + ", " +
                (s.store->present ? "present" : "absent");
       },
       "Add to folder context menu, absent", "Remove from folder context menu, present"},
      {"About1, triggered", Nothing, [](Scene& s) { s.ui->Action("About1")->trigger(); },
       [](Scene& s) { return FirstBox(s.boxes); }, "",
       "Information: " + QString::fromUtf8(about.data(), static_cast<qsizetype>(about.size()))},
      {"Exit1, triggered",
       [](Scene& s) {
         // FormOn leaves the window hidden, so it has to be shown first: a window that was never
         // visible would read as "closed" before Exit is triggered.
         s.form->show();
         return QTest::qWaitForWindowExposed(s.form.get(), kPatienceMs);
       },
       [](Scene& s) { s.ui->Action("Exit1")->trigger(); },
       [](Scene& s) { return s.form->isVisible() ? QStringLiteral("shown") : "closed"; }, "shown",
       "closed"},
      {"a change of the regional settings", Nothing,
       [](Scene& s) {
         // sendEvent delivers at once and leaves ownership with the caller, so the event can live
         // on the stack. It arrives in changeEvent, which tells the core, and the core loads the
         // date settings again, once.
         QEvent change(QEvent::LocaleChange);
         QCoreApplication::sendEvent(s.form.get(), &change);
       },
       [](Scene& s) { return QString::number(*s.dateSettingsLoads - s.loadsAtStart) + " loads"; },
       "0 loads", "1 loads"},
  };
  return wirings;
}

}  // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name and
// "_data". One object serves the whole program, so members keep their values from test to test,
// while init runs again before each row.
class TForm1Test : public QObject {
  Q_OBJECT

 private:
  // Raised by the loader that MakeForm gives to each form and never set back to 0, so a test must
  // compare it with a count it noted itself.
  int dateSettingsLoads_ = 0;

  // A form of `program` started with `arguments`, its context-menu entry in
  // `store` (a new empty one when none is given, never the user's own).
  std::unique_ptr<TForm1> MakeForm(const QList<QByteArray>& arguments = {},
                                   const std::shared_ptr<ContextMenuStore>& store = nullptr,
                                   const Text& program = kProgram) {
    // The file system and the clock are the real ones; the date settings are fixed defaults, so
    // that the desktop's region does not change results, and each request for them is counted.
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
      // toStdString copies the bytes as they are, without decoding them. A folder name that is not
      // valid UTF-8 thus reaches the core unchanged.
      services.arguments.push_back(argument.toStdString());
    }
    return std::make_unique<TForm1>(services);
  }

  // A form on the screen, active, as a user has it.
  std::unique_ptr<TForm1> ShownForm() {
    auto form = MakeForm();
    form->show();
    form->activateWindow();
    // Shortcuts and keyboard focus need an active window, and the window system grants activation
    // some time after the request. A null result means it never came in time, so callers check the
    // pointer before using it.
    if (!QTest::qWaitForWindowActive(form.get(), kPatienceMs)) return nullptr;
    return form;
  }

  // A form showing `folder` in both views, with a sort type chosen.
  std::unique_ptr<TForm1> FormOn(const Folder& folder, int sortItem,
                                 const std::shared_ptr<ContextMenuStore>& store = nullptr) {
    // The form is not shown. A test that needs it on the screen, for repaints, visibility or
    // closing, calls show() itself.
    auto form = MakeForm({}, store);
    const Ui ui(*form);
    if (!ui.tv1->SelectFolder(folder.Bytes())) return nullptr;
    // A negative item leaves the sort box untouched, for tests that start with no sort type
    // chosen.
    if (sortItem >= 0) ui.cbb1->setCurrentIndex(sortItem);
    // Selecting the folder starts its reading in the background. Waiting for the end here lets
    // callers compare the list's rows directly and keeps this first reading out of anything they
    // count later. Null when the folder is not found or the reading takes too long.
    if (!QTest::qWaitFor([&] { return !ui.lv1->model().Loading(); }, kPatienceMs)) return nullptr;
    return form;
  }

 private slots:
  void initTestCase() { PrepareApplication(*qApp); }

  // Each test starts without journals: a run's journal names its folder by
  // identity, and a temporary folder of a later test may get the number of
  // one removed before it.
  void init() {
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    // A failure in init keeps the test itself from running, so neither the removal below nor a run
    // happens without the variable. With an empty value the path below would be "quarrin" in the
    // current folder.
    QVERIFY2(!state.isEmpty(), "the tests' runs would write into the user's journals");
    std::error_code ignored;
    // This overload reports errors through `ignored` instead of throwing, and a folder that does
    // not exist is no error: the first test finds none.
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
    // A combo box has no "text" property; what its edit field shows is "currentText". Reading
    // through the property system lets one test serve buttons, boxes and labels alike.
    const char* property = qobject_cast<QComboBox*>(control) ? "currentText" : "text";
    QCOMPARE(control->property(property).toString(), text);
    QCOMPARE(control->toolTip(), hint);
  }

  void everyControlIsFoundByItsNameAndKind_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    // Class names stand as the meta-object gives them, so the program's own classes carry their
    // namespace and Qt's have none. The separators N1 and N2 are plain actions.
    const std::vector<std::pair<const char*, const char*>> controls = {
        {"Form1", "qarn::gui::TForm1"},
        {"pnl1", "QWidget"},
        {"stat1", "qarn::gui::StatusLine"},
        {"pnl2", "QWidget"},
        {"spl1", "QSplitter"},
        {"pnl3", "QWidget"},
        {"btn1", "QPushButton"},
        {"edt1", "QLineEdit"},
        {"cbb1", "QComboBox"},
        {"lbl1", "QLabel"},
        {"lbl2", "QLabel"},
        {"tv1", "qarn::gui::FolderTree"},
        {"lv1", "qarn::gui::FolderList"},
        {"chk1", "QCheckBox"},
        {"edt2", "QLineEdit"},
        {"mm1", "QMenuBar"},
        {"File1", "QMenu"},
        {"Exit1", "QAction"},
        {"Add1", "QMenu"},
        {"About1", "QAction"},
        {"Addtofoldercontextmenu1", "QAction"},
        {"SaveSettings1", "QAction"},
        {"LoadSettings1", "QAction"},
        {"N1", "QAction"},
        {"Executeorder1", "QAction"},
        {"N2", "QAction"},
        {"Previeworder1", "QAction"},
        {"Undolastorder1", "QAction"},
        {"Keepajournal1", "QAction"},
        {"dlgSave1", "qarn::gui::FileDialog"},
        {"dlgOpen1", "qarn::gui::FileDialog"}};
    for (const auto& [name, kind] : controls) QTest::newRow(name) << name << kind;
  }
  void everyControlIsFoundByItsNameAndKind() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    auto form = MakeForm();
    QList<QObject*> named = form->findChildren<QObject*>(name);
    // findChildren looks below the form and leaves out the form itself, so the row "Form1" needs
    // it added by hand.
    if (form->objectName() == name) named.append(form.get());
    // Exactly one: a name given twice would make a lookup by name pick either object, so a
    // duplicate fails here as a missing name does.
    QCOMPARE(named.size(), 1);
    // Compares the exact class, where findChild would also accept a derived one. A class without
    // Q_OBJECT would report its base's name instead.
    QCOMPARE(QString::fromLatin1(named[0]->metaObject()->className()), kind);
  }

  // Each control and menu entry, used as a user uses it, reaches the core's
  // handler: what that handler shows is seen after the action and not before.
  void eachControlReachesItsHandler_data() {
    QTest::addColumn<int>("row");
    // The data column carries the row number alone: a Wiring holds functions and would have to be
    // made known to Qt's type system before it could be a column.
    for (std::size_t row = 0; row < Wirings().size(); ++row) {
      QTest::newRow(Wirings()[row].what) << static_cast<int>(row);
    }
  }
  void eachControlReachesItsHandler() {
    QFETCH(int, row);
    const Wiring& wiring = Wirings()[static_cast<std::size_t>(row)];
    Scene s;
    s.folder.MakeFolder("sub");
    s.folder.Write("a.txt");
    s.folder.Write("b.pdf");
    // -1 leaves no sort type chosen, the state most rows start from; a row that needs one chooses
    // it in its setup.
    s.form = FormOn(s.folder, -1, s.store);
    QVERIFY(s.form);
    s.ui = std::make_unique<Ui>(*s.form);
    s.dateSettingsLoads = &dateSettingsLoads_;
    // Noted after the form is built, because building it may load the settings too. The last row
    // can then expect "0 loads" before its event.
    s.loadsAtStart = dateSettingsLoads_;
    QVERIFY(wiring.setup(s));
    // Takes the text by value because replace changes it in place, while the table's strings are
    // shared by all rows and must keep their "%F".
    const auto expected = [&s](QString text) { return text.replace("%F", s.folder.Path()); };

    QCOMPARE(wiring.seen(s), expected(wiring.before));
    wiring.act(s);
    QCOMPARE(wiring.seen(s), expected(wiring.after));
  }

  void typingKeepsToEachBoxLimitAndTheAgeTakesDigitsOnly_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The mask box holds six typed characters: of "abcdefgh" the last two are refused.
    QTest::newRow("mask") << "edt1"
                          << "abcdefgh"
                          << "abcdef";
    // The letter is refused by the validator and takes no place; 1, 2, 3 and 4 then fill the box
    // and the 5 is dropped. The validator allows any number of digits, so the limit of four is a
    // separate one.
    QTest::newRow("age") << "edt2"
                         << "12a345"
                         << "1234";
  }
  void typingKeepsToEachBoxLimitAndTheAgeTakesDigitsOnly() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto form = MakeForm();
    const Ui ui(*form);
    ui.chk1->setChecked(true);  // the age box takes input
    auto* edit = form->findChild<QLineEdit*>(box);
    QVERIFY(edit != nullptr);
    // The starting text would count towards the limit: with "*.*" left in the mask box there would
    // be room for just three more characters.
    edit->selectAll();
    // Real key presses are needed here, since QLineEdit::setText does not check its text against
    // the validator.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
  }

  void menuEntriesStandWhereTheyBelong_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Executeorder1") << "Executeorder1"
                                   << "Execute order" << false;
    QTest::newRow("Previeworder1") << "Previeworder1"
                                   << "Preview order..." << true;
    // CreateMenu starts this entry disabled, and a new window with no folder chosen leaves it so.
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
    // The window's keys, such as F10, F5 and Esc, are QShortcut objects made in CreateKeys. A key
    // on a menu entry as well could clash with them: Qt activates neither of two shortcuts that
    // share a key.
    QVERIFY(action->shortcut().isEmpty());
  }

  void menusHoldTheirEntriesInOrder() {
    auto form = MakeForm();
    const Ui ui(*form);
    QStringList file;
    // Separators are actions too and have names of their own, so the list also fixes where the
    // groups divide.
    for (QAction* action : ui.Menu("File1")->actions()) file.append(action->objectName());
    QCOMPARE(file, (QStringList{"Executeorder1", "Previeworder1", "Undolastorder1", "Keepajournal1",
                                "N2", "SaveSettings1", "LoadSettings1", "N1", "Exit1"}));
    QVERIFY(ui.Action("Keepajournal1")->isCheckable() && ui.Action("Keepajournal1")->isChecked());
    QVERIFY(ui.Action("N1")->isSeparator() && ui.Action("N2")->isSeparator());
    QStringList bar;
    for (QAction* action : ui.mm1->actions()) bar.append(action->text());
    QCOMPARE(bar, (QStringList{"File", "Context", "About..."}));
    QCOMPARE(ui.Menu("Add1")->actions(), QList<QAction*>{ui.Action("Addtofoldercontextmenu1")});
    // "About..." sits in the menu bar as a plain action that acts when clicked, unlike the two
    // entries before it, which open menus.
    QVERIFY(ui.Action("About1")->menu() == nullptr);
  }

  void startsIdleWithNothingChosen() {
    auto form = MakeForm();
    const Ui ui(*form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Quarrin GUI  " QARN_VERSION_SHORT));
    QVERIFY(!ui.btn1->isEnabled());
    QVERIFY(!ui.Action("Executeorder1")->isEnabled());
    QVERIFY(!ui.chk1->isChecked());
    QVERIFY(!ui.edt2->isEnabled());
    QCOMPARE(ui.stat1->Text(), QString());
    // The tree has no selection although the list shows "/": the constructor points the list there
    // directly, without going through the tree or telling the core of a chosen folder.
    QVERIFY(!ui.tv1->SelectedFolder());
    QCOMPARE(ui.lv1->Folder(), QByteArray("/"));
    // A button that takes no focus leaves the typing position in its box when clicked, and Tab
    // passes it by.
    QCOMPARE(ui.btn1->focusPolicy(), Qt::NoFocus);
    QStringList items;
    for (int i = 0; i < ui.cbb1->count(); ++i) items.append(ui.cbb1->itemText(i));
    // The order matters beyond the display: these tests choose items by position, such as 1 for
    // the extension and 9 for the year taken, and a settings file names them by the same numbers,
    // counted from 0.
    QCOMPARE(items, (QStringList{"Sort by file date modified", "Sort by file name extension",
                                 "Sort by file name first character", "Sort by file year modified",
                                 "Sort by file year.month modified", "Sort by file date created",
                                 "Sort by file year created", "sort by file year.month created",
                                 "Sort by file date taken", "Sort by file year taken",
                                 "Sort by file year.month taken"}));
  }

  void tabGoesFromTheMaskBoxToTheFolderList() {
    auto form = MakeForm();
    const Ui ui(*form);
    const QList<QWidget*> wanted = {ui.edt1, ui.cbb1, ui.chk1, ui.edt2, ui.tv1, ui.lv1};
    QList<QWidget*> order;
    QWidget* widget = ui.edt1;
    // Qt's focus chain is a ring that also runs through labels, panes and the inner parts of
    // controls. The walk keeps just the six wanted widgets, in the order it meets them, and ends
    // on coming round to the mask box again.
    do {
      if (wanted.contains(widget) && !order.contains(widget)) order.append(widget);
      widget = widget->nextInFocusChain();
    } while (widget != ui.edt1);
    QCOMPARE(order, wanted);
  }

  // ---- The run, the preview and the settings dialogs, on real folders ----

  void answeringYesOrdersTheFolderAndRefreshesBothViews() {
    Folder folder;
    folder.Write("a.txt");
    folder.Write("b.TXT");
    folder.Write("README");
    folder.MakeFolder("old");
    auto form = FormOn(folder, 1);
    QVERIFY(form);
    const Ui ui(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
    // The branch has to be open, so that the checks after the run can tell whether the refresh
    // kept it open and added the new folders.
    ui.tv1->expand(ui.tv1->model().IndexOfPath(folder.Bytes()));
    QTRY_COMPARE_WITH_TIMEOUT(TreeChildren(*ui.tv1, folder.Bytes()), QStringList{"old"},
                              kPatienceMs);

    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    // The run takes place inside this click: it returns when the order has ended, so the files and
    // the status text can be checked straight away.
    QTest::mouseClick(ui.btn1, Qt::LeftButton);

    QCOMPARE(boxes.Texts().size(), 1);
    // A test file holds its own name as content, so reading it back proves that the right file
    // arrived and was not damaged or swapped.
    QCOMPARE(folder.Read("txt/a.txt"), QByteArray("a.txt"));
    // The subfolder keeps the letter case of the extension: b.TXT goes to "TXT" and a.txt to
    // "txt", two separate folders on this file system. README has no dot and goes to "noExt".
    QCOMPARE(folder.Read("TXT/b.TXT"), QByteArray("b.TXT"));
    QCOMPARE(folder.Read("noExt/README"), QByteArray("README"));
    QCOMPARE(ui.stat1->Text(), QStringLiteral("Finished ! 3 moved"));
    // Compared without waiting, as the tree is refreshed by the time the click returns; the list
    // reads in the background and is retried below. Names sort without regard to case: noExt, old,
    // TXT, txt.
    QCOMPARE(TreeChildren(*ui.tv1, folder.Bytes()), (QStringList{"noExt", "old", "TXT", "txt"}));
    QVERIFY(ui.tv1->isExpanded(ui.tv1->model().IndexOfPath(folder.Bytes())));
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(*ui.lv1), (QStringList{"noExt", "old", "TXT", "txt"}),
                              kPatienceMs);
    // Checked again once the list has been read, because that later refresh must not replace the
    // run's result in the status bar.
    QCOMPARE(ui.stat1->Text(), QStringLiteral("Finished ! 3 moved"));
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
    const Ui ui(*form);
    // Guards the bare number 9 above: if the items were reordered, this fails with a clear message
    // before any file moves.
    QCOMPARE(ui.cbb1->currentText(), QStringLiteral("Sort by file year taken"));
    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    QTest::mouseClick(ui.btn1, Qt::LeftButton);
    QCOMPARE(boxes.Texts().size(), 1);
    QVERIFY(folder.Exists("2019/old.jpg"));
    QCOMPARE(ui.stat1->Text(), QStringLiteral("Finished ! 1 moved"));
  }

  void whileARunLastsTheWindowTakesNoInputButCancelAndShowsProgress() {
    Folder folder;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) folder.Write(name);
    auto form = FormOn(folder, 1);
    QVERIFY(form);
    const Ui ui(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));

    // Each value starts as the opposite of what is expected, so the checks also fail if the
    // timer's function never runs during the run.
    bool maskEnabled = true;
    bool menuEnabled = true;
    bool orderEnabled = false;
    QString caption;
    bool closed = true;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    bool indicatorShown = false;
    // The click below does not return before the run has ended, so the look at the window is
    // queued beforehand. It gets its turn when the run lets events through, which it does at every
    // line because the repaint interval is 0.
    QTimer::singleShot(0, form.get(), [&] {
      maskEnabled = ui.edt1->isEnabled();
      menuEnabled = ui.mm1->isEnabled();
      orderEnabled = ui.btn1->isEnabled();
      caption = ui.btn1->text();
      cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                              : Qt::ArrowCursor;
      indicatorShown = ui.stat1->Indicator().isVisible();
      QTest::mouseClick(ui.btn1, Qt::LeftButton);  // Cancel
      // closeEvent refuses while the run lasts, so close() returns false. The request is
      // remembered: the window is gone by the end of the test.
      closed = form->close();  // not yet: once the run has stopped
    });
    BoxRecorder boxes;
    // One Yes is more than needed. The second is there in case the click during the run asked
    // again, which the count of boxes below would then show.
    boxes.answers = {QMessageBox::Yes, QMessageBox::Yes};
    QTest::mouseClick(ui.btn1, Qt::LeftButton);

    QVERIFY(!maskEnabled);
    QVERIFY(!menuEnabled);
    QVERIFY(orderEnabled);
    QCOMPARE(caption, QStringLiteral("Cancel"));
    QCOMPARE(cursor, Qt::BusyCursor);
    QVERIFY(indicatorShown);
    QVERIFY(!closed);
    QCOMPARE(boxes.shown.size(), 1);  // the click during the run asked no question
    QVERIFY2(ui.stat1->Text().startsWith(QStringLiteral("Cancelled: ")),
             qPrintable(ui.stat1->Text()));
    QVERIFY(ui.stat1->Indicator().isHidden());
    QCOMPARE(ui.btn1->text(), QStringLiteral("Order >>"));
    QVERIFY(ui.edt1->isEnabled());
    QVERIFY(!form->isVisible());  // closed once the run had stopped
  }

  void thePreviewDialogListsEachFileWithItsCountsAndMovesNothing() {
    Folder folder;
    folder.Write("a.txt");
    folder.Write("b.pdf");
    // A name ending in a dot has an empty extension, so its target is the folder it is already in.
    // It is counted as in place, unlike a name with no dot at all, which would go to "noExt".
    folder.Write("notes.");
    auto form = FormOn(folder, 1);
    QVERIFY(form);
    const Ui ui(*form);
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
      // The active modal widget may be null or some other window; the cast gives null for both,
      // and the timer tries again 20 ms later.
      auto* dialog = dynamic_cast<PreviewDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      // Stopped before anything is read, so that a further tick cannot add the same rows to `seen`
      // twice.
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
      // Closes the dialog, which lets the trigger below return. Without it the test would wait for
      // ever inside the modal dialog.
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start();
    ui.Action("Previeworder1")->trigger();

    QCOMPARE(boxes.Texts(), QStringList());  // no question before a preview
    QCOMPARE(title, "Preview of the order of " + folder.Path());
    QCOMPARE(counts, QStringLiteral("2 files would move, 0 would not move, 1 is already in place"));
    QCOMPARE(rows, 3);
    // The order of the rows is not part of this test. Sorted, the three headings come first, as
    // capitals sort before small letters, and the files follow. The cells within a row keep their
    // order: name, subfolder, outcome.
    seen.sort();
    QCOMPARE(seen, (QStringList{"Name", "Outcome", "Subfolder", "a.txt|txt|would move",
                                "b.pdf|pdf|would move", "notes.||already in place"}));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(folder.Read("a.txt"), QByteArray("a.txt"));
    QVERIFY(!folder.Exists("txt") && !folder.Exists("pdf"));
  }

  void eachDialogProposesTheFileLastChosenInIt() {
    Folder folder;
    Folder settings;
    auto form = FormOn(folder, 0);
    QVERIFY(form);
    const Ui ui(*form);
    const QString saved = settings.Path() + "/saved.ini";
    const QString loaded = settings.Path() + "/loaded.ini";
    DialogRecorder dialogs;
    // Used up in the order the dialogs open: save, save cancelled, load, load cancelled. An empty
    // answer stands for Cancel.
    dialogs.answers = {saved, std::nullopt, loaded, std::nullopt};
    BoxRecorder boxes;
    ui.Action("SaveSettings1")->trigger();
    ui.Action("SaveSettings1")->trigger();  // cancelled
    // A file of settings to load, other than the one saved.
    QVERIFY(QFile::copy(saved, loaded));
    ui.Action("LoadSettings1")->trigger();
    ui.Action("LoadSettings1")->trigger();  // cancelled
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(dialogs.shown.size(), 4);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("Save Settings"));
    QCOMPARE(dialogs.shown[0].filter, QStringLiteral("Ini Files (*.ini)"));
    QCOMPARE(dialogs.shown[2].title, QStringLiteral("Open settings"));
    QCOMPARE(dialogs.shown[2].filter, QStringLiteral("Ini files (*.ini)"));
    const QStringList proposed = {dialogs.shown[0].fileName, dialogs.shown[1].fileName,
                                  dialogs.shown[2].fileName, dialogs.shown[3].fileName};
    // Each dialog remembers its own last file. The first opening of either proposes
    // "Settings.ini", even though the save dialog has been given another name by the time the load
    // dialog opens; the second opening proposes the full path chosen before.
    QCOMPARE(proposed, (QStringList{"Settings.ini", saved, "Settings.ini", loaded}));
    for (const FileDialog::Settings& shown : dialogs.shown) {
      QCOMPARE(shown.defaultSuffix, QStringLiteral("ini"));
    }
  }

  // ---- Keys, sizes and texts on a Linux desktop ----

  void altChordsNeverTypeIntoABox_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("opens");  // the menu the chord opens, if any
    QTest::newRow("mask, Alt+F") << "edt1" << int(Qt::Key_F) << "File1";
    QTest::newRow("mask, Alt+C") << "edt1" << int(Qt::Key_C) << "Add1";
    // A chord that opens no menu must still type nothing: the guard on the boxes swallows it, not
    // a shortcut.
    QTest::newRow("mask, Alt+X") << "edt1" << int(Qt::Key_X) << "";
    QTest::newRow("sort type, Alt+F") << "cbb1" << int(Qt::Key_F) << "File1";
    QTest::newRow("sort type, Alt+S") << "cbb1" << int(Qt::Key_S) << "";
    // A digit, which the age box's validator would accept, so that what keeps it out can only be
    // the Alt key.
    QTest::newRow("age, Alt+5") << "edt2" << int(Qt::Key_5) << "";
  }
  void altChordsNeverTypeIntoABox() {
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(QString, opens);
    auto form = ShownForm();
    QVERIFY(form);
    const Ui ui(*form);
    ui.chk1->setChecked(true);  // the age box takes input
    auto* widget = form->findChild<QWidget*>(box);
    widget->setFocus();
    const char* property = box == "cbb1" ? "currentText" : "text";
    const QString before = widget->property(property).toString();
    // The mask is watched in the rows for the other boxes too, since a stray character there would
    // change which files a run takes.
    const QString filter = ui.edt1->text();

    QTest::keyClick(widget, static_cast<Qt::Key>(key), Qt::AltModifier);
    QCOMPARE(widget->property(property).toString(), before);
    QCOMPARE(ui.edt1->text(), filter);
    if (!opens.isEmpty()) {
      QTRY_VERIFY_WITH_TIMEOUT(form->findChild<QMenu*>(opens)->isVisible(), kPatienceMs);
      // An open menu holds the keyboard and mouse, so it is closed before the form goes.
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
    const Ui ui(*form);
    ui.edt1->setFocus();
    if (alt) {
      // As a keyboard sends it: Alt down (the Alt modifier on), then up.
      QTest::keyPress(ui.edt1, Qt::Key_Alt, Qt::AltModifier);
      QTest::keyRelease(ui.edt1, Qt::Key_Alt, Qt::NoModifier);
    } else {
      QTest::keyClick(ui.edt1, Qt::Key_F10);
    }
    // Both ways must end on the same entry, "File", and the mask must be left as it was.
    QCOMPARE(ui.mm1->activeAction(), ui.Menu("File1")->menuAction());
    QCOMPARE(ui.edt1->text(), QStringLiteral("*.*"));
    // Sent to whatever holds the focus now, which may no longer be the mask box, to leave the menu
    // bar before the form is destroyed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  }

  void f5ReadsTheFolderAgain() {
    Folder folder;
    folder.Write("a.txt");
    auto form = ShownForm();
    QVERIFY(form);
    const Ui ui(*form);
    QVERIFY(ui.tv1->SelectFolder(folder.Bytes()));
    QTRY_VERIFY_WITH_TIMEOUT(!ui.lv1->model().Loading(), kPatienceMs);
    folder.Write("b.txt");
    // The focus is on the list, not the tree, to show that F5 works for the whole window and not
    // for one control.
    ui.lv1->setFocus();
    QTest::keyClick(ui.lv1, Qt::Key_F5);
    // Read at once, not by the watch over the folder, which waits for quiet.
    QVERIFY(ui.lv1->model().Loading());
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(*ui.lv1), (QStringList{"a.txt", "b.txt"}), kPatienceMs);
  }

  void aFolderMadeOrRemovedMeanwhileShowsInBothViews() {
    Folder folder;
    folder.MakeFolder("inbox");
    folder.MakeFolder("inbox/old");
    auto form = FormOn(folder, -1);
    QVERIFY(form);
    const Ui ui(*form);
    QVERIFY(ui.tv1->SelectFolder(folder.Bytes("inbox")));
    ui.tv1->expand(ui.tv1->currentIndex());
    QCOMPARE(TreeChildren(*ui.tv1, folder.Bytes("inbox")), QStringList{"old"});
    QTRY_VERIFY_WITH_TIMEOUT(!ui.lv1->model().Loading(), kPatienceMs);

    // Another program adds a folder: both views show it, unasked.
    folder.MakeFolder("inbox/new");
    // The list watches its folder and reads it again after a change. Its folderChanged signal then
    // makes the tree read the same branch, which the next check waits for.
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(*ui.lv1), (QStringList{"new", "old"}), kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(TreeChildren(*ui.tv1, folder.Bytes("inbox")),
                              (QStringList{"new", "old"}), kPatienceMs);
    // And removes the shown folder: the tree drops it and selects nothing in
    // its place, so that no run can go to a folder the user did not choose.
    std::filesystem::remove_all(folder.Bytes("inbox").toStdString());
    QTRY_VERIFY_WITH_TIMEOUT(TreeChildren(*ui.tv1, folder.Bytes()).isEmpty(), kPatienceMs);
    // The tree reports the lost selection through selectionGone, and the core answers with this
    // text.
    QTRY_COMPARE_WITH_TIMEOUT(ui.stat1->Text(),
                              QStringLiteral("The folder chosen is gone: choose another"),
                              kPatienceMs);
    QVERIFY(!ui.tv1->SelectedFolder().has_value());
  }

  void aRunIsReadOnceAfterItEnds() {
    Folder folder;
    for (int i = 0; i < 300; ++i) folder.Write("f" + QByteArray::number(i) + ".txt");
    auto form = FormOn(folder, 1);  // by extension
    QVERIFY(form);
    const Ui ui(*form);
    // Set up after FormOn has waited for the first reading, so it counts just the readings that
    // the run causes.
    QSignalSpy loaded(&ui.lv1->model(), &FolderListModel::loaded);
    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    QTest::mouseClick(ui.btn1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ListNames(*ui.lv1), QStringList{"txt"}, kPatienceMs);
    // The run's 300 moves bring no refresh of their own after the one the
    // run asks for.
    QTest::qWait(600);
    // One reading for 300 moves. Two would mean that the watch over the folder had answered the
    // run's own changes as well.
    QCOMPARE(loaded.size(), 1);
  }

  void theTopBarShowsItsTextsWhole() {
    auto form = ShownForm();
    QVERIFY(form);
    const Ui ui(*form);
    const QFontMetrics metrics = ui.edt1->fontMetrics();
    QVERIFY(ui.edt1->contentsRect().width() >=
            metrics.horizontalAdvance(QStringLiteral("*.jpg;*.png")));
    const QLineEdit& sortText = *ui.cbb1->lineEdit();
    QAbstractItemView& list = *ui.cbb1->view();
    // The list has its final size and row rectangles only while it is open, so they are measured
    // with the popup shown.
    ui.cbb1->showPopup();
    QTRY_VERIFY_WITH_TIMEOUT(list.isVisible(), kPatienceMs);
    for (int item = 0; item < ui.cbb1->count(); ++item) {
      const QString text = ui.cbb1->itemText(item);
      QVERIFY2(sortText.contentsRect().width() >= metrics.horizontalAdvance(text) + 4,
               qPrintable(QStringLiteral("%1: %2 for %3")
                              .arg(text)
                              .arg(sortText.contentsRect().width())
                              .arg(metrics.horizontalAdvance(text))));
      const QModelIndex index = list.model()->index(item, 0);
      // The row's visible rectangle must be at least as wide as the item asks for; a narrower one
      // would cut the text off in the open list.
      QVERIFY2(list.visualRect(index).width() >= list.sizeHintForIndex(index).width(),
               qPrintable(text));
    }
    ui.cbb1->hidePopup();
    // The checkbox's caption and the age box do not overlap.
    QVERIFY(ui.chk1->geometry().right() < ui.edt2->geometry().left());
    QVERIFY(ui.chk1->width() >= ui.chk1->sizeHint().width());
  }

  void theDateColumnShowsAtTheStartSize() {
    Folder folder;
    folder.Write("a.txt");
    auto form = ShownForm();
    QVERIFY(form);
    const Ui ui(*form);
    QVERIFY(ui.tv1->SelectFolder(folder.Bytes()));
    QTRY_VERIFY_WITH_TIMEOUT(!ui.lv1->model().Loading(), kPatienceMs);
    const QHeaderView& header = *ui.lv1->header();
    const QString date = ui.lv1->model().index(0, FolderListModel::Modified).data().toString();
    // The width left for the date column: from its left edge to the right edge of the visible
    // area. It becomes negative when the column starts outside the view, and then the check fails
    // too.
    const int shown =
        ui.lv1->viewport()->width() - header.sectionViewportPosition(FolderListModel::Modified);
    QVERIFY2(shown >= ui.lv1->fontMetrics().horizontalAdvance(date),
             qPrintable(QStringLiteral("%1: %2 shown of the %3 it needs; list %4 wide")
                            .arg(date)
                            .arg(shown)
                            .arg(ui.lv1->fontMetrics().horizontalAdvance(date))
                            .arg(ui.lv1->width())));
  }

  void theStatusBarKeepsToOneLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line feed") << "a\nb"
                               << "a\\nb";
    QTest::newRow("carriage return and tab") << "a\r\tb"
                                             << "a\\r\\tb";
    // A control character with no short escape is written as \x and two hexadecimal digits; the
    // "[0m" after it is plain text and stays.
    QTest::newRow("escape") << "a\x1b[0m"
                            << "a\\x1b[0m";
    // U+2028 breaks a line although it is no ASCII control character, so it is escaped as well,
    // with four digits. Accented letters, in the next row, pass unchanged.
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
    const Ui ui(*form);
    // A Linux file name may hold any byte but "/" and zero, so such a folder is real. The tree
    // finds it by its true bytes, and just the text shown is escaped.
    QVERIFY(ui.tv1->SelectFolder(folder.Bytes("two\nlines")));
    QCOMPARE(ui.stat1->Text(), "Selected Folder: " + folder.Path() + "/two\\nlines");
  }

  void theProcessEndsWhenTheWindowCloses_data() {
    QTest::addColumn<int>("closeAfterMs");
    // At once, while the folder is being listed; and later in its reading.
    QTest::newRow("at once") << 0;
    // Long enough after the start to close in a later stage of the reading than the first row
    // does.
    QTest::newRow("later") << 1500;
  }
  void theProcessEndsWhenTheWindowCloses() {
    QFETCH(int, closeAfterMs);
    // The start folder is large: the window closes while it is being read or
    // sorted, and the process ends with it. (How soon is a matter for the
    // bench; that the reading is told to stop and waited for is tested with
    // the folder list.)
    static Folder folder;
    // Both rows share one folder: a static's initializer runs once, so the 60000 files are not
    // written again for the second row.
    static const bool written = [] {
      for (int i = 0; i < 60000; ++i) folder.Write("f" + QByteArray::number(i));
      return true;
    }();
    QVERIFY(written);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program closes its window by itself after this many milliseconds; the test has no other
    // hold on a window in another process.
    environment.insert(QStringLiteral("QARNG_CLOSE_AFTER_START"), QString::number(closeAfterMs));
    program.setProcessEnvironment(environment);
    // Error output goes straight to the test's own, which leaves standard output to the "closing"
    // line read below.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QARNG_PROGRAM), {folder.Path()});
    QVERIFY(program.waitForStarted(kPatienceMs));
    QVERIFY(program.waitForReadyRead(kPatienceMs));
    // Proves that the end came from the window closing and not from a program that stopped early
    // for some other reason.
    QCOMPARE(program.readLine().trimmed(), QByteArrayLiteral("closing"));
    QVERIFY(program.waitForFinished(kPatienceMs));
    QCOMPARE(program.exitCode(), 0);
  }

  // ---- The start argument, in the real tree ----

  // The argument's rules are the core's; here the real tree finds the names
  // the real file system holds, a relative path is taken from the process's
  // own current folder, and the folder comes into sight.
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
    // The result is expected as the full path, although the argument was relative.
    QTest::newRow("relative to the current folder")
        << Arguments{"%R"} << QByteArray("%1/sub") << QStringList();
    // \xE9 on its own is not valid UTF-8. The name has to survive as bytes from the argument to
    // the tree's selection; a detour through QString could change it.
    QTest::newRow("name that is not UTF-8")
        << Arguments{"%1/caf\xE9"} << QByteArray("%1/caf\xE9") << QStringList();
    // The selection keeps the link's own path and does not turn it into the path of the folder it
    // points to.
    QTest::newRow("a link to a folder")
        << Arguments{"%1/to-sub"} << QByteArray("%1/to-sub") << QStringList();
    QTest::newRow("missing folder") << Arguments{"%1/gone"} << QByteArray() << missing;
  }
  void theFirstArgumentIsTheFolderToOpenOn() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, selected);
    QFETCH(QStringList, boxes);
    Folder folder;
    folder.MakeFolder("sub");
    folder.MakeFolder("Bob's \"best\" photos");
    folder.MakeFolder("caf\xE9");
    folder.Link(folder.Bytes("sub"), "to-sub");
    // Worked out when the test runs, since it depends on where both the temporary folder and the
    // current folder are.
    const QByteArray relative =
        QFile::encodeName(QDir::current().relativeFilePath(folder.Path() + "/sub"));
    for (QByteArray& argument : arguments) {
      argument.replace("%1", folder.Bytes()).replace("%R", relative);
    }
    selected.replace("%1", folder.Bytes());

    // Must exist before the form: the constructor already runs the core's FormCreate, which
    // handles the argument and may show a box.
    BoxRecorder shown;
    auto form = MakeForm(arguments);
    const Ui ui(*form);
    // The box comes while the window is made, so before it is shown.
    QCOMPARE(shown.Texts(), boxes);
    for (const BoxContent& box : shown.shown) QCOMPARE(box.title, QStringLiteral("Error"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
    QCOMPARE(ui.tv1->SelectedFolder().value_or(""), selected);
    QCOMPARE(ui.stat1->Text(),
             selected.isEmpty() ? QString() : "Selected Folder: " + ShownPath(selected));
    // With no folder selected there is no row to look for in the tree.
    if (selected.isEmpty()) return;
    QTRY_COMPARE_WITH_TIMEOUT(ui.lv1->Folder(), selected, kPatienceMs);
    // In sight in the tree, although chosen before the tree had its size.
    const FolderTree& tree = *ui.tv1;
    // The whole row has to lie within the visible area, from its top edge to its bottom edge. The
    // check is retried because the tree can scroll to the row only once it has its size.
    const auto inSight = [&tree] {
      const QRect row = tree.visualRect(tree.currentIndex());
      return row.top() >= 0 && row.bottom() < tree.viewport()->height();
    };
    QTRY_VERIFY_WITH_TIMEOUT(inSight(), kPatienceMs);
  }
};

}  // namespace qarn::gui

// Supplies main with an application object and runs the private slots above. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(qarn::gui::TForm1Test)
#include "frmMain_test.moc"
