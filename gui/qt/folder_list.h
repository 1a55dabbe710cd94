// The folder list: the contents of the folder chosen in the tree in a details
// view, read again when the folder changes on disk (gui/core/folder_changes.h).
// Opening a folder here (double click or Enter), or going up a level
// (Backspace or Alt+Up), asks the tree to select that folder.
#pragma once

#include <QByteArray>
#include <QTreeView>

#include "folder_changes.h"
#include "folder_list_model.h"

namespace qarn::gui {

class FolderList : public QTreeView {
  Q_OBJECT

 public:
  explicit FolderList(QWidget* parent = nullptr, FileSystem& fileSystem = SystemFileSystem());

  /// Shows the contents of `folder`.
  void ShowFolder(const QByteArray& folder);
  const QByteArray& Folder() const { return model_->Folder(); }

  /// Reads the shown folder afresh.
  void Refresh();

  /// While paused the list does not follow changes of its folder on disk;
  /// on resuming it reads the folder again.
  void SetWatchPaused(bool paused);

  /// Shows only the files that match `mask`; see FolderListModel::SetFilter.
  void SetFileFilter(const QString& mask);

  /// What the list says over its empty rows: that the folder cannot be
  /// read, and why, or that it has gone (the core's ListStateText); empty
  /// while there is nothing to say.
  QString Notice() const;

  FolderListModel& model() const { return *model_; }

  /// Wide enough to show every column whole.
  QSize sizeHint() const override;

 signals:
  /// The user opened a folder of the list, or asked for the folder above.
  void folderOpened(const QByteArray& path);
  /// The shown folder changed on disk (or went away); the list is being
  /// read again.
  void folderChanged(const QByteArray& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  void MarkSelection();
  void RestoreSelection();

  FolderListModel* model_;
  int modifiedWidth_ = 0;  // what the date column needs
  // Last: its thread ends before the list goes.
  FolderChanges changes_;
};

}  // namespace qarn::gui
