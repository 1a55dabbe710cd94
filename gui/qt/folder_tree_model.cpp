/*
 * Presents the file system's folders as a one-column tree whose nodes are read on demand. Each
 * index carries a pointer to its node, and an invisible node above "/" stands for the invalid
 * index. Load fills a node the first time its subfolders are needed; Reread merges a fresh listing
 * into a loaded node, keeping the nodes that are still there so that indexes and open subtrees
 * survive. Changes to the rows are wrapped in the model's begin and end calls, on which attached
 * views depend. Renames and drops act on the disk first and are then announced by signals.
 */
#include "folder_tree_model.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStyle>
#include <algorithm>

#include "entry_moves.h"

namespace qarn::gui {

// Owned by its parent through a unique_ptr, so its address stays the same while siblings come, go
// or move; that is why an index may hold the bare pointer. Removing a node frees its whole
// subtree.
struct FolderTreeModel::Node {
  QByteArray name;  // "/" for the root
  QString shown;
  // Null only in the invisible root.
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;  // sorted by Before
  // True once the subfolders were read, even if none were found; false means that they are not
  // known yet.
  bool loaded = false;
  bool compressed = false;
};

namespace {

using Node = FolderTreeModel::Node;

// The bytes break ties, so that names differing only by case keep a fixed order: "Docs" before
// "docs".
bool Before(const Node& a, const Node& b) {
  const int byText = QString::compare(a.shown, b.shown, Qt::CaseInsensitive);
  return byText != 0 ? byText < 0 : a.name < b.name;
}

std::unique_ptr<Node> MakeNode(QByteArray name, Node* parent) {
  auto node = std::make_unique<Node>();
  // Decoded before the name is moved away below.
  node->shown = QFile::decodeName(name);
  node->name = std::move(name);
  node->parent = parent;
  return node;
}

// The subfolders of `path`, hidden ones and links to folders included, sorted.
std::vector<std::unique_ptr<Node>> ReadSubfolders(FileSystem& fileSystem, const QByteArray& path,
                                                  Node* parent) {
  std::vector<std::unique_ptr<Node>> folders;
  // A folder that cannot be read shows no subfolders.
  (void)fileSystem.ListFolder(
      Text(path.constData(), static_cast<std::size_t>(path.size())), ListScope::FoldersOnly,
      [&](const FolderEntry& entry) {
        auto node = MakeNode(
            QByteArray(entry.name.data(), static_cast<qsizetype>(entry.name.size())), parent);
        node->compressed = entry.compressed;
        folders.push_back(std::move(node));
        return true;
      });
  std::sort(folders.begin(), folders.end(),
            [](const auto& a, const auto& b) { return Before(*a, *b); });
  return folders;
}

// Needs a node that has a parent and is among its children, so never the invisible root. The
// search goes through the siblings one by one.
int RowOf(const Node* node) {
  const auto& siblings = node->parent->children;
  const auto it = std::find_if(siblings.begin(), siblings.end(),
                               [node](const auto& sibling) { return sibling.get() == node; });
  return static_cast<int>(it - siblings.begin());
}

}  // namespace

FolderTreeModel::FolderTreeModel(QObject* parent, FileSystem& fileSystem)
    : QAbstractItemModel(parent),
      fileSystem_(fileSystem),
      invisibleRoot_(std::make_unique<Node>()),
      folderIcon_(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
      homeIcon_(QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon)),
      home_(QFile::encodeName(QDir::homePath())) {
  // Marked as loaded because it has no path to list; its one child is "/".
  invisibleRoot_->loaded = true;
  invisibleRoot_->children.push_back(MakeNode(QByteArrayLiteral("/"), invisibleRoot_.get()));
}

FolderTreeModel::~FolderTreeModel() = default;

QModelIndex FolderTreeModel::RootIndex() const { return index(0, 0); }

// An invalid index means the invisible root, so a view that asks for top-level rows gets "/".
// IndexOf maps back the same way.
FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : invisibleRoot_.get();
}

