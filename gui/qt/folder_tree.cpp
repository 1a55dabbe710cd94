#include "folder_tree.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "entry_moves.h"
#include "rename_editor.h"

namespace qarn::gui {

FolderTree::FolderTree(QWidget* parent, FileSystem& fileSystem)
    : QTreeView(parent), fileSystem_(fileSystem), model_(new FolderTreeModel(this, fileSystem)) {
  setModel(model_);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setIndentation(19);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setItemDelegate(new RenameDelegate(this));
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  // A folder under a dragged item opens after two seconds.
  setAutoExpandDelay(2000);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);

  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FolderTree::OnSelectionChanged);
  connect(model_, &FolderTreeModel::folderRenamed, this,
          [this](const QByteArray&, const QByteArray& to) {
            // The selected folder or one above it has a new path now.
            const std::optional<QByteArray> selected = SelectedFolder();
            if (selected && (*selected == to || selected->startsWith(JoinPath(to, {})))) {
              announced_ = selected;
              emit folderSelected(*selected);
            }
          });
  OpenTowardsHome();
}

void FolderTree::OpenTowardsHome() {
  expand(model_->RootIndex());
  const QModelIndex home = model_->IndexOfPath(QFile::encodeName(QDir::homePath()));
  if (!home.isValid()) return;
  for (QModelIndex above = home.parent(); above.isValid(); above = above.parent()) expand(above);
  home_ = home;
}

void FolderTree::showEvent(QShowEvent* event) {
  QTreeView::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  // Only once shown has the view its size; scrolled before, it would show
  // the middle of "/". A folder selected meanwhile (SelectFolder) wins.
  QTimer::singleShot(0, this, [this] {
    if (currentIndex().isValid()) {
      ScrollToRow(currentIndex(), PositionAtCenter);
    } else if (home_.isValid()) {
      // The home folder is marked as the place to start from, and the keys
      // move on from it; it is not chosen, which a run would then order.
      selectionModel()->setCurrentIndex(home_, QItemSelectionModel::NoUpdate);
      ScrollToRow(home_, PositionAtCenter);
    }
  });
}

void FolderTree::ScrollToRow(const QModelIndex& index, ScrollHint hint) {
  // QTreeView centres a row sideways too; the one column is as wide as the
  // deepest row, so that would cut the icons and names of every row off at
  // the left. Rows always start at the left edge.
  scrollTo(index, hint);
  horizontalScrollBar()->setValue(0);
}

void FolderTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  // Styles mark the current row only while the tree has the focus; the home
  // folder marked at start must show without it.
  if (index == currentIndex() && !selectionModel()->isSelected(index)) {
    QColor tint = option.palette.color(QPalette::Highlight);
    painter->save();
    // Inside the row by half the pen's width: scaled by 2, a line on the
    // edge would spill into the neighbours, which do not repaint when the
    // current row moves on.
    painter->setPen(QPen(tint, 1));
    tint.setAlpha(40);
    painter->setBrush(tint);
    painter->drawRect(QRectF(visualRect(index)).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
  }
  QTreeView::drawRow(painter, option, index);
}

std::optional<QByteArray> FolderTree::SelectedFolder() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return std::nullopt;
  return model_->PathOf(selected.front());
}

bool FolderTree::SelectFolder(const QByteArray& path) {
  const QModelIndex index = model_->IndexOfPath(path);
  if (!index.isValid()) return false;
  for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) expand(above);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  // Before the window is first shown the view does not have its size yet;
  // showEvent scrolls once more when it has.
  ScrollToRow(index, EnsureVisible);
  return true;
}

QModelIndex FolderTree::Reread(const QModelIndex& node) {
  const QModelIndex existing = model_->NearestExisting(node);
  const QByteArray parent = model_->PathOf(existing);
  selectionLost_ = false;
  model_->Reread(existing,
                 [this, &parent](const QByteArray& gone, const QList<QByteArray>& arrived) {
                   return SelectionRenamedTo(parent, gone, arrived);
                 });
  if (selectionLost_) {
    selectionLost_ = false;
    emit selectionGone();
  }
  return existing;
}

