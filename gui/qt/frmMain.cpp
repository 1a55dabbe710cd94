#include "frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <algorithm>

#include "entry_moves.h"
#include "error_report.h"
#include "folder_list.h"
#include "folder_tree.h"
#include "message_box.h"
#include "quarrin_version.h"

namespace qarn::gui {

namespace {

Text ToText(const QByteArray& bytes) {
  return Text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

window::CoreServices WithEdition(window::CoreServices services) {
  services.edition = AsciiText("Linux edition, made with Qt ") + qVersion();
  return services;
}

}  // namespace

TForm1::TForm1(window::CoreServices services, QWidget* parent)
    : QMainWindow(parent), core_(*this, WithEdition(services)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Quarrin GUI  " QARN_VERSION_SHORT));
  CreateMenu();
  CreateControls(services.fileSystem);
  CreateKeys();
  ConnectHandlers();

  // The client area is 524 x 318 below the menu; the smallest window is
  // 538 x 188 with the frame the window manager adds (about 7 pixels a side
  // and 31 for the caption).
  // A desktop font wider than Tahoma widens the top bar (see PlaceTopBar)
  // and the list's columns; the window then starts wide enough to show all
  // of the bar and every column, the date's above all.
  const int width = std::max(
      {524, edt2->geometry().right() + 5, 241 + spl1->handleWidth() + lv1->sizeHint().width()});
  resize(width, 318 + mm1->sizeHint().height());
  spl1->setSizes({241, width - 241 - spl1->handleWidth()});
  setMinimumSize(std::max(538 - 2 * 7, width), 188 - 31 - 7);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }

  // With nothing selected yet the list shows the top of the tree.
  lv1->ShowFolder(QByteArrayLiteral("/"));
  core_.FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::ConnectHandlers() {
  // Each control raises the core's handler of its own name.
  connect(btn1, &QPushButton::clicked, this, [this] { core_.btn1Click(); });
  connect(Executeorder1, &QAction::triggered, this, [this] { core_.Executeorder1Click(); });
  connect(cbb1, &QComboBox::editTextChanged, this, [this] { core_.cbb1Change(); });
  connect(cbb1, &QComboBox::currentIndexChanged, this, [this] { core_.cbb1Change(); });
  // A chosen item shows from its beginning rather than scrolled to its end.
  connect(cbb1, &QComboBox::currentIndexChanged, this,
          [this] { cbb1->lineEdit()->setCursorPosition(0); });
  connect(chk1, &QCheckBox::stateChanged, this, [this] { core_.chk1Click(); });
  connect(edt1, &QLineEdit::textChanged, this, [this] { core_.edt1Change(); });
  connect(edt2, &QLineEdit::textChanged, this, [this] { core_.edt2Change(); });
  connect(tv1, &FolderTree::folderSelected, this, &TForm1::tv1FolderSelected);
  connect(tv1, &FolderTree::selectionGone, this, [this] { core_.tv1FolderGone(); });
  connect(lv1, &FolderList::folderOpened, this,
          [this](const QByteArray& path) { core_.lv1FolderOpened(ToText(path)); });
  connect(About1, &QAction::triggered, this, [this] { core_.About1Click(); });
  connect(Exit1, &QAction::triggered, this, [this] { core_.Exit1Click(); });
  connect(Addtofoldercontextmenu1, &QAction::triggered, this,
          [this] { core_.Addtofoldercontextmenu1Click(); });
  connect(SaveSettings1, &QAction::triggered, this, [this] { core_.SaveSettings1Click(); });
  connect(LoadSettings1, &QAction::triggered, this, [this] { core_.LoadSettings1Click(); });
  connect(Previeworder1, &QAction::triggered, this, [this] { core_.Previeworder1Click(); });
  connect(Undolastorder1, &QAction::triggered, this, [this] { core_.Undolastorder1Click(); });
  connect(Keepajournal1, &QAction::triggered, this, [this] { core_.Keepajournal1Click(); });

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
  // A change on disk also shows in the tree's branch; a folder that went
  // away leaves it.
  connect(lv1, &FolderList::folderChanged, tv1, &FolderTree::RefreshFolder);
  connect(&tv1->model(), &FolderTreeModel::operationFailed, this, &gui::ShowStandardError);
  connect(&lv1->model(), &FolderListModel::operationFailed, this, &gui::ShowStandardError);
}

void TForm1::ViewsChanged(const QList<QByteArray>& folders) {
  for (const QByteArray& folder : folders) {
    tv1->RefreshFolder(folder);
    if (folder == lv1->Folder()) lv1->Refresh();
  }
}

void TForm1::tv1FolderSelected(const QByteArray& path) {
  lv1->ShowFolder(path);
  core_.tv1FolderSelected(ToText(path));
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) core_.RegionalSettingsChanged();
  // Folders made or removed by another program most often while the user
  // was in it: coming back shows them, at the cost of a few listings and no
  // watch per open folder.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !core_.Running()) {
    tv1->RereadOpenFolders();
  }
  QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A run is never cut off halfway: it is asked to stop, and the core
  // closes the window once it has.
  if (!core_.FormCloseQuery()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace qarn::gui
