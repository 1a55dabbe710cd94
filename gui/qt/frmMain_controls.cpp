// The window's controls: their texts, hints, places, sizes and tab order.
// Sizes are pixels at 96 dots per inch.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include "file_dialog.h"
#include "folder_list.h"
#include "folder_tree.h"
#include "frmMain.h"
#include "status_line.h"
#include "window_texts.h"

namespace qarn::gui {

namespace {

template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A pane with its caption at 4,5 and its view below a top margin of 20.
QWidget* Pane(QWidget* pane, QLabel* caption, QWidget* view) {
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 20, 0, 0);
  layout->addWidget(view);
  caption->setParent(pane);
  caption->adjustSize();
  caption->move(4, 5);
  return pane;
}

QStringList SortTypeItems() {
  QStringList items;
  for (const Text& item : window::SortItems()) {
    items.append(QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size())));
  }
  return items;
}

}  // namespace

void TForm1::CreateControls(FileSystem& fileSystem) {
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(client);

  pnl1 = Named(new QWidget(client), "pnl1");
  pnl1->setAttribute(Qt::WA_StyledBackground);
  column->addWidget(pnl1);

  btn1 = Named(new QPushButton(QStringLiteral("Order >>"), pnl1), "btn1");
  btn1->setToolTip(QStringLiteral("Start order process..."));
  btn1->setFocusPolicy(Qt::NoFocus);

  edt1 = Named(new QLineEdit(QStringLiteral("*.*"), pnl1), "edt1");
  edt1->setToolTip(QStringLiteral("Select files mask"));

  cbb1 = Named(new QComboBox(pnl1), "cbb1");
  cbb1->setToolTip(QStringLiteral("Select a sorting type"));
  cbb1->setEditable(true);
  cbb1->setInsertPolicy(QComboBox::NoInsert);
  cbb1->addItems(SortTypeItems());
  cbb1->setCurrentIndex(-1);
  cbb1->setEditText(QStringLiteral("Select a sorting type"));

  chk1 = Named(new QCheckBox(QStringLiteral("Apply to files older than (days):"), pnl1), "chk1");
  chk1->setToolTip(QStringLiteral("Apply sorting to files older than X days"));

  edt2 = Named(new QLineEdit(QStringLiteral("0"), pnl1), "edt2");
  edt2->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edt2));
  edt2->setEnabled(false);

  PlaceTopBar();
  spl1 = Named(new QSplitter(Qt::Horizontal, client), "spl1");
  spl1->setHandleWidth(3);
  spl1->setChildrenCollapsible(false);
  column->addWidget(spl1, 1);

  lbl1 = Named(new QLabel(QStringLiteral("Select the target folder:")), "lbl1");
  tv1 = Named(new FolderTree(nullptr, fileSystem), "tv1");
  pnl2 = Named(Pane(new QWidget, lbl1, tv1), "pnl2");
  lbl2 = Named(new QLabel(QStringLiteral("Folder Content view:")), "lbl2");
  lv1 = Named(new FolderList(nullptr, fileSystem), "lv1");
  pnl3 = Named(Pane(new QWidget, lbl2, lv1), "pnl3");
  spl1->addWidget(pnl2);
  spl1->addWidget(pnl3);
  spl1->setStretchFactor(1, 1);
  spl1->setSizes({241, 524 - 241 - spl1->handleWidth()});

  stat1 = Named(new StatusLine(this), "stat1");
  stat1->setFixedHeight(19);
  setStatusBar(stat1);

  setTabOrder(edt1, cbb1);
  setTabOrder(cbb1, chk1);
  setTabOrder(chk1, edt2);
  setTabOrder(edt2, tv1);
  setTabOrder(tv1, lv1);

  dlgSave1 = Named(new FileDialog({FileDialog::Mode::Save, QStringLiteral("Save Settings"),
                                   QStringLiteral("Ini Files (*.ini)"), QStringLiteral("ini"),
                                   QStringLiteral("Settings.ini")},
                                  this),
                   "dlgSave1");
  dlgOpen1 = Named(new FileDialog({FileDialog::Mode::Open, QStringLiteral("Open settings"),
                                   QStringLiteral("Ini files (*.ini)"), QStringLiteral("ini"),
                                   QStringLiteral("Settings.ini")},
                                  this),
                   "dlgOpen1");
}

