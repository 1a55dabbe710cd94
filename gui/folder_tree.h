// The folder tree: the folder to order is picked here. The root "/" is the
// top node, opened at start with the way down to the home folder, and no
// folder is selected until the user (or SelectFolder) selects one.
#pragma once

#include <QByteArray>
#include <QTreeView>
#include <optional>

#include "folder_tree_model.h"

namespace qarn::gui {

class FolderTree : public QTreeView {
  Q_OBJECT

 public:
  explicit FolderTree(QWidget* parent = nullptr, FileSystem& fileSystem = SystemFileSystem());

  /// The selected folder's full path as exact bytes; nothing while no folder
  /// is selected.
  std::optional<QByteArray> SelectedFolder() const;

  /// Opens the tree down to the folder at the absolute `path`, shows it and
  /// selects it. False, with the selection unchanged, when the path names no
  /// folder.
  bool SelectFolder(const QByteArray& path);

  /// Reads the subfolders of the selected folder (or of the root when none is
  /// selected) afresh and opens it; folders below that were open stay open.
  void Refresh();

  /// Reads the folder at `path` afresh when the tree has read it before.
  void RefreshFolder(const QByteArray& path);

  FolderTreeModel& model() const { return *model_; }

 signals:
  /// The selected folder changed; its full path.
  void folderSelected(const QByteArray& path);

 private:
  void OpenTowardsHome();
  void OnSelectionChanged();

  FolderTreeModel* model_;
};

}  // namespace qarn::gui
