// The one window of QarnG, a thin Qt view over the window's core
// (gui/core/window_core.h): it holds its controls under the short names the
// program has always given them (btn1, edt1, ...), also as object names
// (by which tests find them), shows what the core tells it and forwards what
// the user does to the core's handler of the same name. The folder tree and the folder list
// (folder_tree.h, folder_list.h) are its own.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <vector>

#include "order.h"
#include "window_core.h"
#include "window_view.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QShortcut;
class QSplitter;

namespace qarn::gui {

class FileDialog;
class FolderList;
class FolderTree;
class StatusLine;

class TForm1 : public QMainWindow, private window::WindowView {
  Q_OBJECT

 public:
  /// `services.edition` is filled in here.
  explicit TForm1(window::CoreServices services, QWidget* parent = nullptr);
  ~TForm1() override;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* pnl1;                     // top bar with the run's inputs
  StatusLine* stat1;                 // status bar: one text, progress during a run
  QWidget* pnl2;                     // left pane: the folder tree
  QSplitter* spl1;                   // moves the border between the panes
  QWidget* pnl3;                     // right pane: the folder list
  QPushButton* btn1;                 // Order button
  QLineEdit* edt1;                   // mask box
  QComboBox* cbb1;                   // sort type box
  QLabel* lbl1;                      // "Select the target folder:"
  QLabel* lbl2;                      // "Folder Content view:"
  FolderTree* tv1;                   // folder tree
  FolderList* lv1;                   // folder list
  QCheckBox* chk1;                   // age checkbox
  QLineEdit* edt2;                   // age box
  QMenuBar* mm1;                     // main menu
  QMenu* File1;                      // "File"
  QAction* Exit1;                    // File, "Exit"
  QMenu* Add1;                       // "Context"
  QAction* About1;                   // "About..."
  QAction* Addtofoldercontextmenu1;  // Context, "Add to folder context menu"
  QAction* SaveSettings1;            // File, "Save Settings..."
  QAction* LoadSettings1;            // File, "Load Settings..."
  QAction* N1;                       // separator above "Exit"
  QAction* Executeorder1;            // File, "Execute order": what the Order button does
  QAction* N2;                       // separator below "Execute order"
  QAction* Previeworder1;            // File, "Preview order..."
  QAction* Undolastorder1;           // File, "Undo last order"
  QAction* Keepajournal1;            // File, "Keep a journal for undo", checkable
  FileDialog* dlgSave1;              // where settings are saved
  FileDialog* dlgOpen1;              // where settings are loaded from

  void CreateControls(FileSystem& fileSystem);  // frmMain_controls.cpp
  void CreateMenu();                            // frmMain_controls.cpp
  void CreateKeys();                            // frmMain_keys.cpp
  void PlaceTopBar();                           // frmMain_controls.cpp
  void ConnectHandlers();
  /// The list shows the tree's folder; the core names it in the status bar.
  void tv1FolderSelected(const QByteArray& path);
  void ViewsChanged(const QList<QByteArray>& folders);
  QWidget* Widget(window::Control control) const;
  QAction* Action(window::Control control) const;

  // window::WindowView (frmMain_view.cpp)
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
  void SelectInList(const Text& name) override;
  void SetListFilter(const Text& mask) override;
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

  // The controls a run disabled, to enable again after it; Esc, which
  // cancels the run, only while one lasts.
  std::vector<QPointer<QWidget>> busyDisabled_;
  QShortcut* cancelKey_ = nullptr;

  window::WindowCore core_;
};

}  // namespace qarn::gui
