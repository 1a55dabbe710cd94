/*
 * Turns the browser's rows into Qt indexes, texts, icons and drag data, and hands Qt's edits,
 * sorts and drops back to it. Batches reach Receive by a queued call, so they join the rows in the
 * model's own thread, inside a model reset. While rows are held, batches queue up and are taken in
 * order of arrival at release. An index's row number is a position in the browser's row vector, so
 * indexes and row references last only until the rows next change place.
 */
#include "folder_list_model.h"

#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QMimeData>
#include <QMimeDatabase>
#include <QStyle>
#include <vector>

#include "entry_moves.h"

namespace qarn::gui {

namespace {

// Names and paths are the file system's bytes; shown as names are.
QByteArray Bytes(const Text& text) { return {text.data(), static_cast<qsizetype>(text.size())}; }
// The length goes along with the pointer, so the bytes pass unchanged whatever their encoding.
Text ToText(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}
// For display only: decoding can lose bytes that are no valid text, so paths are built from Bytes,
// never from this.
QString Shown(const Text& text) { return QFile::decodeName(Bytes(text)); }

}  // namespace

// The icons come from the application's style, so a QApplication must exist before the first
// model.
FolderListModel::FolderListModel(QObject* parent, FileSystem& fileSystem)
    : QAbstractTableModel(parent),
      folderIcon_(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
      fileIcon_(QApplication::style()->standardIcon(QStyle::SP_FileIcon)),
      browser_(fileSystem, [this](std::shared_ptr<FolderBrowser::Batch> batch) {
        // Events posted to an object that has gone are dropped, and the
        // browser ends its thread before the model goes.
        QMetaObject::invokeMethod(
            this, [this, batch = std::move(batch)] { Receive(batch); }, Qt::QueuedConnection);
      }) {}

void FolderListModel::SetFolder(const QByteArray& folder) {
  beginResetModel();
  folder_ = folder;
  // Batches held back belong to the previous folder. Those already posted but not yet delivered
  // are refused later by Wanted in Receive.
  waiting_.clear();
  browser_.Open(ToText(folder));
  endResetModel();
}

// No reset here: the rows change only when Receive accepts a batch of the new reading.
void FolderListModel::Refresh() { browser_.Reload(); }

void FolderListModel::SetFilter(const QString& mask) {
  // The mask is encoded as file names are, so that both are compared in the same form. It must be
  // set before Reload starts the reading that uses it.
  browser_.SetMask(ToText(QFile::encodeName(mask)));
  browser_.Reload();
}

QString FolderListModel::StateText() const { return Shown(browser_.StateText()); }

void FolderListModel::HoldRows(bool held) {
  // Set before the loop: with held_ still true, Receive would put each batch back in the queue.
  held_ = held;
  // held_ is tested each time round because Receive emits signals, and a handler may hold the rows
  // again; the rest then keeps waiting.
  while (!held_ && !waiting_.empty()) {
    // Taken out of the queue before Receive runs, so a handler that calls SetFolder, which clears
    // the queue, does not destroy the batch in use.
    const std::shared_ptr<FolderBrowser::Batch> batch = std::move(waiting_.front());
    waiting_.pop_front();
    Receive(batch);
  }
}

void FolderListModel::Receive(const std::shared_ptr<FolderBrowser::Batch>& batch) {
  if (held_) {
    waiting_.push_back(batch);
    return;
  }
  // Asked when a batch is taken, not when it arrives, since a held batch can go stale while it
  // waits.
  if (!browser_.Wanted(*batch)) return;
  // A batch's rows go to their sorted places among the rows shown, so that
  // the rows never move under the user's eyes once all have come; the view
  // keeps its selection through the reset by the rows' marks.
  beginResetModel();
  browser_.Accept(*batch);
  endResetModel();
  // After the reset has ended, so listeners find the full rows. A refused batch never gets here,
  // so an abandoned reading does not report itself loaded.
  if (batch->last) emit loaded();
}

// Sorts in place and moves the persistent indexes along. With rows c, a, b the marks are 0, 1, 2;
// sorted to a, b, c they read 1, 2, 0, which gives newRowOf = {2, 0, 1}: an index on c moves from
// row 0 to row 2.
void FolderListModel::sort(int column, Qt::SortOrder order) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<BrowserRow>& rows = browser_.MutableRows();
  // Each row carries its old place through the sort, so that selections
  // and the current row follow their entries.
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // This borrows the field MarksOf gives to the view: marks set before a sort are lost, and each
    // row leaves it with 0.
    rows[row].viewMarks = static_cast<std::uint32_t>(row);
  }
  // The cast needs Column and SortColumn to number the columns alike. `rows` is used again below,
  // so the order must be applied to that same vector.
  browser_.SetOrder({static_cast<SortColumn>(column), order == Qt::AscendingOrder});
  std::vector<int> newRowOf(rows.size());
  for (std::size_t row = 0; row < rows.size(); ++row) {
    newRowOf[rows[row].viewMarks] = static_cast<int>(row);
    rows[row].viewMarks = 0;
  }
  const QModelIndexList old = persistentIndexList();
  QModelIndexList moved;
  moved.reserve(old.size());
  for (const QModelIndex& index : old) {
    moved.append(this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column()));
  }
  // The two lists are matched by position, so `moved` needs one entry for each in `old`, in the
  // same order.
  changePersistentIndexList(old, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FolderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(browser_.Rows().size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

// No range check: callers pass a valid index of the current rows.
const BrowserRow& FolderListModel::RowAt(const QModelIndex& index) const {
  return browser_.Rows()[static_cast<std::size_t>(index.row())];
}

QByteArray FolderListModel::PathOf(const BrowserRow& row) const {
  return JoinPath(folder_, Bytes(row.name));
}

QString FolderListModel::TypeOf(const BrowserRow& row) const {
  if (row.isFolder) return QStringLiteral("Folder");
  const QString name = Shown(row.name);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // No dot, or a dot at the end ("README", "notes."), means no extension. ".hidden" has its dot at
  // 0 and so counts as having the extension "hidden"; "archive.tar.gz" gives "gz".
  if (dot < 0 || dot == name.size() - 1) return QStringLiteral("File");
  const QString suffix = name.mid(dot + 1).toLower();
  auto known = typeBySuffix_.constFind(suffix);
  if (known != typeBySuffix_.constEnd()) return *known;
  // By the extension alone: the contents of 100,000 files are not read.
  static const QMimeDatabase mimes;
  // The made-up name "x." plus suffix makes the answer depend on the suffix alone, which is what
  // lets typeBySuffix_ keep it for every file that shares it.
  const QMimeType mime =
      mimes.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
  QString type = mime.isDefault() ? suffix.toUpper() + QStringLiteral(" File") : mime.comment();
  // A MIME type's comment may be empty, and type[0] needs a first character.
  if (!type.isEmpty()) type[0] = type[0].toUpper();
  typeBySuffix_.insert(suffix, type);
  return type;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const BrowserRow& row = RowAt(index);
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case Name:
          return Shown(row.name);
        case Size:
          if (row.isFolder) return {};
          if (row.size == 1) return QStringLiteral("1 byte");
          // Decimal units (1 kB = 1000 bytes), as GNOME's and KDE's file
          // managers show sizes; Qt's traditional format counts 1024 bytes
          // under the same name.
          return QLocale().formattedDataSize(static_cast<qint64>(row.size), 1,
                                             QLocale::DataSizeSIFormat);
        case Type:
          return TypeOf(row);
        case Modified:
          // Milliseconds: 5 seconds and 250000000 nanoseconds give 5250.
          return QLocale().toString(
              QDateTime::fromMSecsSinceEpoch(row.modified.seconds * 1000 +
                                             row.modified.nanoseconds / 1000000),
              QLocale::ShortFormat);
        default:
          return {};
      }
    case Qt::EditRole:
      return index.column() == Name ? QVariant(Shown(row.name)) : QVariant();
    case Qt::DecorationRole:
      if (index.column() != Name) return {};
      return row.isFolder ? folderIcon_ : fileIcon_;
    case Qt::ForegroundRole:
      if (row.compressed) return QColor(Qt::blue);
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() == Size) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case PathRole:
      return PathOf(row);
    case IsFolderRole:
      return row.isFolder;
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
  // The invalid index stands for the space beside the rows; a drop there goes to the shown folder
  // (DropFolder).
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
  if (index.column() == Name) flags |= Qt::ItemIsEditable;
  if (RowAt(index).isFolder) flags |= Qt::ItemIsDropEnabled;
  return flags;
}

