#include "folder_list.h"

#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "entry_moves.h"
#include "rename_editor.h"

namespace qarn::gui {

FolderList::FolderList(QWidget* parent, FileSystem& fileSystem)
    : QTreeView(parent),
      model_(new FolderListModel(this, fileSystem)),
      watch_(new FolderWatch(this)) {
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
  connect(watch_, &FolderWatch::changed, this, [this] {
    Refresh();
    emit folderChanged(Folder());
  });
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
  model_->SetFolder(folder);
  watch_->Watch(folder);
}

void FolderList::Refresh() {
  // What changed until now is read with it.
  watch_->Forget();
  model_->Refresh();
}

void FolderList::SetWatchPaused(bool paused) { watch_->SetPaused(paused); }

void FolderList::SetFileFilter(const QString& mask) { model_->SetFilter(mask); }

QString FolderList::Notice() const {
  if (model_->Failure().isEmpty()) return {};
  return QStringLiteral("This folder cannot be read.\n%1").arg(model_->Failure());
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
