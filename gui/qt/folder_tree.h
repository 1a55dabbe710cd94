// The folder tree: the folder to order is picked here. The root "/" is the
// top node, opened at start with the way down to the home folder, which is
// the current row (marked, not selected); no folder is selected until the
// user (or SelectFolder) selects one.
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
  /// A selected folder that is gone leaves the tree (see selectionGone).
  void Refresh();

  /// Reads the subfolders of every open folder afresh, so that folders made,
  /// removed or renamed by other programs show; folders that are closed are
  /// read when they next open.
  void RereadOpenFolders();

  /// Reads the folder at `path` afresh when the tree has read it before.
  /// When it is gone it leaves the tree (see selectionGone).
  void RefreshFolder(const QByteArray& path);

  FolderTreeModel& model() const { return *model_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

 signals:
  /// The selected folder changed, or took a new name; its full path. A
  /// folder renamed by another program is followed (by its identity) when
  /// the tree reads its parent again.
  void folderSelected(const QByteArray& path);
  /// The selected folder (or one above it) went away, or took a name the
  /// tree could not follow: nothing is selected now. The tree never picks
  /// another folder in its place, which a run would then order.
  void selectionGone();

 private:
  void OpenTowardsHome();
  // Scrolls the row into sight up or down only, the tree's left edge shown.
  void ScrollToRow(const QModelIndex& index, ScrollHint hint);
  // Rereads the nearest existing folder of `node`, which drops `node` when
  // it is gone, following the selected folder to a new name. Returns the
  // folder read.
  QModelIndex Reread(const QModelIndex& node);
  // The new name, among `arrived`, of the subfolder `gone` of `parent` when
  // the selected folder is it or lies below it.
  QByteArray SelectionRenamedTo(const QByteArray& parent, const QByteArray& gone,
                                const QList<QByteArray>& arrived);
  void OnSelectionChanged();

  FileSystem& fileSystem_;
  FolderTreeModel* model_;
  // The selected folder's identity, taken when it was selected, to know it
  // again under another name.
  std::optional<FileIdentity> selectedIdentity_;
  // The path last announced by folderSelected.
  std::optional<QByteArray> announced_;
  bool selectionLost_ = false;
  QPersistentModelIndex home_;
  bool shownOnce_ = false;
};

}  // namespace qarn::gui
