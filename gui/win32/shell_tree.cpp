/*
 * Shows the shell's namespace as a tree that starts at the desktop and is filled lazily: a node's
 * subfolders are listed when it is first expanded, or when a selection has to pass through it.
 * Each tree item carries a pointer to a node kept in `nodes_`, which is freed when the tree
 * reports the item deleted. Selecting a folder walks down from the root, opening nodes on the way.
 * Rereading either merges changes into the existing nodes or throws them away and rebuilds them,
 * restoring the open folders and the selection. Notifications from the tree arrive in OnNotify,
 * which drives the reading and calls the owner's callbacks.
 */
#include "shell_tree.h"

#include <algorithm>

#include "folder_browser.h"
#include "shell_menu.h"
#include "win32_ui.h"

namespace qarn::win32 {
namespace {

// Serves as the question to GetAttributesOf, which answers with the subset that holds. A flag
// tested on a listed node's `attributes` has to be in this mask, as SFGAO_COMPRESSED is for the
// drawing and SFGAO_CANRENAME for Renamable.
constexpr SFGAOF kAttributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_STREAM |
                               SFGAO_COMPRESSED | SFGAO_CANRENAME;

// Shift+F10 and the menu key: the selected node's menu, below its name.
LRESULT CALLBACK KeyboardMenu(HWND tree, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) {
  // Create passed its own `this` here, so the ShellTree must stay at one address for as long as
  // the window lives.
  auto* self = reinterpret_cast<ShellTree*>(data);
  // An lParam of -1 marks a request from the keyboard; right clicks are answered through NM_RCLICK
  // in OnNotify.
  if (message == WM_CONTEXTMENU && lParam == -1 && self->onContextMenu) {
    const HTREEITEM item = self->SelectedItem();
    RECT bounds{};
    // TRUE asks for the rectangle of the text alone, so the menu opens under the name. With
    // nothing selected or the item not visible, the rectangle is emptied and the menu opens at the
    // tree's corner.
    if (item == nullptr || !TreeView_GetItemRect(tree, item, &bounds, TRUE)) bounds = {};
    self->onContextMenu(item, KeyboardMenuPoint(tree, bounds));
    return 0;
  }
  return DefSubclassProc(tree, message, wParam, lParam);
}

}  // namespace

// A subfolder as the shell lists it, before it has a node: ListChildren can filter and sort these,
// and RereadChildren compare them, without touching the tree.
struct ShellTree::Child {
  Pidl pidl;  // relative to its folder
  SFGAOF attributes = 0;
  std::wstring name;
};

// The last step expands the root, which sends TVN_ITEMEXPANDINGW to `parent`; the first level is
// read if the parent passes that on to OnNotify. `tree_` must be set by then, since the reading
// goes through it.
void ShellTree::Create(HWND parent, int id, Dpi dpi) {
  tree_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_EDITLABELS | TVS_SHOWSELALWAYS, 0,
      0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
      nullptr);
  SetWindowTheme(tree_, L"Explorer", nullptr);
  SetWindowSubclass(tree_, KeyboardMenu, 1, reinterpret_cast<DWORD_PTR>(this));
  // The shell's own list of small icons, shared by every program: never destroyed.
  SHFILEINFOW info{};
  // With SHGFI_SYSICONINDEX the return value is the image list itself. The icon of the path asked
  // about is not used.
  const auto images = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  TreeView_SetImageList(tree_, images, TVSIL_NORMAL);
  SetDpi(dpi);

  // Absolute ID lists are relative to the desktop, so this is the folder that SameItem has compare
  // them.
  desktop_ = DesktopFolder();
  Pidl root = EmptyPidl();
  std::wstring name = desktop_ ? DisplayName(desktop_.get(), root.get(), SHGDN_NORMAL) : L"";
  if (name.empty()) name = L"Desktop";
  // The root's attributes are given, not asked for. SFGAO_HASSUBFOLDER makes Insert announce
  // children, without which the tree would have nothing to expand.
  const HTREEITEM top = Insert(TVI_ROOT, std::move(root), SFGAO_FOLDER | SFGAO_HASSUBFOLDER, name);
  TreeView_Expand(tree_, top, TVE_EXPAND);
}

