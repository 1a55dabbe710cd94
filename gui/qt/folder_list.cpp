#include "folder_list.h"

#include <QDateTime>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaObject>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "entry_moves.h"
#include "rename_editor.h"

namespace qarn::gui {

FolderList::FolderList(QWidget* parent, FileSystem& fileSystem)
    : QTreeView(parent), model_(new FolderListModel(this, fileSystem)), changes_([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
              Refresh();
              emit folderChanged(Folder());
            },
            Qt::QueuedConnection);
      }) {
  setModel(model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Rows of one height let the view skip measuring 100,000 of them.
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setItemDelegate(new RenameDelegate(this, FolderListModel::IsFolderRole));
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setSortingEnabled(true);
  sortByColumn(FolderListModel::Name, Qt::AscendingOrder);
  header()->setStretchLastSection(true);
  // The widths made for Tahoma 8 pt, or what the font in use needs for a
  // typical size, type and date.
  ensurePolished();
  header()->ensurePolished();
  const QFontMetrics metrics = fontMetrics();
  const int padding = header()->sectionSizeHint(FolderListModel::Size) -
                      header()->fontMetrics().horizontalAdvance(QStringLiteral("Size"));
  const QString sampleDate =
      QLocale().toString(QDateTime(QDate(2024, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
  header()->resizeSection(FolderListModel::Name, 150);
  header()->resizeSection(
      FolderListModel::Size,
      std::max(64, metrics.horizontalAdvance(QStringLiteral("999.9 KB")) + padding));
  header()->resizeSection(
      FolderListModel::Type,
      std::max(90, metrics.horizontalAdvance(QStringLiteral("JPEG image")) + padding));
  modifiedWidth_ = std::max({metrics.horizontalAdvance(sampleDate) + padding,
                             header()->sectionSizeHint(FolderListModel::Modified)});

  connect(model_, &FolderListModel::loaded, viewport(), qOverload<>(&QWidget::update));
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &FolderList::MarkSelection);
  connect(model_, &QAbstractItemModel::modelReset, this, &FolderList::RestoreSelection);
  connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    if (index.data(FolderListModel::IsFolderRole).toBool()) {
      emit folderOpened(index.data(FolderListModel::PathRole).toByteArray());
    }
  });
}

QSize FolderList::sizeHint() const {
  int width = 0;
  for (int column = 0; column < FolderListModel::Modified; ++column) {
    width += header()->sectionSize(column);
  }
  width += modifiedWidth_ + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return {width, QTreeView::sizeHint().height()};
}

void FolderList::ShowFolder(const QByteArray& folder) {
  // Watched before it is read: nothing that arrives meanwhile goes unseen.
  changes_.Watch(Text(folder.constData(), static_cast<std::size_t>(folder.size())));
  model_->SetFolder(folder);
}

void FolderList::Refresh() {
  // Watched anew, as the Win32 list does: a folder made again under its
  // name is another one to watch.
  changes_.Watch(Text(Folder().constData(), static_cast<std::size_t>(Folder().size())));
  model_->Refresh();
}

void FolderList::SetWatchPaused(bool paused) { changes_.SetPaused(paused); }

void FolderList::SetFileFilter(const QString& mask) { model_->SetFilter(mask); }

QString FolderList::Notice() const { return model_->StateText(); }

namespace {

// The view's marks on a row (BrowserRow::viewMarks).
constexpr std::uint32_t kSelected = 1;
constexpr std::uint32_t kCurrent = 2;

}  // namespace

void FolderList::MarkSelection() {
  const int rows = model_->rowCount();
  for (const QModelIndex& index : selectionModel()->selectedRows()) {
    if (index.row() < rows) model_->MarksOf(index.row()) |= kSelected;
  }
  const QModelIndex current = currentIndex();
  if (current.isValid() && current.row() < rows) model_->MarksOf(current.row()) |= kCurrent;
}

void FolderList::RestoreSelection() {
  QItemSelection selection;
  int current = -1;
  const int rows = model_->rowCount();
  const int lastColumn = FolderListModel::ColumnCount - 1;
  for (int row = 0; row < rows; ++row) {
    std::uint32_t& marks = model_->MarksOf(row);
    if (marks == 0) continue;
    if ((marks & kCurrent) != 0) current = row;
    if ((marks & kSelected) != 0) {
      int end = row;
      while (end + 1 < rows && (model_->MarksOf(end + 1) & kSelected) != 0) {
        if ((model_->MarksOf(end + 1) & kCurrent) != 0) current = end + 1;
        model_->MarksOf(end + 1) = 0;
        ++end;
      }
      selection.select(model_->index(row, 0), model_->index(end, lastColumn));
      row = end;
    }
    marks = 0;
  }
  if (current >= 0) {
    selectionModel()->setCurrentIndex(model_->index(current, 0), QItemSelectionModel::NoUpdate);
  }
  if (!selection.isEmpty()) selectionModel()->select(selection, QItemSelectionModel::Select);
}

bool FolderList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool editing = QTreeView::edit(index, trigger, event);
  if (editing) model_->HoldRows(true);
  return editing;
}

void FolderList::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTreeView::closeEditor(editor, hint);
  model_->HoldRows(false);
}

void FolderList::paintEvent(QPaintEvent* event) {
  QTreeView::paintEvent(event);
  // An empty list alone would pass for an empty folder.
  const QString notice = Notice();
  if (notice.isEmpty() || model_->rowCount() > 0) return;
  QPainter painter(viewport());
  const int margin = fontMetrics().height();
  painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, notice);
}

void FolderList::keyPressEvent(QKeyEvent* event) {
  const bool up = (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) ||
                  (event->key() == Qt::Key_Up && event->modifiers() == Qt::AltModifier);
  if (up && state() != QAbstractItemView::EditingState) {
    if (!Folder().isEmpty() && Folder() != "/") emit folderOpened(ParentOf(Folder()));
    return;
  }
  QTreeView::keyPressEvent(event);
}

}  // namespace qarn::gui
