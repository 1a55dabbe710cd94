// The window's keys beyond the controls' own: the menu bar by keyboard as a
// Linux desktop reaches it (Alt alone or F10, and Alt+F or Alt+C for a
// menu), F5 to read both views again, Esc to cancel a run, and boxes that no
// Alt chord can type into (AltChordGuard, which the rename boxes use too).
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "folder_list.h"
#include "frmMain.h"
#include "rename_editor.h"

namespace qarn::gui {

void TForm1::CreateKeys() {
  auto* guard = new AltChordGuard(this);
  for (QWidget* box : {static_cast<QWidget*>(edt1), static_cast<QWidget*>(edt2),
                       static_cast<QWidget*>(cbb1), static_cast<QWidget*>(cbb1->lineEdit())}) {
    box->installEventFilter(guard);
  }

  auto openMenu = [this](QMenu* menu) {
    if (mm1->isEnabled()) mm1->setActiveAction(menu->menuAction());
  };
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(f10, &QShortcut::activated, this, [this, openMenu] { openMenu(File1); });
  auto* altF = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F), this);
  connect(altF, &QShortcut::activated, this, [this, openMenu] { openMenu(File1); });
  auto* altC = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_C), this);
  connect(altC, &QShortcut::activated, this, [this, openMenu] { openMenu(Add1); });

  // Esc cancels a run, a preview or an undo while it lasts (SetBusy).
  cancelKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  cancelKey_->setObjectName(QStringLiteral("cancelKey"));
  cancelKey_->setEnabled(false);
  connect(cancelKey_, &QShortcut::activated, this, [this] { core_.CancelRun(); });

  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(f5, &QShortcut::activated, this, [this] {
    if (!core_.Running()) RefreshViews();
  });
}

}  // namespace qarn::gui
