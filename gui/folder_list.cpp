/*
 * Shows one folder through a model that does the reading, filtering and sorting, and turns the
 * user's wish to go elsewhere into a signal. Activating a folder row or going up emits
 * folderOpened but leaves the list as it is. The contents change once ShowFolder is called, so
 * whoever receives the signal has to see to that.
 */
#include "folder_list.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "entry_moves.h"

namespace qarn::gui {

FolderList::FolderList(QWidget* parent, FileSystem& fileSystem)
    : QTreeView(parent), model_(new FolderListModel(this, fileSystem)) {
  // Has to come before the header is sized below, as a header without a model has no columns to
  // resize.
  setModel(model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Rows of one height let the view skip measuring 100,000 of them.
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setSortingEnabled(true);
  sortByColumn(FolderListModel::Name, Qt::AscendingOrder);
  header()->setStretchLastSection(true);
  header()->resizeSection(FolderListModel::Name, 150);
  header()->resizeSection(FolderListModel::Size, 64);
  header()->resizeSection(FolderListModel::Type, 90);

  connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    if (index.data(FolderListModel::IsFolderRole).toBool()) {
      emit folderOpened(index.data(FolderListModel::PathRole).toByteArray());
    }
  });
}

void FolderList::ShowFolder(const QByteArray& folder) { model_->SetFolder(folder); }

void FolderList::Refresh() { model_->Refresh(); }

void FolderList::SetFileFilter(const QString& mask) { model_->SetFilter(mask); }

void FolderList::keyPressEvent(QKeyEvent* event) {
  const bool up = (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) ||
                  (event->key() == Qt::Key_Up && event->modifiers() == Qt::AltModifier);
  if (up && state() != QAbstractItemView::EditingState) {
    // With no folder shown, or at the root, nothing is emitted, yet the key counts as handled.
    // While a name is being edited, the keys go to the base class instead.
    if (!Folder().isEmpty() && Folder() != "/") emit folderOpened(ParentOf(Folder()));
    return;
  }
  QTreeView::keyPressEvent(event);
}

}  // namespace qarn::gui
