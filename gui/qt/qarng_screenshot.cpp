// Takes the README's picture of the window: the real window, used the way a
// person would, on a sample folder, after a run.
//   qarng_screenshot <folder> <picture.png>
// The folder is selected in the tree, "Sort by file name extension" chosen,
// the age option ticked with 30 days, Order pressed and the question answered
// with Yes; the window is drawn once the views have caught up.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <memory>

#include "error_report.h"
#include "folder_list.h"
#include "folder_tree.h"
#include "frmMain.h"
#include "message_box.h"
#include "status_line.h"
#include "visual_style.h"

int main(int argc, char** argv) {
  using namespace qarn::gui;
  QarnApplication app(argc, argv);
  if (argc != 3) {
    (void)std::fprintf(stderr, "usage: qarng_screenshot <folder> <picture.png>\n");
    return 2;
  }
  PrepareApplication(app);
  qarn::window::CoreServices services = qarn::window::SystemServices();
  // The user's own context-menu entry stays as it is: at start the window
  // would point it at this tool.
  services.contextMenu = std::make_shared<qarn::gui::MemoryContextMenuStore>();
  TForm1 form(std::move(services));
  // Somewhat larger than at start, as a user would pull it, so that the new
  // subfolders show in the tree and every column of the list fits.
  form.resize(760, 470);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;

  MessageBoxes::SetHandler([](const BoxContent& box) {
    (void)std::fprintf(stderr, "box: %s: %s\n", qPrintable(box.title), qPrintable(box.text));
    return box.title == QStringLiteral("Confirm") ? QMessageBox::Yes : QMessageBox::Ok;
  });
  // The controls by their object names, as the window's tests find them.
  auto* tv1 = form.findChild<FolderTree*>(QStringLiteral("tv1"));
  auto* lv1 = form.findChild<FolderList*>(QStringLiteral("lv1"));
  auto* cbb1 = form.findChild<QComboBox*>(QStringLiteral("cbb1"));
  auto* chk1 = form.findChild<QCheckBox*>(QStringLiteral("chk1"));
  auto* edt2 = form.findChild<QLineEdit*>(QStringLiteral("edt2"));
  auto* btn1 = form.findChild<QPushButton*>(QStringLiteral("btn1"));
  auto* stat1 = form.findChild<StatusLine*>(QStringLiteral("stat1"));
  if (!tv1 || !lv1 || !cbb1 || !chk1 || !edt2 || !btn1 || !stat1) return 1;
  if (!tv1->SelectFolder(QFile::encodeName(QString::fromLocal8Bit(argv[1])))) return 1;
  QTest::qWait(300);
  cbb1->setCurrentIndex(1);
  chk1->setChecked(true);
  edt2->setText(QStringLiteral("30"));
  QTest::mouseClick(btn1, Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return !lv1->model().Loading(); })) return 1;
  QTest::qWait(500);

  (void)std::fprintf(stderr, "status: %s\n", qPrintable(stat1->Text()));
  return form.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
