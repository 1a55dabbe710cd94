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
  /// A selected folder that is gone leaves the tree, and its nearest existing
  /// parent is selected in its place.
  void Refresh();

  /// Reads the subfolders of every open folder afresh, so that folders made,
  /// removed or renamed by other programs show; folders that are closed are
  /// read when they next open.
  void RereadOpenFolders();

  /// Reads the folder at `path` afresh when the tree has read it before.
  /// When it is gone it leaves the tree, and if it held the selection its
  /// nearest existing parent is selected in its place.
  void RefreshFolder(const QByteArray& path);

  FolderTreeModel& model() const { return *model_; }

 protected:
  void showEvent(QShowEvent* event) override;

 signals:
  /// The selected folder changed; its full path.
  void folderSelected(const QByteArray& path);

 private:
  void OpenTowardsHome();
  // Rereads the nearest existing folder of `node`, which drops `node` when
  // it is gone, and moves a selection that went with it there. Returns the
  // folder read.
  QModelIndex Reread(const QModelIndex& node);
  void OnSelectionChanged();

  FolderTreeModel* model_;
  QPersistentModelIndex home_;
  bool shownOnce_ = false;
};

}  // namespace qarn::gui