void ShellTree::SetDpi(Dpi dpi) { TreeView_SetIndent(tree_, dpi(19)); }

// The pointer is valid only until the item is deleted, so callers that delete items or collapse
// with a reset must clone what they still need. Null for a null item.
ShellNode* ShellTree::Node(HTREEITEM item) const {
  if (item == nullptr) return nullptr;
  TVITEMW data{};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  if (!TreeView_GetItem(tree_, &data)) return nullptr;
  return reinterpret_cast<ShellNode*>(data.lParam);
}

const ShellNode* ShellTree::NodeOf(HTREEITEM item) const { return Node(item); }
const ShellNode* ShellTree::Selected() const { return Node(SelectedItem()); }

HTREEITEM ShellTree::Insert(HTREEITEM parent, Pidl pidl, SFGAOF attributes,
                            const std::wstring& name) {
  auto node = std::make_unique<ShellNode>();
  // The path is worked out before the next line moves the ID list away.
  node->path = PathOfPidl(pidl.get());
  node->pidl = std::move(pidl);
  node->attributes = attributes;
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
  insert.item.pszText = const_cast<wchar_t*>(name.c_str());
  // The icons are asked for through TVN_GETDISPINFOW when the item is first drawn, so nodes that
  // never scroll into view cost no icon lookup.
  insert.item.iImage = I_IMAGECALLBACK;
  insert.item.iSelectedImage = I_IMAGECALLBACK;
  // Gives the item its expand button before any child exists; ReadChildren takes the button away
  // if the listing turns out empty.
  insert.item.cChildren = (attributes & SFGAO_HASSUBFOLDER) != 0 ? 1 : 0;
  insert.item.lParam = reinterpret_cast<LPARAM>(node.get());
  const HTREEITEM item = TreeView_InsertItem(tree_, &insert);
  // Ownership passes to the map only once the item exists; otherwise the node is freed here. The
  // raw pointer is the key because it is what the tree hands back on deletion.
  if (item != nullptr) nodes_.emplace(node.get(), std::move(node));
  return item;
}

// Sets whether the item has an expand button, whatever children it holds. The tree does not expand
// an item marked as childless, so the mark is set again before a node is to be read anew.
void ShellTree::ShowsChildren(HTREEITEM item, bool children) {
  TVITEMW data{};
  data.mask = TVIF_CHILDREN;
  data.hItem = item;
  data.cChildren = children ? 1 : 0;
  TreeView_SetItem(tree_, &data);
}

// Hands the bound folder back as well, because RereadChildren sorts with it. `folder` is null when
// the node cannot be bound, and the result is then empty.
std::vector<ShellTree::Child> ShellTree::ListChildren(const ShellNode& node,
                                                      ComPtr<IShellFolder>& folder) {
  std::vector<Child> children;
  folder = BindFolder(node.pidl.get());
  ComPtr<IEnumIDList> items;
  // Compared with S_OK because EnumObjects may return S_FALSE, a success code that comes without
  // an enumerator.
  if (folder &&
      folder->EnumObjects(tree_, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, items.Put()) == S_OK &&
      items) {
    for (;;) {
      ITEMIDLIST* raw = nullptr;
      if (items->Next(1, &raw, nullptr) != S_OK) break;
      Child child;
      // The enumerator's item is the caller's to free; owning it at once covers the `continue`
      // paths below.
      child.pidl.reset(raw);
      PCUITEMID_CHILD id = child.pidl.get();
      // Both question and answer, so it is set afresh for each child.
      child.attributes = kAttributes;
      if (FAILED(folder->GetAttributesOf(1, &id, &child.attributes))) continue;
      // Zip and cab files are folders to the shell; Explorer's tree leaves them out.
      if ((child.attributes & SFGAO_FOLDER) == 0 || (child.attributes & SFGAO_STREAM) != 0)
        continue;
      child.name = DisplayName(folder.get(), id, SHGDN_INFOLDER | SHGDN_NORMAL);
      children.push_back(std::move(child));
    }
  }
  // The folder's own order: This PC before Network on the desktop, names
  // as Explorer sorts them in a folder.
  std::sort(children.begin(), children.end(), [&](const Child& a, const Child& b) {
    // CompareIDs puts a signed order in the low 16 bits of its result. HRESULT_CODE yields -1 as
    // 65535, and the cast to short turns it back into -1; without it nothing would ever sort as
    // smaller.
    return static_cast<short>(HRESULT_CODE(folder->CompareIDs(0, a.pidl.get(), b.pidl.get()))) < 0;
  });
  return children;
}

