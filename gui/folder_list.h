// The folder list: the contents of the folder chosen in the tree in a details
// view. Opening a folder here (double click or Enter), or going up a level
// (Backspace or Alt+Up), asks the tree to select that folder.
#pragma once

#include <QByteArray>
#include <QTreeView>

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

  /// Shows only the files that match `mask`; see FolderListModel::SetFilter.
  void SetFileFilter(const QString& mask);

  FolderListModel& model() const { return *model_; }

 signals:
  /// The user opened a folder of the list, or asked for the folder above.
  void folderOpened(const QByteArray& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  FolderListModel* model_;
};

}  // namespace qarn::gui