QModelIndex FolderTreeModel::IndexOf(Node* node) const {
  if (node == invisibleRoot_.get()) return {};
  return createIndex(RowOf(node), 0, node);
}

// Climbs to "/" and collects the names on the way, then joins them downwards: for b inside a the
// chain is [a, b], joined onto "/". The path is built from the nodes alone, without a look at the
// disk.
QByteArray FolderTreeModel::PathOf(const QModelIndex& index) const {
  const Node* node = NodeOf(index);
  if (node == invisibleRoot_.get()) return {};
  QList<const Node*> chain;
  for (; node->parent != invisibleRoot_.get(); node = node->parent) chain.prepend(node);
  QByteArray path = node->name;  // the root "/"
  for (const Node* step : chain) path = JoinPath(path, step->name);
  return path;
}

// Takes absolute paths only. Empty parts are skipped, so "/a//b/" leads to the same node as
// "/a/b", and "/" to the root node.
QModelIndex FolderTreeModel::IndexOfPath(const QByteArray& path) {
  if (!path.startsWith('/')) return {};
  Node* node = invisibleRoot_->children.front().get();
  for (const QByteArray& part : path.split('/')) {
    if (part.isEmpty()) continue;
    node = ChildOnTheWay(node, part);
    if (node == nullptr) return {};
  }
  return IndexOf(node);
}

FolderTreeModel::Node* FolderTreeModel::ChildOnTheWay(Node* node, const QByteArray& name) {
  const auto find = [node, &name]() -> Node* {
    const auto it = std::find_if(node->children.begin(), node->children.end(),
                                 [&name](const auto& child) { return child->name == name; });
    return it != node->children.end() ? it->get() : nullptr;
  };
  const bool readBefore = node->loaded;
  Load(node);
  Node* child = find();
  // Only a listing from before this call can be out of date, so one just read is not read twice.
  // Reread changes the node's children but not the node itself: the pointer stays good, while the
  // child must be searched for again.
  if (child == nullptr && readBefore) {
    Reread(IndexOf(node));
    child = find();
  }
  return child;
}

// With /a/b/c, where b was deleted, c and b fail the test and a is returned. The climb ends at "/"
// without testing it, and an invalid index comes back as it is.
QModelIndex FolderTreeModel::NearestExisting(const QModelIndex& index) const {
  QModelIndex node = index;
  while (node.parent().isValid()) {
    const QByteArray path = PathOf(node);
    if (fileSystem_.IsDirectory(Text(path.constData(), static_cast<std::size_t>(path.size())))) {
      break;
    }
    node = node.parent();
  }
  return node;
}

void FolderTreeModel::Load(Node* node) {
  if (node->loaded) return;
  std::vector<std::unique_ptr<Node>> children =
      ReadSubfolders(fileSystem_, PathOf(IndexOf(node)), node);
  // Set before the rows are announced, so that a view reacting to them does not fetch again, and
  // before the return for an empty folder, which has no row range to announce.
  node->loaded = true;
  if (children.empty()) return;
  beginInsertRows(IndexOf(node), 0, static_cast<int>(children.size()) - 1);
  node->children = std::move(children);
  endInsertRows();
}

// The binary search relies on the children being in the order of Before. The row is worked out
// first because the views must be told of it before the insertion.
void FolderTreeModel::InsertChild(const QModelIndex& parentIndex, Node* parent,
                                  std::unique_ptr<Node> child) {
  const auto at = std::lower_bound(parent->children.begin(), parent->children.end(), child,
                                   [](const auto& a, const auto& b) { return Before(*a, *b); });
  const int row = static_cast<int>(at - parent->children.begin());
  beginInsertRows(parentIndex, row, row);
  parent->children.insert(at, std::move(child));
  endInsertRows();
}