void ShellTree::ReadChildren(HTREEITEM item) {
  ShellNode* node = Node(item);
  if (node == nullptr || node->read) return;
  // Set whatever the listing brings, so an empty or unreadable folder is not listed again at each
  // expansion. Refresh, Reread and a rename clear it.
  node->read = true;
  ComPtr<IShellFolder> folder;
  std::vector<Child> children = ListChildren(*node, folder);
  for (Child& child : children) {
    Insert(item, CombinePidl(node->pidl.get(), child.pidl.get()), child.attributes, child.name);
  }
  if (children.empty()) ShowsChildren(item, false);
}

bool ShellTree::SameItem(PCIDLIST_ABSOLUTE a, PCIDLIST_ABSOLUTE b) const {
  // The desktop's own list is empty: it equals another empty list and nothing else, and needs no
  // question to the shell.
  if (IsEmptyPidl(a) || IsEmptyPidl(b)) return IsEmptyPidl(a) && IsEmptyPidl(b);
  // Compared by the shell, not by bytes: a parsed list and an enumerated one
  // for the same folder may differ in the data they carry.
  const HRESULT result = desktop_->CompareIDs(SHCIDS_CANONICALONLY, a, b);
  return SUCCEEDED(result) && HRESULT_CODE(result) == 0;
}

// Finds the child of `item` on the way to the target. A match by ID list wins at once; a match by
// path is used only when no child matches by ID.
HTREEITEM ShellTree::ChildLeadingTo(HTREEITEM item, PCIDLIST_ABSOLUTE target,
                                    const std::wstring& path) {
  // ID lists grow by one ID per level. Below an item of 2 IDs, a target of 5 is cut to its first 3
  // and compared with the children. A target too short for this leaves only the search by path.
  const std::size_t depth = PidlLength(Node(item)->pidl.get()) + 1;
  const Pidl ancestor = PidlLength(target) >= depth ? PidlPrefix(target, depth) : nullptr;
  HTREEITEM byPath = nullptr;
  std::size_t byPathLength = 0;
  for (HTREEITEM child = TreeView_GetChild(tree_, item); child != nullptr;
       child = TreeView_GetNextSibling(tree_, child)) {
    const ShellNode* node = Node(child);
    if (ancestor && SameItem(node->pidl.get(), ancestor.get())) return child;
    // A folder the namespace also shows elsewhere (the user's folders on the
    // desktop): found through its path.
    if (IsWithin(path, node->path) && node->path.size() > byPathLength) {
      // The longest path wins as the closest ancestor: for C:\Work\Plans\May, a child at
      // C:\Work\Plans beats one at C:\. Starting from length 0 also rules out nodes without a
      // path.
      byPath = child;
      byPathLength = node->path.size();
    }
  }
  return byPath;
}

bool ShellTree::SelectPath(const std::wstring& path) {
  Pidl pidl;
  ITEMIDLIST* raw = nullptr;
  if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &raw, 0, nullptr))) return false;
  pidl.reset(raw);
  return SelectPidl(pidl.get());
}

// Each turn goes one level down, so the walk ends at the target or where no child leads further.
// On failure it returns false and leaves the selection alone, but the nodes opened on the way stay
// open.
bool ShellTree::SelectPidl(PCIDLIST_ABSOLUTE target) {
  const std::wstring path = PathOfPidl(target);
  HTREEITEM item = TreeView_GetRoot(tree_);
  while (item != nullptr) {
    const ShellNode* node = Node(item);
    if (SameItem(node->pidl.get(), target) || (!path.empty() && SamePath(node->path, path))) {
      TreeView_SelectItem(tree_, item);
      TreeView_EnsureVisible(tree_, item);
      return true;
    }
    // Noted before ReadChildren sets the flag: a folder listed just now is up to date, and only an
    // older listing is worth a second look.
    const bool readBefore = node->read;
    ReadChildren(item);
    TreeView_Expand(tree_, item, TVE_EXPAND);
    HTREEITEM next = ChildLeadingTo(item, target, path);
    // The folder may have been made since its parent was read.
    if (next == nullptr && readBefore) {
      RereadChildren(item);
      next = ChildLeadingTo(item, target, path);
    }
    item = next;
  }
  return false;
}