bool FolderListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != Name) return false;
  const Text newName = ToText(QFile::encodeName(value.toString()));
  // A failure text means an error to report. No failure but an unchanged name means the rename was
  // dropped silently. Only a row that now bears the new name counts as done.
  const Text failure = browser_.Rename(static_cast<std::size_t>(index.row()), newName);
  if (!failure.empty()) {
    emit operationFailed(Shown(failure), {});
    return false;
  }
  const BrowserRow& row = RowAt(index);
  if (row.name != newName) return false;  // given up
  emit dataChanged(index, index);
  // A file's rename sends only dataChanged; a folder's also names the folder that holds it.
  if (row.isFolder) emit entriesMoved({folder_});
  return true;
}

QStringList FolderListModel::mimeTypes() const { return EntryMimeTypes(); }

QMimeData* FolderListModel::mimeData(const QModelIndexList& indexes) const {
  QList<QByteArray> paths;
  for (const QModelIndex& index : indexes) {
    // A view may pass one index for each cell of a selected row; taking the Name column alone
    // lists each entry once.
    if (index.isValid() && index.column() == Name) paths.append(PathOf(RowAt(index)));
  }
  return MimeForEntries(paths);
}

QByteArray FolderListModel::DropFolder(const QModelIndex& parent) const {
  // Empty means no target: a file row takes no drop, which canDropMimeData turns into a refusal.
  if (parent.isValid()) return RowAt(parent).isFolder ? PathOf(RowAt(parent)) : QByteArray();
  return folder_;
}