QByteArray FolderTree::SelectionRenamedTo(const QByteArray& parent, const QByteArray& gone,
                                          const QList<QByteArray>& arrived) {
  const std::optional<QByteArray> selected = SelectedFolder();
  if (!selected || !selectedIdentity_) return {};
  const QByteArray was = JoinPath(parent, gone);
  if (*selected != was && !selected->startsWith(JoinPath(was, {}))) return {};
  const QByteArray below = selected->mid(was.size());
  for (const QByteArray& name : arrived) {
    const QByteArray candidate = JoinPath(parent, name) + below;
    const std::optional<FileIdentity> identity = fileSystem_.IdentityOf(
        Text(candidate.constData(), static_cast<std::size_t>(candidate.size())));
    if (identity == selectedIdentity_) return name;
  }
  return {};
}

void FolderTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  // Left to itself the view would select a sibling or the parent of a
  // selected row that goes: nothing is selected instead.
  for (QModelIndex node = currentIndex(); node.isValid(); node = node.parent()) {
    if (node.parent() != parent || node.row() < start || node.row() > end) continue;
    if (selectionModel()->hasSelection()) selectionLost_ = true;
    selectionModel()->clear();
    selectedIdentity_.reset();
    announced_.reset();
    break;
  }
  QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void FolderTree::Refresh() {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  const QModelIndex node = Reread(selected.isEmpty() ? model_->RootIndex() : selected.front());
  expand(node);
  // New subfolders show below the folder, as far as the folder stays in view.
  const int children = model_->rowCount(node);
  if (children > 0) ScrollToRow(model_->index(children - 1, 0, node), EnsureVisible);
  ScrollToRow(node, EnsureVisible);
}

void FolderTree::RereadOpenFolders() {
  // Gathered first: reading a folder may drop open folders below it.
  QList<QPersistentModelIndex> open;
  QList<QModelIndex> pending = {model_->RootIndex()};
  while (!pending.isEmpty()) {
    const QModelIndex node = pending.takeLast();
    if (!isExpanded(node) || model_->canFetchMore(node)) continue;
    open.append(node);
    for (int row = 0; row < model_->rowCount(node); ++row)
      pending.append(model_->index(row, 0, node));
  }
  // Folders that arrive above the selected one would push it out of sight;
  // one that was in sight stays so.
  const QModelIndex selected = currentIndex();
  const QRect row = visualRect(selected);
  const bool inSight = selected.isValid() && row.top() >= 0 && row.bottom() < viewport()->height();
  for (const QPersistentModelIndex& node : open) {
    if (node.isValid()) model_->Reread(node);
  }
  if (inSight && currentIndex().isValid()) ScrollToRow(currentIndex(), EnsureVisible);
}

void FolderTree::RefreshFolder(const QByteArray& path) {
  // Only a folder the tree shows already is read again; IndexOfPath would
  // read every folder on the way.
  QModelIndex node = model_->RootIndex();
  for (const QByteArray& part : path.split('/')) {
    if (part.isEmpty()) continue;
    QModelIndex next;
    for (int row = 0; row < model_->rowCount(node); ++row) {
      const QModelIndex child = model_->index(row, 0, node);
      if (NameOf(model_->PathOf(child)) == part) next = child;
    }
    if (!next.isValid()) return;
    node = next;
  }
  if (!model_->canFetchMore(node) || model_->NearestExisting(node) != node) Reread(node);
}

void FolderTree::OnSelectionChanged() {
  // The selection model also reports a change when rows come or go around
  // the selected one, as when another program makes a folder beside it:
  // the same folder is not announced again, which would undo the status
  // of a run that just ended.
  const std::optional<QByteArray> selected = SelectedFolder();
  if (selected == announced_) return;
  announced_ = selected;
  if (!selected) return;
  selectedIdentity_ = fileSystem_.IdentityOf(
      Text(selected->constData(), static_cast<std::size_t>(selected->size())));
  emit folderSelected(*selected);
}

}  // namespace qarn::gui