// `folder` is the parent's IShellFolder, lent by RereadChildren for the duration of the sort. It
// compares IDs relative to itself, hence the last ID of each absolute list.
int CALLBACK ShellTree::CompareChildren(LPARAM a, LPARAM b, LPARAM folder) {
  const auto* first = reinterpret_cast<const ShellNode*>(a);
  const auto* second = reinterpret_cast<const ShellNode*>(b);
  const HRESULT order = reinterpret_cast<IShellFolder*>(folder)->CompareIDs(
      0, ILFindLastID(first->pidl.get()), ILFindLastID(second->pidl.get()));
  return static_cast<short>(HRESULT_CODE(order));
}

// Merges what is on disk now into the children shown, where Refresh would rebuild them. A node not
// read yet is skipped, as its first expansion will list it anyway.
void ShellTree::RereadChildren(HTREEITEM item) {
  ShellNode* node = Node(item);
  if (node == nullptr || !node->read) return;
  ComPtr<IShellFolder> folder;
  std::vector<Child> fresh = ListChildren(*node, folder);
  std::vector<Pidl> freshPidls;
  // The listing gives IDs relative to the folder, but SameItem compares absolute ones.
  freshPidls.reserve(fresh.size());
  for (const Child& child : fresh)
    freshPidls.push_back(CombinePidl(node->pidl.get(), child.pidl.get()));

  // Gone ones leave; those that stay keep their nodes, open or not.
  std::vector<bool> known(fresh.size(), false);
  for (HTREEITEM child = TreeView_GetChild(tree_, item); child != nullptr;) {
    // Fetched before a possible deletion, after which `child` is no longer a valid handle.
    const HTREEITEM next = TreeView_GetNextSibling(tree_, child);
    const PCIDLIST_ABSOLUTE pidl = Node(child)->pidl.get();
    const auto match = std::find_if(freshPidls.begin(), freshPidls.end(),
                                    [&](const Pidl& p) { return SameItem(p.get(), pidl); });
    if (match == freshPidls.end()) {
      TreeView_DeleteItem(tree_, child);
    } else {
      known[static_cast<std::size_t>(match - freshPidls.begin())] = true;
    }
    child = next;
  }
  bool added = false;
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (known[i]) continue;
    Insert(item, std::move(freshPidls[i]), fresh[i].attributes, fresh[i].name);
    added = true;
  }
  // Insert appends at the end, so the children are sorted again only when something was added;
  // removals keep the order.
  if (added && folder) {
    TVSORTCB sort{};
    sort.hParent = item;
    sort.lpfnCompare = &ShellTree::CompareChildren;
    sort.lParam = reinterpret_cast<LPARAM>(folder.get());
    TreeView_SortChildrenCB(tree_, &sort, FALSE);
  }
  ShowsChildren(item, TreeView_GetChild(tree_, item) != nullptr);
}

// Goes down through expanded nodes only, starting at the root for a null item. A node whose own
// listing is skipped still has its open children visited, so a drive under This PC is reread.
void ShellTree::RereadOpenFolders(HTREEITEM item) {
  if (item == nullptr) item = TreeView_GetRoot(tree_);
  const ShellNode* node = Node(item);
  if (node == nullptr || !node->read ||
      (TreeView_GetItemState(tree_, item, TVIS_EXPANDED) & TVIS_EXPANDED) == 0) {
    return;
  }
  // Folders of the file system only: a virtual folder (the desktop, This PC)
  // lists no folder another program makes, and a network share may take
  // long to answer, which every activation of the window would wait for.
  if (!node->path.empty() && node->path.rfind(L"\\\\", 0) != 0) RereadChildren(item);
  for (HTREEITEM child = TreeView_GetChild(tree_, item); child != nullptr;
       child = TreeView_GetNextSibling(tree_, child)) {
    RereadOpenFolders(child);
  }
}

