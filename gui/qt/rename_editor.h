// The rename box of the folder tree and the folder list, and the guard that
// keeps Alt chords out of the window's boxes.
#pragma once

#include <QObject>
#include <QStyledItemDelegate>

namespace qarn::gui {

/// An event filter that drops every Alt chord a box would otherwise take as
/// text ("x" for Alt+X): a chord that no shortcut took. Alt+Down and Alt+Up
/// still open and close a combo box's list.
class AltChordGuard : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override;
};

/// Edits a name in place as file managers do: the box opens with a file's
/// name before its extension selected (a folder's whole name; see
/// window::RenameSelectionLength), and no Alt chord types into it.
class RenameDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  /// `folderRole` is the model's role that tells whether a row is a
  /// folder; -1 where every row is one (the tree).
  explicit RenameDelegate(QObject* parent, int folderRole = -1);

  void setEditorData(QWidget* editor, const QModelIndex& index) const override;

 protected:
  /// The view makes the delegate its editor's event filter.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int folderRole_;
  AltChordGuard guard_;
};

}  // namespace qarn::gui
