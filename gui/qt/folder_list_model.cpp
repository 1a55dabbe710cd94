#include "folder_list_model.h"

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QStyle>
#include <algorithm>

#include "entry_moves.h"

namespace qarn::gui {

namespace {

template <typename T>
int Compare(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

FolderListModel::FolderListModel(QObject* parent, FileSystem& fileSystem)
    : QAbstractTableModel(parent),
      fileSystem_(fileSystem),
      folderIcon_(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
      fileIcon_(QApplication::style()->standardIcon(QStyle::SP_FileIcon)),
      loader_(fileSystem, this,
              [this](std::vector<ListedEntry> batch, bool last, std::vector<int> byName,
                     const QString& failure) {
                Receive(std::move(batch), last, std::move(byName), failure);
              }) {}

void FolderListModel::SetFolder(const QByteArray& folder) {
  beginResetModel();
  folder_ = folder;
  entries_.clear();
  order_.clear();
  rows_.clear();
  failure_.clear();
  endResetModel();
  replaceOnNextBatch_ = false;
  loading_ = true;
  loader_.Start(folder_);
}

void FolderListModel::Refresh() {
  if (folder_.isEmpty()) return;
  replaceOnNextBatch_ = true;
  loading_ = true;
  loader_.Start(folder_);
}

void FolderListModel::SetFilter(const QString& mask) {
  const QByteArray bytes = QFile::encodeName(mask);
  showAllFiles_ = bytes.isEmpty();
  mask_ = Mask(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  beginResetModel();
  Filter();
  endResetModel();
}

void FolderListModel::Receive(std::vector<ListedEntry> batch, bool last, std::vector<int> byName,
                              const QString& failure) {
  if (replaceOnNextBatch_) {
    replaceOnNextBatch_ = false;
    beginResetModel();
    entries_ = std::move(batch);
    SortAll(byName);
    Filter();
    endResetModel();
  } else {
    std::vector<int> shown;
    for (ListedEntry& entry : batch) {
      const int index = static_cast<int>(entries_.size());
      order_.push_back(index);
      if (Shows(entry)) shown.push_back(index);
      entries_.push_back(std::move(entry));
    }
    if (!shown.empty()) {
      // Rows arrive in the folder's own order and are sorted once it has
      // been read; sorting every batch into place would move the rows under
      // the user's eyes again and again.
      const int first = static_cast<int>(rows_.size());
      beginInsertRows({}, first, first + static_cast<int>(shown.size()) - 1);
      rows_.insert(rows_.end(), shown.begin(), shown.end());
      endInsertRows();
    }
    if (last) {
      Reorder([&] {
        SortAll(byName);
        Filter();
      });
    }
  }
  if (last) {
    loading_ = false;
    failure_ = failure;
    emit loaded();
  }
}

bool FolderListModel::Shows(const ListedEntry& entry) const {
  if (entry.isFolder || showAllFiles_) return true;
  return mask_.Matches(
      std::string_view(entry.name.constData(), static_cast<std::size_t>(entry.name.size())));
}

bool FolderListModel::Before(int a, int b) const {
  const ListedEntry& x = entries_[static_cast<std::size_t>(a)];
  const ListedEntry& y = entries_[static_cast<std::size_t>(b)];
  // Folders come first whichever way the list is sorted.
  if (x.isFolder != y.isFolder) return x.isFolder;
  int order = 0;
  switch (sortColumn_) {
    case Size:
      order = Compare(x.size, y.size);
      break;
    case Type:
      order = QString::compare(TypeOf(x), TypeOf(y), Qt::CaseInsensitive);
      break;
    case Modified:
      order = Compare(x.modified, y.modified);
      break;
    default:
      break;
  }
  if (order == 0) order = CompareNames(x, y);
  return sortOrder_ == Qt::AscendingOrder ? order < 0 : order > 0;
}

void FolderListModel::SortAll(const std::vector<int>& byName) {
  if (sortColumn_ == Name && byName.size() == entries_.size()) {
    order_ = byName;
    if (sortOrder_ == Qt::DescendingOrder) {
      // Folders stay first: each group turns round on its own.
      const auto files = std::find_if(order_.begin(), order_.end(), [this](int i) {
        return !entries_[static_cast<std::size_t>(i)].isFolder;
      });
      std::reverse(order_.begin(), files);
      std::reverse(files, order_.end());
    }
    return;
  }
  order_.resize(entries_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
  std::sort(order_.begin(), order_.end(), [this](int a, int b) { return Before(a, b); });
}

void FolderListModel::Filter() {
  rows_.clear();
  for (int index : order_) {
    if (Shows(entries_[static_cast<std::size_t>(index)])) rows_.push_back(index);
  }
}

template <typename Change>
void FolderListModel::Reorder(Change change) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const std::vector<int> before = rows_;
  change();
  // Selections and the current row follow their entries to the new places.
  std::vector<int> newRowOfEntry(entries_.size(), -1);
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    newRowOfEntry[static_cast<std::size_t>(rows_[row])] = static_cast<int>(row);
  }
  const QModelIndexList old = persistentIndexList();
  QModelIndexList moved;
  moved.reserve(old.size());
  for (const QModelIndex& index : old) {
    const int entry = before[static_cast<std::size_t>(index.row())];
    const int row = newRowOfEntry[static_cast<std::size_t>(entry)];
    moved.append(row < 0 ? QModelIndex() : this->index(row, index.column()));
  }
  changePersistentIndexList(old, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FolderListModel::sort(int column, Qt::SortOrder order) {
  sortColumn_ = column;
  sortOrder_ = order;
  Reorder([this] {
    SortAll({});
    Filter();
  });
}

int FolderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

const ListedEntry& FolderListModel::EntryAt(const QModelIndex& index) const {
  return entries_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(index.row())])];
}

QByteArray FolderListModel::PathOf(const ListedEntry& entry) const {
  return JoinPath(folder_, entry.name);
}

QString FolderListModel::TypeOf(const ListedEntry& entry) const {
  if (entry.isFolder) return QStringLiteral("Folder");
  const qsizetype dot = entry.shownName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot == entry.shownName.size() - 1) return QStringLiteral("File");
  const QString suffix = entry.shownName.mid(dot + 1).toLower();
  auto known = typeBySuffix_.constFind(suffix);
  if (known != typeBySuffix_.constEnd()) return *known;
  // By the extension alone: the contents of 100,000 files are not read.
  static const QMimeDatabase mimes;
  const QMimeType mime =
      mimes.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
  QString type = mime.isDefault() ? suffix.toUpper() + QStringLiteral(" File") : mime.comment();
  if (!type.isEmpty()) type[0] = type[0].toUpper();
  typeBySuffix_.insert(suffix, type);
  return type;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ListedEntry& entry = EntryAt(index);
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case Name:
          return entry.shownName;
        case Size:
          if (entry.isFolder) return {};
          if (entry.size == 1) return QStringLiteral("1 byte");
          // Decimal units (1 kB = 1000 bytes), as GNOME's and KDE's file
          // managers show sizes; Qt's traditional format counts 1024 bytes
          // under the same name.
          return QLocale().formattedDataSize(entry.size, 1, QLocale::DataSizeSIFormat);
        case Type:
          return TypeOf(entry);
        case Modified:
          return QLocale().toString(QDateTime::fromMSecsSinceEpoch(entry.modified),
                                    QLocale::ShortFormat);
        default:
          return {};
      }
    case Qt::EditRole:
      return index.column() == Name ? QVariant(entry.shownName) : QVariant();
    case Qt::DecorationRole:
      if (index.column() != Name) return {};
      return entry.isFolder ? folderIcon_ : fileIcon_;
    case Qt::ForegroundRole:
      if (entry.compressed) return QColor(Qt::blue);
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() == Size) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case PathRole:
      return PathOf(entry);
    case IsFolderRole:
      return entry.isFolder;
    default:
      return {};
  }
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Name:
      return QStringLiteral("Name");
    case Size:
      return QStringLiteral("Size");
    case Type:
      return QStringLiteral("Type");
    case Modified:
      return QStringLiteral("Date Modified");
    default:
      return {};
  }
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
  if (index.column() == Name) flags |= Qt::ItemIsEditable;
  if (EntryAt(index).isFolder) flags |= Qt::ItemIsDropEnabled;
  return flags;
}