void ShellTree::CollectOpen(HTREEITEM item, std::vector<Pidl>& open) const {
  for (HTREEITEM child = TreeView_GetChild(tree_, item); child != nullptr;
       child = TreeView_GetNextSibling(tree_, child)) {
    if ((TreeView_GetItemState(tree_, child, TVIS_EXPANDED) & TVIS_EXPANDED) == 0) continue;
    // Cloned, because the nodes these lists belong to are freed when Refresh collapses the item.
    open.push_back(ClonePidl(Node(child)->pidl.get()));
    CollectOpen(child, open);
  }
}

void ShellTree::Reopen(HTREEITEM item, const std::vector<Pidl>& open) {
  for (HTREEITEM child = TreeView_GetChild(tree_, item); child != nullptr;
       child = TreeView_GetNextSibling(tree_, child)) {
    const PCIDLIST_ABSOLUTE pidl = Node(child)->pidl.get();
    if (std::none_of(open.begin(), open.end(),
                     [&](const Pidl& p) { return SameItem(p.get(), pidl); })) {
      continue;
    }
    // Expanding reads the child's own children through TVN_ITEMEXPANDINGW, so they exist when the
    // recursion looks for them.
    TreeView_Expand(tree_, child, TVE_EXPAND);
    Reopen(child, open);
  }
}

void ShellTree::Refresh(HTREEITEM item) {
  if (item == nullptr) item = TreeView_GetRoot(tree_);
  ShellNode* node = Node(item);
  if (node == nullptr) return;
  // A selection below the node falls to the node while its children are
  // replaced; it is put back afterwards, and only a real change is told.
  const ShellNode* before = Selected();
  const Pidl selected = before != nullptr ? ClonePidl(before->pidl.get()) : nullptr;
  std::vector<Pidl> open;
  CollectOpen(item, open);

  // Silences TVN_SELCHANGEDW until the end. This also keeps `selectedIdentity_` at the folder
  // chosen before the refresh, which FollowRenamed needs.
  refreshing_ = true;
  node->read = false;
  // The reset deletes the children and makes the tree forget that the item was ever expanded. Only
  // then does the next expansion send TVN_ITEMEXPANDINGW again, and with `read` cleared above
  // ReadChildren lists the folder anew.
  TreeView_Expand(tree_, item, TVE_COLLAPSE | TVE_COLLAPSERESET);
  ShowsChildren(item, true);
  TreeView_Expand(tree_, item, TVE_EXPAND);
  Reopen(item, open);
  bool gone = false;
  if (selected && (Selected() == nullptr || !SameItem(Selected()->pidl.get(), selected.get()))) {
    // Without a node of its own any more the selection would stay on the
    // node read again, a folder the user never chose.
    if (!SelectPidl(selected.get()) && !FollowRenamed(item, PathOfPidl(selected.get()))) {
      TreeView_SelectItem(tree_, nullptr);
      selectedIdentity_.reset();
      gone = true;
    }
  }
  refreshing_ = false;

  // The callbacks come after `refreshing_` is cleared, so a selection the owner makes in answer is
  // handled as usual.
  if (gone) {
    if (onSelectionGone) onSelectionGone();
    return;
  }
  const ShellNode* after = Selected();
  // `before` may point to a freed node by now and is only tested for null; `selected` holds the
  // copy. If there was no selection before but is one now, the first comparison already decides,
  // so the null `selected` is not dereferenced.
  const bool changed = (after == nullptr) != (before == nullptr) ||
                       (after != nullptr && !SameItem(after->pidl.get(), selected.get()));
  if (changed && onSelectionChanged) onSelectionChanged();
}