void FolderTreeModel::RenameChild(const QModelIndex& parentIndex, int row, const QByteArray& name) {
  Node* parent = NodeOf(parentIndex);
  auto& children = parent->children;
  Node* child = children[static_cast<std::size_t>(row)].get();
  // Taken while the node still has its old name; folderRenamed reports both paths.
  const QByteArray from = PathOf(IndexOf(child));
  child->name = name;
  child->shown = QFile::decodeName(name);
  // Its place among the others, counted without it.
  int place = 0;
  for (int other = 0; other < static_cast<int>(children.size()); ++other) {
    if (other != row && Before(*children[static_cast<std::size_t>(other)], *child)) ++place;
  }
  // The move's target is counted with the moving row still in place, unlike `place`. In A, B, C, D
  // with B renamed to E, row is 1 and place 3, so 4 is passed; erasing leaves A, C, D, and
  // inserting at 3 gives A, C, D, E.
  if (place != row) {
    // A move keeps the node's subtree, and the selection in it.
    beginMoveRows(parentIndex, row, row, parentIndex, place > row ? place + 1 : place);
    std::unique_ptr<Node> moving = std::move(children[static_cast<std::size_t>(row)]);
    children.erase(children.begin() + row);
    children.insert(children.begin() + place, std::move(moving));
    endMoveRows();
  }
  // Looked up after the move, as the row may be another one now.
  const QModelIndex renamed = IndexOf(child);
  emit dataChanged(renamed, renamed);
  emit folderRenamed(from, PathOf(renamed));
}

// Works in three passes: renames, removals, insertions. With children a, b, c and a fresh listing
// a, c2, d, and a finder that answers c2 for c, the node of c takes the new name, b is removed and
// d inserted, while a stays untouched. A node not read before is only loaded.
void FolderTreeModel::Reread(const QModelIndex& index, const RenameFinder& renamedTo) {
  Node* node = NodeOf(index);
  if (!node->loaded) {
    Load(node);
    return;
  }
  std::vector<std::unique_ptr<Node>> fresh = ReadSubfolders(fileSystem_, PathOf(index), node);
  // Looked up by name in sets: a run may have made thousands of subfolders,
  // and a search of one list for each name of the other took seconds.
  const auto namesOf = [](const std::vector<std::unique_ptr<Node>>& nodes) {
    QSet<QByteArray> names;
    names.reserve(static_cast<qsizetype>(nodes.size()));
    for (const auto& n : nodes) names.insert(n->name);
    return names;
  };
  const QSet<QByteArray> freshNames = namesOf(fresh);
  if (renamedTo) {
    // Renames first, by name: a renamed node moves to its new place, which
    // shifts the rows of the others.
    QList<QByteArray> gone;
    for (const auto& child : node->children) {
      if (!freshNames.contains(child->name)) gone.append(child->name);
    }
    for (const QByteArray& name : gone) {
      // Gathered again for each name, because a rename just made has used up one arrival: two
      // vanished folders cannot both be offered the same new name.
      const QSet<QByteArray> known = namesOf(node->children);
      QList<QByteArray> arrived;
      for (const auto& f : fresh) {
        if (!known.contains(f->name)) arrived.append(f->name);
      }
      const QByteArray renamed = renamedTo(name, arrived);
      // An empty answer means no rename was found; the node is then removed below.
      if (renamed.isEmpty()) continue;
      // Searched for by name, since earlier renames may have shifted the rows.
      const auto it = std::find_if(node->children.begin(), node->children.end(),
                                   [&name](const auto& c) { return c->name == name; });
      RenameChild(index, static_cast<int>(it - node->children.begin()), renamed);
    }
  }
  // Runs backwards so that a removal does not shift rows still to be checked: when rows 1 and 2
  // go, 2 goes first and 1 stays where it was.
  for (int row = static_cast<int>(node->children.size()) - 1; row >= 0; --row) {
    if (freshNames.contains(node->children[static_cast<std::size_t>(row)]->name)) continue;
    beginRemoveRows(index, row, row);
    node->children.erase(node->children.begin() + row);
    endRemoveRows();
  }
  // Taken after the renames, so that a folder that kept its node under a new name is not inserted
  // a second time.
  const QSet<QByteArray> known = namesOf(node->children);
  for (auto& candidate : fresh) {
    if (!known.contains(candidate->name)) InsertChild(index, node, std::move(candidate));
  }
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const Node* node = NodeOf(parent);
  if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
  return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

// For "/" the parent is the invisible root, which IndexOf turns into an invalid index; other
// methods use that to recognise "/".
QModelIndex FolderTreeModel::parent(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  return IndexOf(NodeOf(index)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  return static_cast<int>(NodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

// An unread folder claims to have children so that the view lets it be opened; opening it fetches
// them, and an empty folder then answers false.
bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
  const Node* node = NodeOf(parent);
  return !node->loaded || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
  return !NodeOf(parent)->loaded;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) { Load(NodeOf(parent)); }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Node* node = NodeOf(index);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return node->shown;
    case Qt::DecorationRole:
      // Compared by full path, so another folder with the same name as the home folder gets the
      // plain icon.
      return PathOf(index) == home_ ? homeIcon_ : folderIcon_;
    case Qt::ForegroundRole:
      if (node->compressed) return QColor(Qt::blue);
      return {};
    case PathRole:
      return PathOf(index);
    default:
      return {};
  }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
  // The root can be selected and dropped on, but neither renamed nor dragged.
  if (index.parent().isValid()) flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
  return flags;
}

bool FolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !index.parent().isValid()) return false;
  Node* node = NodeOf(index);
  const QByteArray folder = PathOf(index.parent());
  const QByteArray newName = QFile::encodeName(value.toString());
  // The disk comes first: when the rename fails, the node keeps its old name and the view shows it
  // unchanged.
  const QString failure = RenameEntry(fileSystem_, folder, node->name, newName);
  if (!failure.isEmpty()) {
    emit operationFailed(
        QStringLiteral("Cannot rename %1 to %2").arg(node->shown, value.toString()), failure);
    return false;
  }
  // Still the old path, although the folder has its new name on disk, because PathOf reads the
  // nodes.
  const QByteArray from = PathOf(index);
  node->name = newName;
  node->shown = QFile::decodeName(newName);
  emit dataChanged(index, index);
  emit folderRenamed(from, PathOf(index));
  return true;
}

