// TForm1, the one window of QarnG: its controls and menu, laid out at 96 DPI
// and scaled by the monitor's DPI. The window shows what its core tells it
// (window_view.h) and forwards every user action to the core's handler of
// the same name; it decides nothing itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "combo_box.h"
#include "drag_drop.h"
#include "shell_list.h"
#include "shell_tree.h"
#include "splitter.h"
#include "status_bar.h"
#include "window_basics.h"
#include "window_core.h"
#include "window_view.h"

namespace qarn::win32 {

class TForm1 final : public window::WindowView {
 public:
  TForm1() = default;
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  /// Creates the window and its controls, runs FormCreate (whose boxes come
  /// before the window), then shows the window centred on the desktop.
  bool Create(HINSTANCE instance, window::CoreServices services, int showCommand);
  HWND hwnd() const { return hwnd_; }

  /// Tab and the arrow keys between the controls; true when the message
  /// was handled.
  bool PreTranslate(MSG& message);

  // window::WindowView
  Text ControlText(window::Control control) const override;
  void SetControlText(window::Control control, const Text& text) override;
  void SetTypedLength(window::Control control, std::size_t length) override;
  bool IsEnabled(window::Control control) const override;
  void SetEnabled(window::Control control, bool enabled) override;
  bool Checked() const override;
  void SetChecked(bool checked) override;
  int SortItem() const override;
  void SelectSortItem(int item) override;
  void SetMenuChecked(window::Control control, bool checked) override;
  std::optional<Text> SelectedFolder() const override;
  bool SelectFolder(const Text& path) override;
  void SetListFilter(const Text& mask) override;
  void SelectInList(const Text& name) override;
  void RefreshViews() override;
  window::Answer ShowMessage(window::BoxKind kind, const Text& text, const Text& details) override;
  void ShowStandardError(const Text& text, const Text& details) override;
  std::optional<Text> AskFileName(window::FileDialogKind kind) override;
  void ShowPreview(const window::PreviewRows& preview) override;
  void SetStatus(const Text& text) override;
  void ShowProgress(std::size_t handled, std::size_t total) override;
  void HideProgress() override;
  void SetBusy(bool busy) override;
  void KeepPainted() override;
  void Close() override;
  std::optional<window::WindowPlacement> Placement() const override;
  std::vector<window::ScreenRect> WorkAreas() const override;
  void SetPlacement(const window::WindowPlacement& placement) override;
  std::vector<int> ColumnWidths() const override;
  void SetColumnWidths(const std::vector<int>& widths) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PickWhenRead(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR data);
  /// Picks out the entry SelectInList asked for once the list has read it.
  void PickIfRead();
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // frmMain_controls.cpp: creation, fonts and layout.
  void CreateControls();
  void AddHint(HWND control, const wchar_t* text);
  void ApplyDpi();
  void Layout();
  void PlaceCentred();
  void OnDpiChanged(UINT dpi, const RECT& suggested);

  // frmMain.cpp: what the user did.
  /// Keeps the window's place while it is neither maximised nor minimised,
  /// the place it goes back to and is remembered by.
  void NoteNormalBounds();
  void OnCommand(int id, int code);
  LRESULT OnNotify(NMHDR* header);
  void OnFolderSelected();
  /// The list opened a folder, or went up a level: the tree follows.
  void OpenFolder(PCIDLIST_ABSOLUTE folder);
  /// A drag moved items into or out of `changed` (nullptr: of the shown
  /// folder).
  void OnItemsMoved(HTREEITEM changed);
  /// The shell's context menu on a node of the tree, or on the list's
  /// selected rows, opening at a point of the screen.
  void OnTreeMenu(HTREEITEM node, POINT at);
  void OnListMenu(POINT at);
  /// Calls a handler of the core (which reports its own errors).
  template <typename Handler>
  void Dispatch(Handler handler);

  HWND WindowOf(window::Control control) const;

  HWND hwnd_ = nullptr;
  Dpi dpi_;
  GdiObject<HFONT> font_;
  int lineHeight_ = 13;
  int leftWidth_ = 241;  // pnl2, at the present DPI

  // Controls, in the order the window has always declared them; the panels
  // pnl1 (top bar), pnl2 and pnl3 (the two panes) are areas of the layout.
  StatusBar stat1;
  Splitter spl1;
  HWND btn1 = nullptr;
  HWND edt1 = nullptr;
  ComboBox cbb1;
  HWND lbl1 = nullptr;
  HWND lbl2 = nullptr;
  ShellTree tv1;
  ShellList lv1;
  HWND chk1 = nullptr;
  HWND edt2 = nullptr;
  HMENU mm1 = nullptr;
  HWND hints_ = nullptr;
  // dlgSave1 and dlgOpen1 propose the file last chosen in each.
  std::wstring dlgSave1File_ = L"Settings.ini";
  std::wstring dlgOpen1File_ = L"Settings.ini";

  DragDrop dragDrop_{lv1, tv1};
  bool busy_ = false;
  std::vector<HWND> busyDisabled_;  // the controls a run disabled, to enable again after it
  HWND savedFocus_ = nullptr;       // the control that had the focus before a run or another window
  std::size_t selections_ = 0;      // folder selections told to the core
  struct Pick {
    std::wstring folder;
    std::wstring name;
  };
  std::optional<Pick> pendingPick_;  // an entry to pick out in the list once read
  RECT normalBounds_{};              // the place while neither maximised nor minimised
  bool startMaximized_ = false;      // as the window was closed last time
  std::unique_ptr<window::WindowCore> core_;
};

}  // namespace qarn::win32