void TForm1::PlaceTopBar() {
  // The sizes were made for Tahoma 8 pt; a desktop font that needs more gets
  // more, measured with the style sheet in force, and what follows moves
  // along.
  for (QWidget* control : pnl1->findChildren<QWidget*>()) control->ensurePolished();
  const QFontMetrics metrics = edt1->fontMetrics();
  const int boxHeight = std::max(21, edt1->sizeHint().height());
  const int barHeight = std::max(41, boxHeight + 20);
  const int boxTop = 11 + (barHeight - 41) / 2;
  pnl1->setFixedHeight(barHeight);

  btn1->setGeometry(4, 4, std::max(68, btn1->sizeHint().width()), barHeight - 8);
  // A mask such as "*.jpg;*.png" reads whole. A line edit's size hint is
  // room for 17 "x" and its frame.
  const int editFrame = edt1->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17;
  const int maskWidth =
      std::max(42, metrics.horizontalAdvance(QStringLiteral("*.jpg;*.png")) + editFrame);
  edt1->setGeometry(btn1->geometry().right() + 3, boxTop, maskWidth, boxHeight);

  // Every item whole, in the box and in its list; the list's entries have
  // room for a tick, so it may be wider than the box. The box's own size
  // hint falls a few pixels short of that with the style sheet: the width
  // is the widest item, the line edit's frame and margins, a space either
  // side, and what the box draws besides its edit field.
  int widest = 0;
  for (int item = 0; item < cbb1->count(); ++item) {
    widest = std::max(widest, metrics.horizontalAdvance(cbb1->itemText(item)));
  }
  QStyleOptionComboBox option;
  option.initFrom(cbb1);
  option.editable = true;
  option.rect = QRect(0, 0, 400, boxHeight);
  const int besidesField =
      400 - cbb1->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, cbb1)
                .width();
  const int sortWidth =
      widest + editFrame + 2 * metrics.horizontalAdvance(QLatin1Char(' ')) + besidesField;
  cbb1->setGeometry(edt1->geometry().right() + 8, boxTop, std::max(177, sortWidth), boxHeight);
  cbb1->view()->setMinimumWidth(cbb1->view()->sizeHintForColumn(0) +
                                2 * cbb1->view()->frameWidth());

  // 172 wide fits the caption in Tahoma; the age box moves along rather than
  // cover a wider caption.
  const int checkWidth = std::max(172, chk1->sizeHint().width());
  const int checkHeight = std::max(17, chk1->sizeHint().height());
  chk1->setGeometry(cbb1->geometry().right() + 6, boxTop + (boxHeight - checkHeight) / 2,
                    checkWidth, checkHeight);
  edt2->setGeometry(chk1->geometry().right() + 3, boxTop, 38, boxHeight);
}

void TForm1::CreateMenu() {
  mm1 = Named(menuBar(), "mm1");

  File1 = Named(mm1->addMenu(QStringLiteral("File")), "File1");
  Executeorder1 = Named(File1->addAction(QStringLiteral("Execute order")), "Executeorder1");
  Executeorder1->setEnabled(false);
  Previeworder1 = Named(File1->addAction(QStringLiteral("Preview order...")), "Previeworder1");
  Undolastorder1 = Named(File1->addAction(QStringLiteral("Undo last order")), "Undolastorder1");
  Undolastorder1->setEnabled(false);
  Keepajournal1 =
      Named(File1->addAction(QStringLiteral("Keep a journal for undo")), "Keepajournal1");
  // The core sets the tick; the action's own toggling is undone by it.
  Keepajournal1->setCheckable(true);
  Keepajournal1->setChecked(true);
  N2 = Named(File1->addSeparator(), "N2");
  SaveSettings1 = Named(File1->addAction(QStringLiteral("Save Settings...")), "SaveSettings1");
  LoadSettings1 = Named(File1->addAction(QStringLiteral("Load Settings...")), "LoadSettings1");
  N1 = Named(File1->addSeparator(), "N1");
  Exit1 = Named(File1->addAction(QStringLiteral("Exit")), "Exit1");

  Add1 = Named(mm1->addMenu(QStringLiteral("Context")), "Add1");
  Addtofoldercontextmenu1 = Named(Add1->addAction(QStringLiteral("Add to folder context menu")),
                                  "Addtofoldercontextmenu1");

  About1 = Named(mm1->addAction(QStringLiteral("About...")), "About1");
  // Some platforms move an "About" entry into an application menu; it stays
  // where it is.
  About1->setMenuRole(QAction::NoRole);
}

}  // namespace qarn::gui
