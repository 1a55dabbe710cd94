// The folder list's model: Qt's binding of the core's folder browser
// (gui/core/folder_browser.h), which reads, filters and sorts the folder and
// renames and moves in it. Here are only what Qt asks for: the rows as
// model indexes, their icons and shown texts, drag data, and the queued
// call that brings each batch of rows to the window's thread.
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <deque>
#include <memory>

#include "file_system.h"
#include "folder_browser.h"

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

  /// Shows only the files whose names match `mask` (the engine's mask, as a
  /// run applies it), from a reading that starts now.
  void SetFilter(const QString& mask);

  /// True while the folder is being read.
  bool Loading() const { return browser_.Reading(); }

  /// What the list says of its folder besides its rows (ListStateText):
  /// that it cannot be read, and why, or that it has gone; else empty.
  QString StateText() const;

  /// While held, batches wait (a name is being edited: a reset would end
  /// the edit); on release they are taken.
  void HoldRows(bool held);

  /// The view's marks on row `row` (BrowserRow::viewMarks), which stay with
  /// the row while rows come in and change places.
  std::uint32_t& MarksOf(int row) {
    return browser_.MutableRows()[static_cast<std::size_t>(row)].viewMarks;
  }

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
  void Receive(const std::shared_ptr<FolderBrowser::Batch>& batch);
  QString TypeOf(const BrowserRow& row) const;
  QByteArray PathOf(const BrowserRow& row) const;
  const BrowserRow& RowAt(const QModelIndex& index) const;
  QByteArray DropFolder(const QModelIndex& parent) const;

  QByteArray folder_;
  QIcon folderIcon_;
  QIcon fileIcon_;
  mutable QHash<QString, QString> typeBySuffix_;
  bool held_ = false;
  std::deque<std::shared_ptr<FolderBrowser::Batch>> waiting_;
  // Last: its thread ends before anything it hands batches to goes.
  FolderBrowser browser_;
};

}  // namespace qarn::gui
