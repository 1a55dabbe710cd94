// The folder tree's model: the folders of the file system under the root "/",
// each read when it is first opened.
#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QIcon>
#include <functional>
#include <memory>
#include <vector>

#include "file_system.h"

namespace qarn::gui {

class FolderTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  /// The folder's full path as exact bytes (a QByteArray).
  static constexpr int PathRole = Qt::UserRole + 1;

  struct Node;  // one folder; defined where the model is

  explicit FolderTreeModel(QObject* parent = nullptr, FileSystem& fileSystem = SystemFileSystem());
  ~FolderTreeModel() override;

  /// The node of the root "/".
  QModelIndex RootIndex() const;

  QByteArray PathOf(const QModelIndex& index) const;

  /// The node of an absolute path, reading folders on the way; invalid when
  /// the path names no folder. A folder read before is read again when it
  /// lacks the next step, which may have been made since.
  QModelIndex IndexOfPath(const QByteArray& path);

  /// The node itself while its folder exists, else its nearest parent that
  /// does (the root at the last).
  QModelIndex NearestExisting(const QModelIndex& index) const;

  /// Of a subfolder gone from a node's listing, the new name it took, if
  /// any: one of the names new to the listing, or empty.
  using RenameFinder =
      std::function<QByteArray(const QByteArray& gone, const QList<QByteArray>& arrived)>;

  /// Reads the subfolders of a node afresh: new ones are added, gone ones
  /// removed, and those that stay keep their own subtrees. A gone one that
  /// `renamedTo` finds under a new name keeps its node (and the selection
  /// in it), renamed.
  void Reread(const QModelIndex& index, const RenameFinder& renamedTo = {});

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;
  Qt::DropActions supportedDropActions() const override;
  Qt::DropActions supportedDragActions() const override;

 signals:
  /// A folder was renamed: its old and new path.
  void folderRenamed(const QByteArray& from, const QByteArray& to);
  /// Entries were moved by a drop; `folders` are the folders that changed.
  void entriesMoved(const QList<QByteArray>& folders);
  /// A rename or a move failed; for the standard error box.
  void operationFailed(const QString& message, const QString& details);

 private:
  Node* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(Node* node) const;
  void Load(Node* node);
  /// The child of `node` named `name`, reading `node` as IndexOfPath does.
  Node* ChildOnTheWay(Node* node, const QByteArray& name);
  void InsertChild(const QModelIndex& parentIndex, Node* parent, std::unique_ptr<Node> child);
  /// Gives the child at `row` its new name and its place among its siblings.
  void RenameChild(const QModelIndex& parentIndex, int row, const QByteArray& name);

  FileSystem& fileSystem_;
  std::unique_ptr<Node> invisibleRoot_;
  QIcon folderIcon_;
  QIcon homeIcon_;
  QByteArray home_;
};

}  // namespace qarn::gui
