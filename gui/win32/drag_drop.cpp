#include "drag_drop.h"

#include <algorithm>

#include "file_system.h"

namespace qarn::win32 {
namespace {

/// The reference count and QueryInterface of a COM object of ours that
/// offers one interface. The window's objects live on its one thread.
template <typename Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (id != IID_IUnknown && id != __uuidof(Interface)) return E_NOINTERFACE;
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  ULONG references_ = 1;
};

class DropSource final : public ComObject<IDropSource> {
 public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & (MK_LBUTTON | MK_RBUTTON)) == 0 ? DRAGDROP_S_DROP : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

/// One view's drop target: hands everything on to the DragDrop.
class ViewTarget final : public ComObject<IDropTarget> {
 public:
  ViewTarget(DragDrop& owner, DragDrop::View view) : owner_(owner), view_(view) {}

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at,
                                      DWORD* effect) override {
    owner_.Enter(view_, data, keys, {at.x, at.y}, effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override {
    owner_.Over(view_, keys, {at.x, at.y}, effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    owner_.Leave();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override {
    owner_.Drop(view_, data, keys, {at.x, at.y}, effect);
    return S_OK;
  }

 private:
  DragDrop& owner_;
  DragDrop::View view_;
};

/// The file-system paths a drag carries; none when it carries no files.
std::vector<std::wstring> DroppedPaths(IDataObject* data) {
  std::vector<std::wstring> paths;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data == nullptr || FAILED(data->GetData(&format, &medium))) return paths;
  const auto drop = static_cast<HDROP>(medium.hGlobal);
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT index = 0; index < count; ++index) {
    std::wstring path(DragQueryFileW(drop, index, nullptr, 0) + 1, L'\0');
    path.resize(DragQueryFileW(drop, index, path.data(), static_cast<UINT>(path.size())));
    if (!path.empty()) paths.push_back(std::move(path));
  }
  ReleaseStgMedium(&medium);
  return paths;
}

/// The data object of `items`, children of one folder, as their folder
/// gives it (what Explorer offers for them), or one of the shell's own.
ComPtr<IDataObject> DataObjectOf(HWND owner, const std::vector<PCIDLIST_ABSOLUTE>& items) {
  ComPtr<IDataObject> data;
  ComPtr<IShellFolder> parent;
  if (FAILED(SHBindToParent(items.front(), IID_IShellFolder, parent.PutVoid(), nullptr)))
    return data;
  std::vector<PCUITEMID_CHILD> children;
  for (PCIDLIST_ABSOLUTE item : items) children.push_back(ILFindLastID(item));
  const UINT count = static_cast<UINT>(children.size());
  if (SUCCEEDED(parent->GetUIObjectOf(owner, count, children.data(), IID_IDataObject, nullptr,
                                      data.PutVoid())) &&
      data) {
    return data;
  }
  const Pidl folder = PidlPrefix(items.front(), PidlLength(items.front()) - 1);
  SHCreateDataObject(folder.get(), count, children.data(), nullptr, IID_IDataObject,
                     data.PutVoid());
  return data;
}

/// What a drop over a folder of ours does: MOVE when the source allows it.
/// Ctrl (copy), Alt or Ctrl+Shift (link) refuse it, as this tool never
/// copies and makes no links.
DWORD EffectOf(DWORD keys, DWORD allowed) {
  if ((keys & (MK_CONTROL | MK_ALT)) != 0) return DROPEFFECT_NONE;
  return allowed & DROPEFFECT_MOVE;
}

}  // namespace

void DragDrop::Register(HWND form) {
  form_ = form;
  *treeTarget_.Put() = new ViewTarget(*this, View::Tree);
  *listTarget_.Put() = new ViewTarget(*this, View::List);
  RegisterDragDrop(tree_.hwnd(), treeTarget_.get());
  RegisterDragDrop(list_.hwnd(), listTarget_.get());
  CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                   image_.PutVoid());
}

void DragDrop::Revoke() {
  if (!treeTarget_) return;
  RevokeDragDrop(tree_.hwnd());
  RevokeDragDrop(list_.hwnd());
  treeTarget_ = {};
  listTarget_ = {};
}

void DragDrop::DragListSelection() {
  if (list_.FolderPath().empty()) return;  // items of the shell's namespace stay
  const std::vector<Pidl> items = list_.SelectedItems();
  std::vector<PCIDLIST_ABSOLUTE> chosen;
  for (const Pidl& item : items) chosen.push_back(item.get());
  Run(chosen, list_.hwnd(), nullptr);
}

void DragDrop::DragTreeNode(HTREEITEM node) {
  // Folders of the file system only: not This PC or Network, nor a drive,
  // nor the desktop at the root.
  const ShellNode* folder = tree_.NodeOf(node);
  const HTREEITEM parent = TreeView_GetParent(tree_.hwnd(), node);
  if (folder == nullptr || folder->path.size() <= 3 || parent == nullptr) return;
  Run({folder->pidl.get()}, tree_.hwnd(), parent);
}

void DragDrop::Run(const std::vector<PCIDLIST_ABSOLUTE>& items, HWND view, HTREEITEM changed) {
  if (items.empty()) return;
  const ComPtr<IDataObject> data = DataObjectOf(form_, items);
  if (!data) return;
  ComPtr<IDragSourceHelper> image;
  if (SUCCEEDED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IDragSourceHelper, image.PutVoid()))) {
    POINT mouse{};
    GetCursorPos(&mouse);
    image->InitializeFromWindow(view, &mouse, data.get());
  }
  ComPtr<IDropSource> source;
  *source.Put() = new DropSource;
  DWORD effect = DROPEFFECT_NONE;
  // What the target does with the items is its business: Explorer may move
  // them itself, and tells nothing back then. The source only shows the
  // folders afresh.
  if (DoDragDrop(data.get(), source.get(), DROPEFFECT_MOVE | DROPEFFECT_COPY | DROPEFFECT_LINK,
                 &effect) == DRAGDROP_S_DROP &&
      onMoved) {
    onMoved(changed);
  }
}

