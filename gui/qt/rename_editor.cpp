/*
 * Opens a rename box with the right part of the name selected and keeps Alt chords out of it. The
 * selection passes through two steps: setEditorData() stores its length on the box, and
 * eventFilter() applies it when focus arrives.
 */
#include "rename_editor.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <string_view>

#include "window_texts.h"

namespace qarn::gui {

bool AltChordGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (!key->modifiers().testFlag(Qt::AltModifier)) return false;
  const bool listKey = key->key() == Qt::Key_Down || key->key() == Qt::Key_Up;
  // True swallows the key. Alt+Down passes on a combo box but is dropped on a line edit.
  return !(listKey && qobject_cast<QComboBox*>(watched) != nullptr);
}

namespace {

// The part of the name to select, kept on the box until it has the focus.
constexpr char kSelection[] = "qarn_selection";

}  // namespace

RenameDelegate::RenameDelegate(QObject* parent, int folderRole)
    : QStyledItemDelegate(parent), folderRole_(folderRole) {}

void RenameDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  QStyledItemDelegate::setEditorData(editor, index);
  auto* box = qobject_cast<QLineEdit*>(editor);
  if (box == nullptr) return;
  // A negative role settles it first, so the model is not asked.
  const bool folder = folderRole_ < 0 || index.data(folderRole_).toBool();
  const QString name = box->text();
  const auto length = static_cast<int>(window::RenameSelectionLength(
      std::u16string_view(QStringView(name).utf16(), static_cast<std::size_t>(name.size())),
      folder));
  // The view selects the whole text after this; the box is given the focus
  // after that.
  box->setProperty(kSelection, length);
}

bool RenameDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    const QVariant length = watched->property(kSelection);
    if (box != nullptr && length.isValid()) {
      box->setSelection(0, length.toInt());
      // An invalid value removes the property, so a later return of focus leaves the user's own
      // selection alone.
      box->setProperty(kSelection, QVariant());
    }
  }
  // The guard runs before the base class, which commits on Enter and cancels on Esc; with Alt
  // held, neither happens.
  if (guard_.eventFilter(watched, event)) return true;
  return QStyledItemDelegate::eventFilter(watched, event);
}

}  // namespace qarn::gui