// Finds the selected folder again when a direct child of `item` on its path got another name. It
// works by the file system's identity of the folder, recorded when it was selected.
bool ShellTree::FollowRenamed(HTREEITEM item, const std::wstring& path) {
  const ShellNode* node = Node(item);
  if (!selectedIdentity_ || path.empty() || node == nullptr || node->path.empty() ||
      !IsWithin(path, node->path) || SamePath(path, node->path)) {
    return false;
  }
  // The part below the gone child of `item`, which went along with it.
  std::wstring below = path.substr(JoinPath(node->path, L"").size());
  // With `item` at C:\Work and the lost path C:\Work\Old\Sub, `below` shrinks from Old\Sub to
  // \Sub, and a child C:\Work\New is tried as C:\Work\New\Sub. If the renamed child itself was
  // selected, `below` is empty and each child's own path is tried.
  const std::size_t separator = below.find(L'\\');
  below = separator == std::wstring::npos ? std::wstring() : below.substr(separator);
  for (HTREEITEM child = TreeView_GetChild(tree_, item); child != nullptr;
       child = TreeView_GetNextSibling(tree_, child)) {
    const ShellNode* renamed = Node(child);
    if (renamed->path.empty()) continue;
    const std::wstring candidate = renamed->path + below;
    // `selectedIdentity_` is known to hold a value here, so a candidate that yields no identity
    // cannot match.
    if (SystemFileSystem().IdentityOf(candidate) == selectedIdentity_) return SelectPath(candidate);
  }
  return false;
}

