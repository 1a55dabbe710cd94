/*
 * Carries one drag of list rows from start to finish, with active_ telling whether it is under
 * way. Begin takes the selected paths, starts the image and gives the form the mouse capture; Move
 * then looks up the folder under the mouse and highlights it, while a timer opens a tree node that
 * the mouse stays on. Drop and Cancel both finish through End, which clears this state and does
 * nothing when no drag is active.
 */
#include "list_drag.h"

#include <algorithm>

namespace qarn::win32 {

void ListDrag::Begin(HWND form, int row) {
  paths_ = list_.SelectedPaths();
  if (paths_.empty()) return;
  form_ = form;
  POINT origin{};
  image_ = ListView_CreateDragImage(list_.hwnd(), row, &origin);
  POINT mouse{};
  GetCursorPos(&mouse);
  ScreenToClient(list_.hwnd(), &mouse);
  // The hot spot is the mouse's offset inside the image: mouse (50, 30) and origin (40, 24) give
  // (10, 6).
  if (image_ != nullptr) ImageList_BeginDrag(image_, 0, mouse.x - origin.x, mouse.y - origin.y);
  const POINT at = WindowPoint();
  ImageList_DragEnter(form_, at.x, at.y);
  active_ = true;
  SetCapture(form_);
}

POINT ListDrag::WindowPoint() const {
  // The drag image is placed relative to the window's outer corner.
  POINT mouse{};
  GetCursorPos(&mouse);
  RECT window{};
  GetWindowRect(form_, &window);
  return {mouse.x - window.left, mouse.y - window.top};
}

std::wstring ListDrag::TargetUnderMouse(HTREEITEM& node, int& row) const {
  POINT mouse{};
  GetCursorPos(&mouse);
  node = tree_.ItemAt(mouse);
  row = node == nullptr ? list_.RowAt(mouse) : -1;
  std::wstring target;
  if (node != nullptr) {
    if (const ShellNode* folder = tree_.NodeOf(node)) target = folder->path;
  } else {
    target = list_.FolderPathOf(row);
  }
  // Nothing moves into the folder it lies in, nor into itself.
  if (target == list_.FolderPath() ||
      std::find(paths_.begin(), paths_.end(), target) != paths_.end()) {
    target.clear();
  }
  if (target.empty()) {
    node = nullptr;
    row = -1;
  }
  return target;
}

void ListDrag::ShowTarget(HTREEITEM node, int row) {
  // The image is hidden while the highlights change, or their repainting would leave traces of it.
  ImageList_DragShowNolock(FALSE);
  TreeView_SelectDropTarget(tree_.hwnd(), node);
  list_.SetDropTarget(row);
  ImageList_DragShowNolock(TRUE);
  // Moves within one node must not restart the wait. From node to node, SetTimer with the same id
  // replaces the running timer.
  if (node != resting_) {
    resting_ = node;
    if (node != nullptr) {
      SetTimer(form_, kOpenTimer, 2000, nullptr);
    } else {
      KillTimer(form_, kOpenTimer);
    }
  }
}

void ListDrag::Move() {
  if (!active_) return;
  const POINT at = WindowPoint();
  ImageList_DragMove(at.x, at.y);
  HTREEITEM node = nullptr;
  int row = -1;
  TargetUnderMouse(node, row);
  ShowTarget(node, row);
}

void ListDrag::OnTimer(UINT_PTR id) {
  if (id != kOpenTimer) return;
  // A window timer repeats until killed; one opening per rest is enough.
  KillTimer(form_, kOpenTimer);
  if (!active_ || resting_ == nullptr) return;
  ImageList_DragShowNolock(FALSE);
  TreeView_Expand(tree_.hwnd(), resting_, TVE_EXPAND);
  ImageList_DragShowNolock(TRUE);
}

void ListDrag::Drop() {
  if (!active_) return;
  HTREEITEM node = nullptr;
  int row = -1;
  const std::wstring target = TargetUnderMouse(node, row);
  // Taken out before End, which clears paths_, but after TargetUnderMouse, which compares the
  // target with them.
  const std::vector<std::wstring> paths = std::move(paths_);
  End();
  if (target.empty()) return;
  std::wstring errors;
  for (const std::wstring& path : paths) {
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    const std::wstring error = MoveWithoutReplacing(path, JoinPath(target, name));
    if (!error.empty()) errors += (errors.empty() ? L"" : L"\r\n") + error;
  }
  if (onMoved) onMoved(node);
  if (!errors.empty() && onError) onError(errors);
}

void ListDrag::End() {
  if (!active_) return;
  active_ = false;  // first: releasing the mouse below comes back as a cancel
  KillTimer(form_, kOpenTimer);
  resting_ = nullptr;
  ImageList_DragLeave(form_);
  ImageList_EndDrag();
  if (image_ != nullptr) ImageList_Destroy(image_);
  image_ = nullptr;
  TreeView_SelectDropTarget(tree_.hwnd(), nullptr);
  list_.SetDropTarget(-1);
  paths_.clear();
  ReleaseCapture();
}

}  // namespace qarn::win32
