// The folder list's model: the entries of one folder, its subfolders always
// and its files as far as they match the mask, sorted by a column.
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <memory>
#include <vector>

#include "file_system.h"
#include "folder_loader.h"
#include "mask.h"

namespace qarn::gui {

class FolderListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Name, Size, Type, Modified, ColumnCount };
  /// The entry's full path as exact bytes (a QByteArray).
  static constexpr int PathRole = Qt::UserRole + 1;
  /// True for a folder.
  static constexpr int IsFolderRole = Qt::UserRole + 2;

  explicit FolderListModel(QObject* parent = nullptr, FileSystem& fileSystem = SystemFileSystem());

  /// Shows the entries of `folder`; they arrive over the next moments.
  void SetFolder(const QByteArray& folder);
  const QByteArray& Folder() const { return folder_; }

  /// Reads the shown folder afresh; the current rows stay until the new ones
  /// arrive, so the list does not flash empty.
  void Refresh();

  /// Shows only the files whose names match `mask` (letter case ignored, the
  /// rules of a run's mask); an empty mask shows every file.
  void SetFilter(const QString& mask);

  /// True while the folder is being read.
  bool Loading() const { return loading_; }

  /// Why the folder could not be read (the system's message), once it has
  /// been tried; empty while it could, or while it is being read.
  const QString& Failure() const { return failure_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  void sort(int column, Qt::SortOrder order) override;

  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;
  Qt::DropActions supportedDropActions() const override;
  Qt::DropActions supportedDragActions() const override;

 signals:
  /// The folder has been read to its end.
  void loaded();
  /// Entries were moved by a drop; `folders` are the folders that changed.
  void entriesMoved(const QList<QByteArray>& folders);
  /// A rename or a move failed; for the standard error box.
  void operationFailed(const QString& message, const QString& details);

 private:
  void Receive(std::vector<ListedEntry> batch, bool last, std::vector<int> byName,
               const QString& failure);
  bool Shows(const ListedEntry& entry) const;
  bool Before(int a, int b) const;
  void SortAll(
      const std::vector<int>& byName);  // order_ in the current sort, from byName when it serves
  void Filter();                        // rows_ from order_
  template <typename Change>
  void Reorder(Change change);  // a change of rows_ that selections follow
  QString TypeOf(const ListedEntry& entry) const;
  QByteArray PathOf(const ListedEntry& entry) const;
  const ListedEntry& EntryAt(const QModelIndex& index) const;
  QByteArray DropFolder(int row, const QModelIndex& parent) const;

  FileSystem& fileSystem_;
  QByteArray folder_;
  std::vector<ListedEntry> entries_;  // as read
  std::vector<int> order_;            // indexes into entries_: all of them, sorted
  std::vector<int> rows_;             // order_ without the files the mask leaves out
  bool showAllFiles_ = true;
  Mask mask_{"*"};
  int sortColumn_ = Name;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  bool loading_ = false;
  QString failure_;
  bool replaceOnNextBatch_ = false;  // a refresh keeps the old rows until then
  QIcon folderIcon_;
  QIcon fileIcon_;
  mutable QHash<QString, QString> typeBySuffix_;
  FolderLoader loader_;
};

}  // namespace qarn::gui
