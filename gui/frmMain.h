// The one window of QarnG. It holds its controls under the short names the
// program has always given them (btn1, edt1, ...), also as object names, and
// wires them to the rules (control_rules.h), the run flow (run_flow.h) and
// the two views (folder_tree.h, folder_list.h).
#pragma once

#include <QMainWindow>

#include "date_settings.h"
#include "order.h"
#include "run_flow.h"
#include "window_services.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;

namespace qarn::gui {

class FileDialog;
class FolderList;
class FolderTree;
class StatusLine;

class TForm1 : public QMainWindow, private RunHost {
  Q_OBJECT

 public:
  explicit TForm1(WindowServices services, QWidget* parent = nullptr);
  ~TForm1() override;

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
  FileDialog* dlgSave1;              // where settings are saved
  FileDialog* dlgOpen1;              // where settings are loaded from

  /// Stores the run's mask, sort type and folder from the controls.
  const OrderRequest& GetSortingParams() override;

 public slots:
  void FormCreate();
  void btn1Click();
  void Executeorder1Click();
  void cbb1Change();
  void chk1Click();
  void edt1Change();
  void edt2Change();
  void tv1FolderSelected(const QByteArray& path);
  void About1Click();
  void Exit1Click();
  void CheckMenuStatus();
  void ExecuteFromContextMenu();
  void Addtofoldercontextmenu1Click();
  void SaveSettings1Click();
  void LoadSettings1Click();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();  // frmMain_controls.cpp
  void CreateMenu();      // frmMain_controls.cpp
  void ConnectHandlers();
  void lv1FolderOpened(const QByteArray& path);
  void ViewsChanged(const QList<QByteArray>& folders);
  /// Selects a sort type item by its index, as loading does; any index out
  /// of range selects none.
  void SelectSortItem(int item);

  // RunHost
  std::optional<QByteArray> SelectedFolder() const override;
  QString MaskText() const override;
  QString AgeText() const override;
  QString SortTypeText() const override;
  std::int32_t OlderThan() const override;
  RunEnvironment Environment() override;
  StatusLine& Status() override;
  void SetInputEnabled(bool enabled) override;
  void RefreshViews() override;
  int RepaintIntervalMs() const override;

  WindowServices services_;
  DateSettings dateSettings_;
  OrderRequest request_;  // kept from one run to the next, as GetSortingParams left it
  bool running_ = false;
};

}  // namespace qarn::gui
