// tv1: the folder tree over the shell's namespace as Explorer shows it
// (Desktop, This PC with its drives, the user's folders, network places),
// read on demand when a node opens, with the shell's own names and icons.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "file_system.h"
#include "shell_holders.h"
#include "win32_ui.h"
#include "window_basics.h"

namespace qarn::win32 {

/// The folder a node stands for.
struct ShellNode {
  Pidl pidl;          // absolute
  std::wstring path;  // empty for a virtual folder
  SFGAOF attributes = 0;
  bool read = false;  // children listed
};

class ShellTree {
 public:
  void Create(HWND parent, int id, Dpi dpi);
  HWND hwnd() const { return tree_; }
  void SetDpi(Dpi dpi);

  /// Called whenever the selection moves to another folder, or the selected
  /// folder was renamed.
  std::function<void()> onSelectionChanged;
  /// The selected folder (or one above it) went away, or took a name the
  /// tree could not follow: nothing is selected now. The tree never picks
  /// another folder in its place, which a run would then order.
  std::function<void()> onSelectionGone;
  /// The context menu asked for on a node (nullptr: beside every node), by
  /// a right click or the keyboard; where it opens on the screen.
  std::function<void(HTREEITEM, POINT)> onContextMenu;
  /// A drag of a node begins.
  std::function<void(HTREEITEM)> onBeginDrag;
  /// Reports what went wrong with a rename, for an error box.
  std::function<void(const std::wstring&)> onError;

  /// The selected node's folder; nullptr while no node is selected.
  const ShellNode* Selected() const;
  const ShellNode* NodeOf(HTREEITEM item) const;

  /// Opens the tree down to the folder and selects it; false when no node
  /// leads there.
  bool SelectPath(const std::wstring& path);
  bool SelectPidl(PCIDLIST_ABSOLUTE pidl);

  /// Reads the children of `item` afresh and opens it; the nodes below it
  /// that were open stay open. A selected folder below it that another
  /// program renamed is found again by its identity under its new name.
  void Refresh(HTREEITEM item);
  /// Reads the children of `item` again: at once when it is open, else
  /// when it next opens.
  void Reread(HTREEITEM item);
  /// Reads the children of every open folder of the file system afresh,
  /// from `item` down (the whole tree when nullptr), without closing any:
  /// new ones are added, gone ones removed. Closed folders are read when
  /// they next open.
  void RereadOpenFolders(HTREEITEM item = nullptr);
  HTREEITEM SelectedItem() const { return TreeView_GetSelection(tree_); }

  /// Whether the node's name may be edited: folders of the file system
  /// only, and no drive root.
  bool Renamable(HTREEITEM item) const;
  /// Starts editing the node's name in place.
  void EditName(HTREEITEM item);

  /// The node under a point of the screen, or nullptr.
  HTREEITEM ItemAt(POINT screen) const;

  /// Handles the tree's WM_NOTIFY.
  LRESULT OnNotify(NMHDR* header);

 private:
  HTREEITEM Insert(HTREEITEM parent, Pidl pidl, SFGAOF attributes, const std::wstring& name);
  struct Child;  // one subfolder as a listing finds it
  void ReadChildren(HTREEITEM item);
  /// The node's subfolders, sorted as the shell sorts them, and the folder
  /// that listed them.
  std::vector<Child> ListChildren(const ShellNode& node, ComPtr<IShellFolder>& folder);
  /// Reads the children of a node read before afresh, in place.
  void RereadChildren(HTREEITEM item);
  static int CALLBACK CompareChildren(LPARAM a, LPARAM b, LPARAM folder);
  /// Whether the node shows the button that opens it.
  void ShowsChildren(HTREEITEM item, bool children);
  HTREEITEM ChildLeadingTo(HTREEITEM item, PCIDLIST_ABSOLUTE target, const std::wstring& path);
  void CollectOpen(HTREEITEM item, std::vector<Pidl>& open) const;
  void Reopen(HTREEITEM item, const std::vector<Pidl>& open);
  bool SameItem(PCIDLIST_ABSOLUTE a, PCIDLIST_ABSOLUTE b) const;
  /// Selects the folder at `path`, gone, under the new name it took among
  /// the children of `item`, its nearest node above that was read again.
  bool FollowRenamed(HTREEITEM item, const std::wstring& path);
  LRESULT OnEndLabelEdit(const NMTVDISPINFOW& info);
  ShellNode* Node(HTREEITEM item) const;

  HWND tree_ = nullptr;
  ComPtr<IShellFolder> desktop_;
  bool refreshing_ = false;
  // The selected folder's identity, taken when it was selected, to know it
  // again under another name.
  std::optional<FileIdentity> selectedIdentity_;
  std::unordered_map<const ShellNode*, std::unique_ptr<ShellNode>> nodes_;
};

}  // namespace qarn::win32
