#include "frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <stdexcept>
#include <string>

#include "context_menu.h"
#include "control_rules.h"
#include "entry_moves.h"
#include "error_report.h"
#include "file_dialog.h"
#include "folder_list.h"
#include "folder_tree.h"
#include "ini_file.h"
#include "integer_value.h"
#include "message_box.h"
#include "native.h"
#include "run_error.h"
#include "start_folder.h"
#include "status_line.h"

namespace qarn::gui {

namespace {

Text ToText(const QByteArray& bytes) {
  return Text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QByteArray ToBytes(const Text& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Messages of gui/core, in the system's encoding of text.
QString Shown(const Text& text) { return QString::fromLocal8Bit(ToBytes(text)); }

// The one section of a settings file.
const Text kSection = AsciiText("Settings");

}  // namespace

TForm1::TForm1(WindowServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
  if (!services_.contextMenu) services_.contextMenu = SystemContextMenuStore();
  if (services_.programPath.empty()) services_.programPath = CurrentProgramPath();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Quarrin GUI  1.3"));
  dateSettings_ = services_.loadDateSettings();
  CreateMenu();
  CreateControls();
  ConnectHandlers();

  // The client area is 524 x 318 below the menu; the smallest window is
  // 538 x 188 with the frame the window manager adds (about 7 pixels a side
  // and 31 for the caption).
  // A desktop font wider than Tahoma widens the top bar (see CreateControls);
  // the window then starts wide enough to show all of it.
  const int width = std::max(524, edt2->geometry().right() + 5);
  resize(width, 318 + mm1->sizeHint().height());
  setMinimumSize(std::max(538 - 2 * 7, width), 188 - 31 - 7);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }

  // With nothing selected yet the list shows the top of the tree.
  lv1->ShowFolder(QByteArrayLiteral("/"));
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::ConnectHandlers() {
  // Every handler reports what it lets escape in the standard error box.
  auto guarded = [this](void (TForm1::*handler)()) {
    return [this, handler] { ReportErrors([this, handler] { (this->*handler)(); }); };
  };
  auto guardedPath = [this](void (TForm1::*handler)(const QByteArray&)) {
    return [this, handler](const QByteArray& path) {
      ReportErrors([this, handler, &path] { (this->*handler)(path); });
    };
  };
  connect(btn1, &QPushButton::clicked, this, guarded(&TForm1::btn1Click));
  connect(Executeorder1, &QAction::triggered, this, guarded(&TForm1::Executeorder1Click));
  connect(cbb1, &QComboBox::editTextChanged, this, guarded(&TForm1::cbb1Change));
  connect(cbb1, &QComboBox::currentIndexChanged, this, guarded(&TForm1::cbb1Change));
  // A chosen item shows from its beginning rather than scrolled to its end.
  connect(cbb1, &QComboBox::currentIndexChanged, this,
          [this] { cbb1->lineEdit()->setCursorPosition(0); });
  connect(chk1, &QCheckBox::stateChanged, this, guarded(&TForm1::chk1Click));
  connect(edt1, &QLineEdit::textChanged, this, guarded(&TForm1::edt1Change));
  connect(edt2, &QLineEdit::textChanged, this, guarded(&TForm1::edt2Change));
  connect(tv1, &FolderTree::folderSelected, this, guardedPath(&TForm1::tv1FolderSelected));
  connect(lv1, &FolderList::folderOpened, this, guardedPath(&TForm1::lv1FolderOpened));
  connect(About1, &QAction::triggered, this, guarded(&TForm1::About1Click));
  connect(Exit1, &QAction::triggered, this, guarded(&TForm1::Exit1Click));
  connect(Addtofoldercontextmenu1, &QAction::triggered, this,
          guarded(&TForm1::Addtofoldercontextmenu1Click));
  connect(SaveSettings1, &QAction::triggered, this, guarded(&TForm1::SaveSettings1Click));
  connect(LoadSettings1, &QAction::triggered, this, guarded(&TForm1::LoadSettings1Click));

  // Renames and drops in either view change what both show.
  auto viewsChanged = [this](const QList<QByteArray>& folders) {
    ReportErrors([this, &folders] { ViewsChanged(folders); });
  };
  connect(&tv1->model(), &FolderTreeModel::entriesMoved, this, viewsChanged);
  connect(&lv1->model(), &FolderListModel::entriesMoved, this, viewsChanged);
  connect(&tv1->model(), &FolderTreeModel::folderRenamed, this,
          [this](const QByteArray&, const QByteArray& to) {
            if (ParentOf(to) == lv1->Folder()) lv1->Refresh();
          });
  connect(&tv1->model(), &FolderTreeModel::operationFailed, this, &ShowStandardError);
  connect(&lv1->model(), &FolderListModel::operationFailed, this, &ShowStandardError);
}

void TForm1::FormCreate() {
  // A failure here skips the remaining steps; the window is shown all the same.
  ReportErrors([this] {
    btn1->setEnabled(false);
    CheckMenuStatus();
    ExecuteFromContextMenu();
    lv1->SetFileFilter(edt1->text());
  });
}

void TForm1::btn1Click() { ExecuteOrder(*this); }

void TForm1::Executeorder1Click() { btn1Click(); }

const OrderRequest& TForm1::GetSortingParams() {
  request_.FilesMask = ToText(QFile::encodeName(edt1->text()));
  request_.SortType = SortTypeOf(*cbb1);
  request_.FolderPath = ToText(tv1->SelectedFolder().value_or(QByteArray()));
  return request_;
}

void TForm1::cbb1Change() { ApplySortTypeRule(*cbb1, *btn1, *Executeorder1); }

void TForm1::chk1Click() { ApplyAgeCheckboxRule(*chk1, *edt2); }

void TForm1::edt1Change() {
  KeepTypedLength(*edt1, kMaskTypedLength);
  lv1->SetFileFilter(edt1->text());
}

void TForm1::edt2Change() {
  ApplyAgeBoxRule(*edt2);
  KeepTypedLength(*edt2, kAgeTypedLength);
}

void TForm1::tv1FolderSelected(const QByteArray& path) {
  stat1->SetText(QStringLiteral("Selected Folder: ") + ShownPath(path));
  lv1->ShowFolder(path);
}

void TForm1::lv1FolderOpened(const QByteArray& path) {
  if (!tv1->SelectFolder(path)) ShowStandardError(QStringLiteral("Invalid folder"));
}

void TForm1::ViewsChanged(const QList<QByteArray>& folders) {
  for (const QByteArray& folder : folders) {
    tv1->RefreshFolder(folder);
    if (folder == lv1->Folder()) lv1->Refresh();
  }
}

void TForm1::About1Click() {
  MessageBoxes::Information(
      QStringLiteral("Quarrin GUI 1.3\n\rAuto sort and archive files into sub folders\n\r"
                     "Linux edition, made with Qt %1\n\r"
                     "Style \"Sapphire Kamri\" and icons: the Quarrin developers")
          .arg(QString::fromLatin1(qVersion())));
}

void TForm1::Exit1Click() { close(); }

void TForm1::CheckMenuStatus() {
  const MenuStatus status =
      qarn::gui::CheckMenuStatus(*services_.contextMenu, services_.programPath);
  Addtofoldercontextmenu1->setText(Shown(status.caption));
  // At start this skips the remaining start-up steps; the window still opens.
  if (!status.error.empty()) throw std::runtime_error(status.error);
}

void TForm1::ExecuteFromContextMenu() {
  if (services_.arguments.isEmpty()) return;
  const QByteArray path =
      AbsoluteArgument(services_.arguments.front(), QFile::encodeName(QDir::currentPath()));
  if (!NamesExistingFolder(path)) {
    MessageBoxes::Error(QStringLiteral("Target folder doesn't exists"));
    return;
  }
  if (!tv1->SelectFolder(CleanFolderPath(path)))
    ShowStandardError(QStringLiteral("Invalid folder"));
}

void TForm1::Addtofoldercontextmenu1Click() {
  const ToggleOutcome outcome = ToggleEntry(*services_.contextMenu, services_.programPath);
  if (!outcome.information.empty()) MessageBoxes::Information(Shown(outcome.information));
  if (outcome.caption) Addtofoldercontextmenu1->setText(Shown(*outcome.caption));
  if (!outcome.error.empty()) ShowStandardError(Shown(outcome.error));
}

void TForm1::SaveSettings1Click() {
  if (!btn1->isEnabled()) {
    MessageBoxes::Warning(QStringLiteral("Not all settings are defined !"));
    return;
  }
  const std::optional<QString> chosen = dlgSave1->Execute(this);
  if (!chosen) return;
  const std::optional<QByteArray> folder = tv1->SelectedFolder();
  if (!folder) {
    MessageBoxes::Warning(QStringLiteral("Please select a folder to order"));
    return;
  }

  const bool age = chk1->isChecked();
  const std::pair<const char*, Text> values[] = {
      {"folder", ToText(*folder)},
      {"mask", ToText(QFile::encodeName(edt1->text()))},
      {"sortingby", AsciiText(std::to_string(SelectedSortItem(*cbb1)))},
      {"useage", AsciiText(age ? "1" : "0")},
      {"olderthan", age ? ToText(edt2->text().toUtf8()) : AsciiText("0")},
  };
  // One write per key; the keys written before a failing one stay written.
  const Text file = ToText(QFile::encodeName(*chosen));
  for (const auto& [key, value] : values) {
    const IniWriteResult written = WriteIniString(file, kSection, AsciiText(key), value);
    if (!written.ok()) {
      ShowStandardError(Shown(written.message), Shown(written.reason));
      return;
    }
  }
}

void TForm1::LoadSettings1Click() {
  const std::optional<QString> chosen = dlgOpen1->Execute(this);
  if (!chosen) return;
  const Text file = ToText(QFile::encodeName(*chosen));
  const auto read = [&file](const char* key, const char* missing) {
    return ReadIniString(file, kSection, AsciiText(key), AsciiText(missing));
  };

  // An empty folder (no key, no file) keeps the tree's selection.
  const Text folder = read("folder", "");
  if (!folder.empty() && !tv1->SelectFolder(ToBytes(folder))) {
    ShowStandardError(QStringLiteral("Invalid folder"));
    return;
  }

  SetTextInFull(*edt1, QFile::decodeName(ToBytes(read("mask", "*.*"))));

  const Text sortingBy = read("sortingby", "0");
  const std::optional<int> item = ParseIntegerValue(sortingBy);
  if (!item) {
    ShowStandardError(Shown(InvalidIntegerMessage(sortingBy)));
    return;
  }
  SelectSortItem(*item);

  if (read("useage", "") == AsciiText("1")) {
    chk1->setChecked(true);
    SetTextInFull(*edt2, QString::fromUtf8(ToBytes(read("olderthan", ""))));
  } else {
    chk1->setChecked(false);
    edt2->setText(QStringLiteral("0"));
  }
}

void TForm1::SelectSortItem(int item) {
  {
    // Loading selects the item without the sort type rule: a number out of
    // range leaves the box empty rather than reading "Select a sort type".
    const QSignalBlocker quiet(cbb1);
    if (item >= 0 && item < cbb1->count()) {
      cbb1->setCurrentIndex(item);
    } else {
      cbb1->setCurrentIndex(-1);
      cbb1->setEditText(QString());
    }
    cbb1->lineEdit()->setCursorPosition(0);
  }
  const bool selected = SelectedSortItem(*cbb1) >= 0;
  btn1->setEnabled(selected);
  Executeorder1->setEnabled(selected);
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) {
    ReportErrors([this] { dateSettings_ = services_.loadDateSettings(); });
  }
  QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A run holds the window until it ends; it is never cut off halfway.
  if (running_) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

std::optional<QByteArray> TForm1::SelectedFolder() const { return tv1->SelectedFolder(); }
QString TForm1::MaskText() const { return edt1->text(); }
QString TForm1::AgeText() const { return edt2->text(); }
QString TForm1::SortTypeText() const { return cbb1->currentText(); }
std::int32_t TForm1::OlderThan() const {
  // Typed ages are digits; one loaded from a settings file is taken as it
  // stands, and a run with an age that is no whole number must not go on
  // as if there were no age limit.
  const Text age = ToText(edt2->text().toUtf8());
  const std::optional<int> days = ParseIntegerValue(age);
  if (!days) throw RunError(InvalidIntegerMessage(age), {});
  return *days;
}

RunEnvironment TForm1::Environment() {
  return {services_.fileSystem, services_.clock, dateSettings_, Wording::Window};
}

StatusLine& TForm1::Status() { return *stat1; }

void TForm1::SetInputEnabled(bool enabled) {
  running_ = !enabled;
  centralWidget()->setEnabled(enabled);
  mm1->setEnabled(enabled);
}

void TForm1::RefreshViews() {
  lv1->Refresh();
  tv1->Refresh();
}

int TForm1::RepaintIntervalMs() const { return services_.repaintIntervalMs; }

}  // namespace qarn::gui