bool FolderListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int /*row*/,
                                      int /*column*/, const QModelIndex& parent) const {
  return action == Qt::MoveAction && !DropFolder(parent).isEmpty() &&
         !EntriesFromMime(data).isEmpty();
}

bool FolderListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                   int column, const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  const QByteArray target = DropFolder(parent);
  // The target comes first, then each source folder once: dropping /a/x and /a/y on /a/sub gives
  // {/a/sub, /a}.
  QList<QByteArray> changed = {target};
  std::vector<Text> paths;
  for (const QByteArray& path : EntriesFromMime(data)) {
    paths.push_back(ToText(path));
    if (!changed.contains(ParentOf(path))) changed.append(ParentOf(path));
  }
  // One drop can move some entries and fail on others, so both signals may follow; the failures
  // share one message, a line each.
  const FolderBrowser::DropOutcome outcome = browser_.MoveInto(paths, ToText(target));
  if (outcome.moved) emit entriesMoved(changed);
  if (!outcome.failures.empty()) {
    QStringList lines;
    for (const Text& failure : outcome.failures) lines.append(Shown(failure));
    emit operationFailed(lines.join(QLatin1Char('\n')), {});
  }
  // The moved rows leave through the list's reading afresh, not through
  // the dragging view's removal of its rows.
  return false;
}

Qt::DropActions FolderListModel::supportedDropActions() const { return Qt::MoveAction; }
Qt::DropActions FolderListModel::supportedDragActions() const { return Qt::MoveAction; }

}  // namespace qarn::gui
