// The window as the core sees it (window::WindowView): each call shows or
// reads one thing of a control, a view, a box or the status bar.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>

#include "entry_moves.h"
#include "file_dialog.h"
#include "folder_list.h"
#include "folder_tree.h"
#include "frmMain.h"
#include "message_box.h"
#include "preview_dialog.h"
#include "status_line.h"

namespace qarn::gui {

using window::Answer;
using window::BoxKind;
using window::Control;

namespace {

// Texts of the core are the file system's bytes (messages in UTF-8), shown
// as the file system's names are.
QString Shown(const Text& text) {
  return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// The way back from Shown: text from a control is encoded as the file system's names are, so a
// path typed into a box can be handed to the core as bytes.
Text Typed(const QString& text) {
  const QByteArray bytes = QFile::encodeName(text);
  return Text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Skips QString altogether, so a path whose bytes do not decode as text still reaches the tree and
// the list unchanged.
QByteArray Bytes(const Text& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Null means that the control is not a widget but a menu action; IsEnabled and SetEnabled rely on
// this to turn to Action. A new widget control needs a case here, or those two would act on the
// action that Action falls back to.
QWidget* TForm1::Widget(Control control) const {
  switch (control) {
    case Control::btn1:
      return btn1;
    case Control::edt1:
      return edt1;
    case Control::cbb1:
      return cbb1;
    case Control::chk1:
      return chk1;
    case Control::edt2:
      return edt2;
    default:
      return nullptr;
  }
}

// Any control not listed, widgets included, ends at Addtofoldercontextmenu1, so callers must rule
// out the widgets first.
QAction* TForm1::Action(Control control) const {
  switch (control) {
    case Control::Executeorder1:
      return Executeorder1;
    case Control::Previeworder1:
      return Previeworder1;
    case Control::Undolastorder1:
      return Undolastorder1;
    case Control::Keepajournal1:
      return Keepajournal1;
    default:
      return Addtofoldercontextmenu1;
  }
}

Text TForm1::ControlText(Control control) const {
  switch (control) {
    case Control::btn1:
      return Typed(btn1->text());
    case Control::edt1:
      return Typed(edt1->text());
    case Control::cbb1:
      return Typed(cbb1->currentText());
    case Control::chk1:
      return Typed(chk1->text());
    case Control::edt2:
      return Typed(edt2->text());
    default:
      return Typed(Action(control)->text());
  }
}

void TForm1::SetControlText(Control control, const Text& text) {
  const QString shown = Shown(text);
  switch (control) {
    case Control::btn1:
      btn1->setText(shown);
      break;
    case Control::cbb1: {
      // Blocked so that slots connected to the combo box do not take a text set from here for one
      // the user typed.
      const QSignalBlocker quiet(cbb1);
      cbb1->setEditText(shown);
      break;
    }
    case Control::chk1:
      chk1->setText(shown);
      break;
    case Control::edt1:
    case Control::edt2: {
      // The cast is unchecked: it holds as long as Widget returns a line edit for each control
      // that has a label here.
      auto* box = static_cast<QLineEdit*>(Widget(control));
      const QSignalBlocker quiet(box);
      box->setText(shown);
      break;
    }
    default:
      Action(control)->setText(shown);
      break;
  }
}

void TForm1::SetTypedLength(Control control, std::size_t length) {
  // The cast gives null both for a menu control and for a widget that is not a line edit, so for
  // those the call does nothing.
  if (auto* box = qobject_cast<QLineEdit*>(Widget(control))) {
    // The limit is applied before the cast, as a large size_t would not fit an int: 260 stays 260,
    // 100000 becomes 32767, QLineEdit's own default. A text already longer than the new length is
    // cut to it.
    box->setMaxLength(static_cast<int>(std::min<std::size_t>(length, 32767)));
  }
}

bool TForm1::IsEnabled(Control control) const {
  if (const QWidget* widget = Widget(control)) return widget->isEnabled();
  return Action(control)->isEnabled();
}

void TForm1::SetEnabled(Control control, bool enabled) {
  if (QWidget* widget = Widget(control)) {
    widget->setEnabled(enabled);
  } else {
    Action(control)->setEnabled(enabled);
  }
}

bool TForm1::Checked() const { return chk1->isChecked(); }

void TForm1::SetChecked(bool checked) {
  const QSignalBlocker quiet(chk1);
  chk1->setChecked(checked);
}

int TForm1::SortItem() const {
  const int index = cbb1->currentIndex();
  // The index alone is not enough: in an editable box it stays on the last chosen item while the
  // user types. With item 2 chosen and its text then altered, currentIndex() is still 2 but the
  // texts differ, so the result is -1.
  return index >= 0 && cbb1->itemText(index) == cbb1->currentText() ? index : -1;
}

void TForm1::SelectSortItem(int item) {
  const QSignalBlocker quiet(cbb1);
  cbb1->setCurrentIndex(item);
  // A negative item means no choice, and a text typed earlier must go with it.
  if (item < 0) cbb1->setEditText(QString());
  // A text wider than the box then shows its beginning. The box must be editable, as lineEdit() is
  // null otherwise.
  cbb1->lineEdit()->setCursorPosition(0);
}

void TForm1::SetMenuChecked(Control control, bool checked) {
  const QSignalBlocker quiet(Action(control));
  Action(control)->setChecked(checked);
}

std::optional<Text> TForm1::SelectedFolder() const {
  const std::optional<QByteArray> folder = tv1->SelectedFolder();
  if (!folder) return std::nullopt;
  return Text(folder->constData(), static_cast<std::size_t>(folder->size()));
}

bool TForm1::SelectFolder(const Text& path) { return tv1->SelectFolder(Bytes(path)); }

void TForm1::SelectInList(const Text& name) {
  const QByteArray folder = lv1->Folder();
  const QByteArray path = JoinPath(folder, Bytes(name));
  // Folder and path are captured by value because the lambda may run long after this method has
  // returned.
  const auto select = [this, folder, path] {
    // Another folder shown meanwhile has no such entry to pick out.
    if (lv1->Folder() != folder) return;
    FolderListModel& rows = lv1->model();
    for (int row = 0; row < rows.rowCount(); ++row) {
      const QModelIndex index = rows.index(row, FolderListModel::Name);
      if (rows.data(index, FolderListModel::PathRole).toByteArray() != path) continue;
      lv1->selectionModel()->setCurrentIndex(
          index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      lv1->scrollTo(index);
      return;
    }
  };
  if (!lv1->model().Loading()) {
    select();
    return;
  }
  // Runs for the next load only. If that load is of another folder, the request is dropped rather
  // than tried again.
  connect(&lv1->model(), &FolderListModel::loaded, this, select, Qt::SingleShotConnection);
}

void TForm1::SetListFilter(const Text& mask) { lv1->SetFileFilter(Shown(mask)); }

void TForm1::RefreshViews() {
  lv1->Refresh();
  tv1->Refresh();
  tv1->RereadOpenFolders();
}

Answer TForm1::ShowMessage(BoxKind kind, const Text& text, const Text& details) {
  switch (kind) {
    case BoxKind::Confirmation:
      // The one kind whose answer depends on the user; it shows no details, even if some were
      // given.
      return MessageBoxes::Confirm(Shown(text)) ? Answer::Yes : Answer::No;
    case BoxKind::Warning:
      MessageBoxes::Warning(Shown(text), Shown(details));
      break;
    case BoxKind::Information:
      MessageBoxes::Information(Shown(text), Shown(details));
      break;
    case BoxKind::Error:
      MessageBoxes::Error(Shown(text), Shown(details));
      break;
  }
  return Answer::Ok;
}

void TForm1::ShowStandardError(const Text& text, const Text& details) {
  MessageBoxes::StandardError(Shown(text), Shown(details));
}

std::optional<Text> TForm1::AskFileName(window::FileDialogKind kind) {
  FileDialog* dialog = kind == window::FileDialogKind::Save ? dlgSave1 : dlgOpen1;
  const std::optional<QString> chosen = dialog->Execute(this);
  if (!chosen) return std::nullopt;
  return Typed(*chosen);
}

void TForm1::ShowPreview(const window::PreviewRows& preview) {
  PreviewDialog dialog(preview, this);
  dialog.exec();
}

void TForm1::SetStatus(const Text& text) { stat1->SetText(Shown(text)); }

void TForm1::ShowProgress(std::size_t handled, std::size_t total) {
  stat1->ShowProgress(handled, total);
}

void TForm1::HideProgress() { stat1->HideProgress(); }

// Calls must alternate between true and false: override cursors stack up, and a second true would
// forget which controls the first one disabled.
void TForm1::SetBusy(bool busy) {
  if (busy) {
    // Every control but the Order button, which the core makes a Cancel
    // button meanwhile.
    busyDisabled_.clear();
    QList<QWidget*> controls = pnl1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    controls.removeAll(btn1);
    controls << pnl2 << pnl3 << mm1;
    for (QWidget* control : controls) {
      // A control that was disabled before the run is not recorded, so the end of the run leaves
      // it disabled.
      if (!control->isEnabled()) continue;
      control->setEnabled(false);
      busyDisabled_.emplace_back(control);
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    for (const QPointer<QWidget>& control : busyDisabled_) {
      // The pointer is null if the control was destroyed during the run.
      if (control) control->setEnabled(true);
    }
    busyDisabled_.clear();
    QApplication::restoreOverrideCursor();
  }
  cancelKey_->setEnabled(busy);
  // The run's own moves are read once, after it.
  lv1->SetWatchPaused(busy);
}

void TForm1::KeepPainted() {
  // Input reaches only the Cancel button, Esc and the window's close (the
  // other controls are disabled meanwhile); painting, timers and the list's
  // loading get through too.
  QCoreApplication::processEvents();
}

void TForm1::Close() { close(); }

}  // namespace qarn::gui
