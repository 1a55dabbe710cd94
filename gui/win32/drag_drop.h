// Drag and drop of the folder views through OLE, as Explorer's views do it,
// so that it works between the window and Explorer both ways. Rows of the
// list and folders of the tree can be dragged; the tree's folders, the
// list's folder rows and the list's background (the shown folder) take
// drops. A drop here moves the files and folders into the folder, never
// replacing a name taken there and never copying; a node of the tree that a
// drag rests on opens after two seconds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell_holders.h"
#include "shell_list.h"
#include "shell_tree.h"

namespace qarn::win32 {

class DragDrop {
 public:
  DragDrop(ShellList& list, ShellTree& tree) : list_(list), tree_(tree) {}
  DragDrop(const DragDrop&) = delete;
  DragDrop& operator=(const DragDrop&) = delete;
  ~DragDrop() { Revoke(); }

  /// Why some of the dropped items did not move, one line each.
  std::function<void(const std::wstring&)> onError;
  /// Items moved into or out of the tree's node `changed` (nullptr: of the
  /// list's folder only): the views show it.
  std::function<void(HTREEITEM changed)> onMoved;

  /// Makes the tree and the list drop targets; `form` gets the timer and
  /// the report message below. OLE must be initialised on this thread.
  void Register(HWND form);
  /// Before the views are destroyed.
  void Revoke();

  /// Drags the list's selected rows, or one node of the tree; returns when
  /// the drag has ended.
  void DragListSelection();
  void DragTreeNode(HTREEITEM node);

  /// The form's WM_TIMER: the one that opens the node a drag rests on.
  void OnTimer(UINT_PTR id);
  static constexpr UINT_PTR kOpenTimer = 0x51;
  /// Posted to the form when a drop left failures to report: the box comes
  /// after the drop has returned, so that the source of the drag (Explorer,
  /// another window) does not wait on it.
  static constexpr UINT kReportMessage = WM_APP + 0x51;
  void ReportErrors();

  // What the views' drop targets hand on (drag_drop.cpp).
  enum class View { Tree, List };
  void Enter(View view, IDataObject* data, DWORD keys, POINT screen, DWORD* effect);
  void Over(View view, DWORD keys, POINT screen, DWORD* effect);
  void Leave();
  void Drop(View view, IDataObject* data, DWORD keys, POINT screen, DWORD* effect);

 private:
  void Run(const std::vector<PCIDLIST_ABSOLUTE>& items, HWND view, HTREEITEM changed);
  /// The folder under the mouse that may take the dragged items, with the
  /// node or row that shows it; empty when there is none.
  std::wstring TargetAt(View view, POINT screen, HTREEITEM& node, int& row) const;
  bool Accepts(const std::wstring& target) const;
  void ShowTarget(View view, POINT screen, HTREEITEM node, int row);
  void EndFeedback();

  ShellList& list_;
  ShellTree& tree_;
  HWND form_ = nullptr;
  ComPtr<IDropTarget> treeTarget_;
  ComPtr<IDropTarget> listTarget_;
  ComPtr<IDropTargetHelper> image_;    // draws the drag's image over the views, where available
  std::vector<std::wstring> dragged_;  // paths of the drag over the views
  HTREEITEM resting_ = nullptr;
  std::wstring errors_;  // to report
};

}  // namespace qarn::win32