bool DragDrop::Accepts(const std::wstring& target) const {
  if (target.empty()) return false;
  // Nothing moves into the folder it lies in, nor into itself or below it.
  return std::none_of(dragged_.begin(), dragged_.end(), [&](const std::wstring& path) {
    return SamePath(ParentPath(path), target) || IsWithin(target, path);
  });
}

std::wstring DragDrop::TargetAt(View view, POINT screen, HTREEITEM& node, int& row) const {
  node = nullptr;
  row = -1;
  std::wstring target;
  if (view == View::Tree) {
    node = tree_.ItemAt(screen);
    if (const ShellNode* folder = tree_.NodeOf(node)) target = folder->path;
  } else {
    row = list_.RowAt(screen);
    target = list_.FolderPathOf(row);
    if (target.empty()) {  // a file, or beside the rows: the shown folder
      row = -1;
      target = list_.FolderPath();
    }
  }
  if (!Accepts(target)) {
    node = nullptr;
    row = -1;
    target.clear();
  }
  return target;
}

void DragDrop::ShowTarget(View view, POINT screen, HTREEITEM node, int row) {
  if (image_) image_->Show(FALSE);
  TreeView_SelectDropTarget(tree_.hwnd(), node);
  list_.SetDropTarget(row);
  if (image_) image_->Show(TRUE);
  // Any node the drag rests on opens, also one that takes no drop (This PC).
  const HTREEITEM resting = view == View::Tree ? tree_.ItemAt(screen) : nullptr;
  if (resting == resting_) return;
  resting_ = resting;
  if (resting != nullptr) {
    SetTimer(form_, kOpenTimer, 2000, nullptr);
  } else {
    KillTimer(form_, kOpenTimer);
  }
}

void DragDrop::OnTimer(UINT_PTR id) {
  if (id != kOpenTimer) return;
  KillTimer(form_, kOpenTimer);
  if (resting_ == nullptr) return;
  if (image_) image_->Show(FALSE);
  TreeView_Expand(tree_.hwnd(), resting_, TVE_EXPAND);
  if (image_) image_->Show(TRUE);
}

void DragDrop::EndFeedback() {
  KillTimer(form_, kOpenTimer);
  resting_ = nullptr;
  TreeView_SelectDropTarget(tree_.hwnd(), nullptr);
  list_.SetDropTarget(-1);
}

void DragDrop::Enter(View view, IDataObject* data, DWORD keys, POINT screen, DWORD* effect) {
  dragged_ = DroppedPaths(data);
  if (image_) {
    POINT at = screen;
    image_->DragEnter(view == View::Tree ? tree_.hwnd() : list_.hwnd(), data, &at, *effect);
  }
  Over(view, keys, screen, effect);
}

void DragDrop::Over(View view, DWORD keys, POINT screen, DWORD* effect) {
  HTREEITEM node = nullptr;
  int row = -1;
  const bool target = !dragged_.empty() && !TargetAt(view, screen, node, row).empty();
  ShowTarget(view, screen, node, row);
  *effect = target ? EffectOf(keys, *effect) : DROPEFFECT_NONE;
  if (image_) {
    POINT at = screen;
    image_->DragOver(&at, *effect);
  }
}

void DragDrop::Leave() {
  EndFeedback();
  dragged_.clear();
  if (image_) image_->DragLeave();
}

void DragDrop::Drop(View view, IDataObject* data, DWORD keys, POINT screen, DWORD* effect) {
  HTREEITEM node = nullptr;
  int row = -1;
  const std::wstring target = dragged_.empty() ? L"" : TargetAt(view, screen, node, row);
  const std::vector<std::wstring> paths = std::move(dragged_);
  dragged_.clear();
  EndFeedback();
  const DWORD allowed = target.empty() ? DROPEFFECT_NONE : EffectOf(keys, *effect);
  if (image_) {
    POINT at = screen;
    image_->Drop(data, &at, allowed);
  }
  // MOVE goes back only for what did move: a source that moves by copying
  // and deleting (Explorer, between volumes) must delete nothing that stayed.
  *effect = DROPEFFECT_NONE;
  if (allowed == DROPEFFECT_NONE) return;
  // Never replacing, never copying: another volume's files stay, reported.
  const gui::FolderBrowser::DropOutcome outcome = list_.MoveInto(paths, target);
  if (outcome.moved) *effect = DROPEFFECT_MOVE;
  std::wstring errors;
  for (const std::wstring& failure : outcome.failures) {
    errors += (errors.empty() ? L"" : L"\n\r") + failure;  // the core's line break
  }
  if (*effect == DROPEFFECT_MOVE && onMoved) onMoved(node);
  if (!errors.empty()) {
    errors_ += (errors_.empty() ? L"" : L"\n\r") + errors;
    PostMessageW(form_, kReportMessage, 0, 0);
  }
}

void DragDrop::ReportErrors() {
  const std::wstring errors = std::move(errors_);
  errors_.clear();
  if (!errors.empty() && onError) onError(errors);
}

}  // namespace qarn::win32