// An open node is rebuilt at once. A closed one only loses its children and is read when next
// expanded; its button is shown again because the new listing may have subfolders.
void ShellTree::Reread(HTREEITEM item) {
  ShellNode* node = Node(item);
  if (node == nullptr || !node->read) return;
  if ((TreeView_GetItemState(tree_, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0) {
    Refresh(item);
    return;
  }
  node->read = false;
  TreeView_Expand(tree_, item, TVE_COLLAPSE | TVE_COLLAPSERESET);
  ShowsChildren(item, true);
}

bool ShellTree::Renamable(HTREEITEM item) const {
  const ShellNode* node = Node(item);
  return node != nullptr && (node->attributes & SFGAO_CANRENAME) != 0 && node->path.size() > 3;
}

void ShellTree::EditName(HTREEITEM item) {
  SetFocus(tree_);  // the tree edits only while it has the focus
  TreeView_EditLabel(tree_, item);
}

HTREEITEM ShellTree::ItemAt(POINT screen) const {
  TVHITTESTINFO hit{};
  hit.pt = screen;
  ScreenToClient(tree_, &hit.pt);
  const HTREEITEM item = TreeView_HitTest(tree_, &hit);
  // The hit test also names an item for points in the row beside it; only its icon, name or state
  // image count.
  return (hit.flags & TVHT_ONITEM) != 0 ? item : nullptr;
}

// TRUE lets the tree keep the typed text, FALSE puts the old name back. The text is null when the
// editing was cancelled.
LRESULT ShellTree::OnEndLabelEdit(const NMTVDISPINFOW& info) {
  ShellNode* node = reinterpret_cast<ShellNode*>(info.item.lParam);
  if (info.item.pszText == nullptr || node == nullptr || *info.item.pszText == L'\0') return FALSE;
  const std::wstring parent = ParentPath(node->path);
  // For C:\Work\Old the last separator is at 7, and the name from 8 on is Old.
  const std::wstring oldName = node->path.substr(node->path.find_last_of(L'\\') + 1);
  // The rename of the list's rows, refusing the same names.
  if (const std::wstring error =
          gui::RenameEntry(SystemFileSystem(), parent, oldName, info.item.pszText);
      !error.empty()) {
    if (onError) onError(error);
    return FALSE;
  }
  const std::wstring renamed = JoinPath(parent, info.item.pszText);
  ITEMIDLIST* raw = nullptr;
  if (SUCCEEDED(SHParseDisplayName(renamed.c_str(), nullptr, &raw, 0, nullptr)))
    node->pidl.reset(raw);
  node->path = renamed;
  // The children still carry the old name: read again when next opened.
  node->read = false;
  TreeView_Expand(tree_, info.item.hItem, TVE_COLLAPSE | TVE_COLLAPSERESET);
  // The same item stays selected, so the rename itself brings no TVN_SELCHANGEDW, yet the owner
  // has to learn the new path.
  if (info.item.hItem == SelectedItem() && onSelectionChanged) onSelectionChanged();
  return TRUE;
}

LRESULT ShellTree::OnNotify(NMHDR* header) {
  switch (header->code) {
    case TVN_ITEMEXPANDINGW: {
      const auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
      // The action is a set of bits: a toggle carries both and is not taken for an expansion.
      if ((info->action & (TVE_EXPAND | TVE_COLLAPSE)) == TVE_EXPAND)
        ReadChildren(info->itemNew.hItem);
      return FALSE;
    }
    case TVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
      const auto* node = reinterpret_cast<const ShellNode*>(info->item.lParam);
      if (node == nullptr || (info->item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) == 0) return 0;
      // With SHGFI_PIDL the first argument is read as an ID list instead of a path, so folders
      // without a path get their icons too.
      const auto pidl = reinterpret_cast<LPCWSTR>(node->pidl.get());
      SHFILEINFOW file{};
      SHGetFileInfoW(pidl, 0, &file, sizeof file,
                     SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
      info->item.iImage = file.iIcon;
      SHGetFileInfoW(pidl, 0, &file, sizeof file,
                     SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
      info->item.iSelectedImage = file.iIcon;
      // Has the tree store the answer, so that it does not ask again at each repaint.
      info->item.mask |= TVIF_DI_SETITEM;
      return 0;
    }
    case TVN_SELCHANGEDW:
      // While a refresh lasts the selection passes through nodes the user
      // did not choose.
      if (refreshing_) return 0;
      if (const ShellNode* node = Selected(); node != nullptr) {
        // Taken while the folder can still be reached under this path; after a rename by another
        // program it is what FollowRenamed recognises it by.
        selectedIdentity_ =
            node->path.empty() ? std::nullopt : SystemFileSystem().IdentityOf(node->path);
      }
      if (onSelectionChanged) onSelectionChanged();
      return 0;
    case TVN_DELETEITEMW:
      // Deleted items, including those dropped by a collapse with a reset, release their nodes
      // here; pointers from Node are invalid from then on.
      nodes_.erase(reinterpret_cast<const ShellNode*>(
          reinterpret_cast<NMTREEVIEWW*>(header)->itemOld.lParam));
      return 0;
    case TVN_BEGINDRAGW:
      if (onBeginDrag) onBeginDrag(reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem);
      return 0;
    case TVN_BEGINLABELEDITW:
      // TRUE refuses the editing. F2 and EditName both pass through here, so neither checks the
      // item itself.
      return Renamable(reinterpret_cast<NMTVDISPINFOW*>(header)->item.hItem) ? FALSE : TRUE;
    case TVN_ENDLABELEDITW:
      return OnEndLabelEdit(*reinterpret_cast<NMTVDISPINFOW*>(header));
    case TVN_KEYDOWN:
      if (reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey == VK_F2) {
        TreeView_EditLabel(tree_, SelectedItem());
      }
      return 0;
    case NM_RCLICK: {
      POINT mouse{};
      // NM_RCLICK carries no position, so the cursor is asked. A click beside the items passes a
      // null item to the owner.
      GetCursorPos(&mouse);
      if (onContextMenu) onContextMenu(ItemAt(mouse), mouse);
      return TRUE;  // handled: no WM_CONTEXTMENU follows
    }
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(header);
      // Without this answer the tree would not send the stage for each item that the colours below
      // depend on.
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      const auto* node = reinterpret_cast<const ShellNode*>(draw->nmcd.lItemlParam);
      if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
          (draw->nmcd.uItemState & CDIS_SELECTED) != 0 && GetFocus() != tree_) {
        // TVS_SHOWSELALWAYS draws the selection of an unfocused tree in the
        // colour of the face of buttons, which wine's tree also paints its
        // background with: the chosen folder would not show. Explorer's grey.
        draw->clrText = GetSysColor(COLOR_WINDOWTEXT);
        draw->clrTextBk = RGB(217, 217, 217);
        return CDRF_NEWFONT;
      }
      // Selected items are left out, so the blue does not replace the text colour of the
      // highlight.
      if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && node != nullptr &&
          (node->attributes & SFGAO_COMPRESSED) != 0 &&
          (draw->nmcd.uItemState & CDIS_SELECTED) == 0) {
        draw->clrText = RGB(0, 0, 255);  // compressed folders in blue, as Explorer draws them
      }
      return CDRF_DODEFAULT;
    }
    default:
      return 0;
  }
}

}  // namespace qarn::win32