bool FolderListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != Name) return false;
  ListedEntry& entry =
      entries_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(index.row())])];
  const QByteArray newName = QFile::encodeName(value.toString());
  const QString failure = RenameEntry(fileSystem_, folder_, entry.name, newName);
  if (!failure.isEmpty()) {
    emit operationFailed(
        QStringLiteral("Cannot rename %1 to %2").arg(entry.shownName, value.toString()), failure);
    return false;
  }
  entry.name = newName;
  entry.shownName = QFile::decodeName(newName);
  entry.sortKey = entry.shownName.toCaseFolded();
  emit dataChanged(index, index);
  if (entry.isFolder) emit entriesMoved({folder_});
  return true;
}

QStringList FolderListModel::mimeTypes() const { return EntryMimeTypes(); }

QMimeData* FolderListModel::mimeData(const QModelIndexList& indexes) const {
  QList<QByteArray> paths;
  for (const QModelIndex& index : indexes) {
    if (index.isValid() && index.column() == Name) paths.append(PathOf(EntryAt(index)));
  }
  return MimeForEntries(paths);
}

QByteArray FolderListModel::DropFolder(int row, const QModelIndex& parent) const {
  Q_UNUSED(row);
  if (parent.isValid()) return EntryAt(parent).isFolder ? PathOf(EntryAt(parent)) : QByteArray();
  return folder_;
}

bool FolderListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                      int column, const QModelIndex& parent) const {
  Q_UNUSED(column);
  return action == Qt::MoveAction && !DropFolder(row, parent).isEmpty() &&
         !EntriesFromMime(data).isEmpty();
}

bool FolderListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                   int column, const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  const DropOutcome outcome = MoveDroppedEntries(fileSystem_, data, DropFolder(row, parent));
  emit entriesMoved(outcome.changed);
  if (!outcome.failures.empty()) {
    emit operationFailed(MoveFailuresText(outcome.failures), MoveFailuresDetails(outcome.failures));
  }
  // The moved rows leave through the refresh that entriesMoved brings, not
  // through the dragging view's removal of its rows.
  return false;
}

Qt::DropActions FolderListModel::supportedDropActions() const { return Qt::MoveAction; }
Qt::DropActions FolderListModel::supportedDragActions() const { return Qt::MoveAction; }

}  // namespace qarn::gui
