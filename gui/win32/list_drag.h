// Dragging rows of the folder list onto a folder, of the tree or of the list
// itself, moves those files and folders into it, as Explorer does on one
// volume: never replacing a name that is taken there and never copying. The
// drag stays inside the window (the mouse captured by it, the image drawn
// by the image list); a node of the tree that the drag rests on opens after
// two seconds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell_list.h"
#include "shell_tree.h"

namespace qarn::win32 {

class ListDrag {
 public:
  ListDrag(ShellList& list, ShellTree& tree) : list_(list), tree_(tree) {}
  ListDrag(const ListDrag&) = delete;
  ListDrag& operator=(const ListDrag&) = delete;
  ~ListDrag() { End(); }

  /// Why some of the items did not move, one line each.
  std::function<void(const std::wstring&)> onError;
  /// Items moved into the tree's node `target` (nullptr: into a folder of
  /// the list): the views show it.
  std::function<void(HTREEITEM target)> onMoved;

  /// Starts with the list's selected rows; `row` is the one under the mouse.
  void Begin(HWND form, int row);
  bool Active() const { return active_; }

  // Messages of the form while the drag lasts.
  void Move();
  void Drop();
  void Cancel() { End(); }
  /// The timer that opens the node the drag rests on.
  void OnTimer(UINT_PTR id);
  static constexpr UINT_PTR kOpenTimer = 0x51;

 private:
  /// The folder under the mouse that may take the items, with the node or
  /// row it belongs to; an empty path when there is none.
  std::wstring TargetUnderMouse(HTREEITEM& node, int& row) const;
  void ShowTarget(HTREEITEM node, int row);
  POINT WindowPoint() const;
  void End();

  ShellList& list_;
  ShellTree& tree_;
  HWND form_ = nullptr;
  HIMAGELIST image_ = nullptr;  // owned while the drag lasts
  std::vector<std::wstring> paths_;
  bool active_ = false;
  HTREEITEM resting_ = nullptr;
};

}  // namespace qarn::win32
