// Drives a running QarnG.exe from another process as a person would, through
// its window's class and its controls' identifiers (resource.h): for the
// end-to-end test and the screenshot script. Boxes and file dialogs are
// answered through the files that QARNG_TEST_ANSWERS and QARNG_TEST_LOG name
// (test_answers.h), set in this process's environment before the start.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "resource.h"
#include "win32_ui.h"

namespace qarn::testing {

class QarnGWindow {
 public:
  /// Starts `commandLine` (program and arguments, quoted by the caller) and
  /// waits for its window to be shown; nullptr when none comes in time.
  static std::unique_ptr<QarnGWindow> Start(const std::wstring& commandLine,
                                            DWORD milliseconds = 120000) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      return nullptr;
    }
    CloseHandle(process.hThread);
    return Await(
        std::unique_ptr<QarnGWindow>(new QarnGWindow(process.hProcess, process.dwProcessId)),
        milliseconds);
  }

  ~QarnGWindow() {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      PostMessageW(form_, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(process_, 10000) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
    }
    CloseHandle(process_);
  }
  QarnGWindow(const QarnGWindow&) = delete;
  QarnGWindow& operator=(const QarnGWindow&) = delete;

  HWND form() const { return form_; }
  HWND Control(int id) const { return GetDlgItem(form_, id); }

  /// A control's text; the status bar's is its one text.
  std::wstring Text(int id) const {
    std::wstring text(4096, L'\0');
    const LRESULT length =
        Send(Control(id), WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
  }
  std::wstring Status() const { return Text(IDC_STAT1); }
  bool Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }
  bool Ticked() const { return Send(Control(IDC_CHK1), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  /// Whether the folder list is still reading its folder.
  bool ListReading() const { return GetPropW(Control(IDC_LV1), QARNG_LIST_READING) != nullptr; }
  /// Waits up to a minute for the folder list to have read its folder.
  void WaitForList() const {
    for (int tries = 0; tries < 6000 && ListReading(); ++tries) Sleep(10);
  }
  /// How many rows the folder list shows once it has read its folder.
  int ListRows() const {
    WaitForList();
    return ListRowsNow();
  }
  int ListRowsNow() const {
    return static_cast<int>(Send(Control(IDC_LV1), LVM_GETITEMCOUNT, 0, 0));
  }
  /// The names the folder list shows, in its order, once it has read its
  /// folder.
  std::vector<std::wstring> ListNames() const {
    WaitForList();
    std::vector<std::wstring> names;
    constexpr std::size_t kCapacity = 1024;
    const SIZE_T size = sizeof(LVITEMW) + kCapacity * sizeof(wchar_t);
    auto* remote =
        static_cast<char*>(VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    if (remote == nullptr) return names;
    for (int row = 0; row < ListRowsNow(); ++row) {
      LVITEMW item{};
      item.iSubItem = 0;
      item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
      item.cchTextMax = static_cast<int>(kCapacity);
      WriteProcessMemory(process_, remote, &item, sizeof item, nullptr);
      const auto length = static_cast<std::size_t>(Send(Control(IDC_LV1), LVM_GETITEMTEXTW,
                                                        static_cast<WPARAM>(row),
                                                        reinterpret_cast<LPARAM>(remote)));
      std::wstring name(std::min(length, kCapacity), L'\0');
      ReadProcessMemory(process_, remote + sizeof(LVITEMW), name.data(),
                        name.size() * sizeof(wchar_t), nullptr);
      names.push_back(name);
    }
    VirtualFreeEx(process_, remote, 0, MEM_RELEASE);
    return names;
  }
  /// What the folder list says of its folder when it cannot show it (it
  /// cannot be read, it has gone); empty otherwise. The list's window text.
  std::wstring ListState() const {
    WaitForList();
    return Text(IDC_LV1);
  }
  /// A key pressed in the folder list (F5 reads its folder afresh).
  void PressInList(WORD key) const { Send(Control(IDC_LV1), WM_KEYDOWN, key, 0); }
  int SortItem() const { return static_cast<int>(Send(Control(IDC_CBB1), CB_GETCURSEL, 0, 0)); }

  /// As typing would: the box tells its window of the change.
  void Type(int id, const std::wstring& text) const {
    Send(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  /// Chooses an item of the sort type box as a click in its list does.
  void ChooseSortType(int item) const {
    const HWND box = Control(IDC_CBB1);
    Send(box, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    Send(form_, WM_COMMAND, MAKEWPARAM(IDC_CBB1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  }
  /// A click on a button; a disabled one does nothing.
  void Click(int id) const { Send(Control(id), BM_CLICK, 0, 0); }
  /// A menu entry chosen.
  void Menu(int id) const { Send(form_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  /// Sends a message whose parameter points at `data`: the structure is
  /// copied into the program's memory for the call and back afterwards (a
  /// pointer of this process means nothing in another).
  template <typename Data>
  LRESULT SendWithData(HWND window, UINT message, WPARAM wParam, Data& data) const {
    void* remote = VirtualAllocEx(process_, nullptr, sizeof data, MEM_COMMIT, PAGE_READWRITE);
    if (remote == nullptr) return 0;
    WriteProcessMemory(process_, remote, &data, sizeof data, nullptr);
    const LRESULT result = Send(window, message, wParam, reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(process_, remote, &data, sizeof data, nullptr);
    VirtualFreeEx(process_, remote, 0, MEM_RELEASE);
    return result;
  }

  /// Where a row of the folder list lies on the screen.
  RECT ListRowOnScreen(int row) const {
    WaitForList();
    RECT bounds{};
    bounds.left = LVIR_LABEL;
    SendWithData(Control(IDC_LV1), LVM_GETITEMRECT, static_cast<WPARAM>(row), bounds);
    MapWindowPoints(Control(IDC_LV1), nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
  }

  /// Where a node of the folder tree lies on the screen: the selected node
  /// (TVGN_CARET), or one related to it by the steps given (TVGN_PARENT,
  /// TVGN_CHILD, TVGN_NEXT).
  RECT TreeNodeOnScreen(const std::vector<int>& steps) const {
    const HWND tree = Control(IDC_TV1);
    const LPARAM node = TreeNode(steps);
    RECT bounds{};
    std::memcpy(&bounds, &node, sizeof node);  // TVM_GETITEMRECT takes the node in the rectangle
    SendWithData(tree, TVM_GETITEMRECT, TRUE, bounds);
    MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
  }

  /// Selects a node of the folder tree, found as TreeNodeOnScreen finds it,
  /// as a click on it does.
  void SelectTreeNode(const std::vector<int>& steps) const {
    Send(Control(IDC_TV1), TVM_SELECTITEM, TVGN_CARET, TreeNode(steps));
  }

  /// Opens the selected node of the tree and selects its first child, as a
  /// click does; the tick count just before the click.
  ULONGLONG ChooseOnlySubfolderInTree() const {
    const HWND tree = Control(IDC_TV1);
    const LPARAM selected = TreeNode({});
    Send(tree, TVM_EXPAND, TVE_EXPAND, selected);
    const LPARAM child = TreeNode({TVGN_CHILD});
    const ULONGLONG before = GetTickCount64();
    Send(tree, TVM_SELECTITEM, TVGN_CARET, child);
    return before;
  }

  /// How many nodes the tree shows below a node found as TreeNodeOnScreen
  /// finds it.
  int TreeChildCount(const std::vector<int>& steps) const {
    const HWND tree = Control(IDC_TV1);
    int count = 0;
    for (auto node = static_cast<LPARAM>(Send(tree, TVM_GETNEXTITEM, TVGN_CHILD, TreeNode(steps)));
         node != 0; node = static_cast<LPARAM>(Send(tree, TVM_GETNEXTITEM, TVGN_NEXT, node))) {
      ++count;
    }
    return count;
  }

  /// Starts editing the name of a row of the folder list, types `name` and
  /// presses Enter, as a person renames a file in place.
  void RenameListRow(int row, const std::wstring& name) const {
    WaitForList();
    const auto edit =
        reinterpret_cast<HWND>(Send(Control(IDC_LV1), LVM_EDITLABELW, static_cast<WPARAM>(row), 0));
    Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    Send(edit, WM_KEYDOWN, VK_RETURN, 0);
  }

  /// Waits for the program to end; its exit code, or STILL_ACTIVE.
  DWORD WaitForExit(DWORD milliseconds) const {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process_, milliseconds) == WAIT_OBJECT_0)
      GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  QarnGWindow(HANDLE process, DWORD id) : process_(process), processId_(id) {}

  LPARAM TreeNode(const std::vector<int>& steps) const {
    const HWND tree = Control(IDC_TV1);
    auto node = static_cast<LPARAM>(Send(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    for (const int step : steps)
      node = static_cast<LPARAM>(Send(tree, TVM_GETNEXTITEM, static_cast<WPARAM>(step), node));
    return node;
  }

  // As long as the process lives.
  static std::unique_ptr<QarnGWindow> Await(std::unique_ptr<QarnGWindow> window,
                                            DWORD milliseconds) {
    for (DWORD tries = 0; tries < milliseconds / 50 && window->form_ == nullptr; ++tries) {
      if (WaitForSingleObject(window->process_, 0) == WAIT_OBJECT_0) break;
      EnumWindows(FindForm, reinterpret_cast<LPARAM>(window.get()));
      if (window->form_ == nullptr) Sleep(50);
    }
    if (window->form_ == nullptr) return nullptr;
    return window;
  }

  static BOOL CALLBACK FindForm(HWND window, LPARAM self) {
    auto* form = reinterpret_cast<QarnGWindow*>(self);
    wchar_t name[64] = L"";
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    GetClassNameW(window, name, 64);
    if (owner != form->processId_ || std::wstring(name) != QARNG_WINDOW_CLASS ||
        !IsWindowVisible(window)) {
      return TRUE;
    }
    form->form_ = window;
    return FALSE;
  }

  // A handler runs to its end before the call returns: a run, a box, a
  // dialog. A minute covers any run of the tests' folders.
  LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 60000, &result);
    return static_cast<LRESULT>(result);
  }

  HANDLE process_;
  DWORD processId_;
  HWND form_ = nullptr;
};

}  // namespace qarn::testing