QStringList FolderTreeModel::mimeTypes() const { return EntryMimeTypes(); }

QMimeData* FolderTreeModel::mimeData(const QModelIndexList& indexes) const {
  QList<QByteArray> paths;
  for (const QModelIndex& index : indexes) {
    if (index.isValid() && index.parent().isValid()) paths.append(PathOf(index));
  }
  return MimeForEntries(paths);
}

// The row and column do not matter: a drop between two rows goes into their parent folder. A drop
// outside all rows has no valid parent and is refused.
bool FolderTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                      const QModelIndex& parent) const {
  return action == Qt::MoveAction && parent.isValid() && !EntriesFromMime(data).isEmpty();
}

bool FolderTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                   int column, const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  const DropOutcome outcome = MoveDroppedEntries(fileSystem_, data, PathOf(parent));
  // Sent whatever the outcome, as some entries may have moved while others failed; the failures
  // follow together in one signal.
  emit entriesMoved(outcome.changed);
  if (!outcome.failures.empty()) {
    emit operationFailed(MoveFailuresText(outcome.failures), MoveFailuresDetails(outcome.failures));
  }
  // The nodes move through the refresh that entriesMoved brings.
  return false;
}

// Moves only, in step with canDropMimeData, which refuses other actions.
Qt::DropActions FolderTreeModel::supportedDropActions() const { return Qt::MoveAction; }
Qt::DropActions FolderTreeModel::supportedDragActions() const { return Qt::MoveAction; }

}  // namespace qarn::gui
