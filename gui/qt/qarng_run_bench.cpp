// How long the window takes to order a folder, for scripts/bench-window:
//   qarng_run_bench <folder> <sort item 0-7>
// Opens the window on the folder as a file manager's entry does, waits for
// its list to be read, answers the question Yes and times the Order button's
// run, from the click to the run's end (the status bar's last line, which is
// printed after the time).
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdio>

#include "error_report.h"
#include "folder_list.h"
#include "frmMain.h"
#include "message_box.h"
#include "status_line.h"
#include "visual_style.h"

int main(int argc, char** argv) {
  qarn::gui::QarnApplication app(argc, argv);
  if (argc != 3) {
    (void)std::fprintf(stderr, "usage: qarng_run_bench <folder> <sort item 0-7>\n");
    return 2;
  }
  qarn::window::CoreServices services = qarn::window::SystemServices();
  services.arguments.emplace_back(argv[1]);
  qarn::gui::PrepareApplication(app);
  int boxes = 0;
  qarn::gui::MessageBoxes::SetHandler([&boxes](const qarn::gui::BoxContent& box) {
    if (box.buttons.testFlag(QMessageBox::Yes)) return QMessageBox::Yes;
    ++boxes;
    (void)std::fprintf(stderr, "%s: %s\n", qPrintable(box.title), qPrintable(box.text));
    return QMessageBox::Ok;
  });
  qarn::gui::TForm1 form(std::move(services));
  form.resize(800, 600);
  form.show();
  // The list's first reading of the folder is not the run's.
  bool loaded = false;
  // The controls as a user meets them, by their names.
  auto* const list = form.findChild<qarn::gui::FolderList*>(QStringLiteral("lv1"));
  auto* const sortType = form.findChild<QComboBox*>(QStringLiteral("cbb1"));
  auto* const order = form.findChild<QPushButton*>(QStringLiteral("btn1"));
  auto* const status = form.findChild<qarn::gui::StatusLine*>(QStringLiteral("stat1"));
  if (list == nullptr || sortType == nullptr || order == nullptr || status == nullptr) return 2;
  QObject::connect(&list->model(), &qarn::gui::FolderListModel::loaded,
                   [&loaded] { loaded = true; });
  while (!loaded) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  bool isNumber = false;
  const int item = QString::fromLatin1(argv[2]).toInt(&isNumber);
  if (!isNumber || item < 0 || item > 7) {
    (void)std::fprintf(stderr, "qarng_run_bench: no sort item: %s\n", argv[2]);
    return 2;
  }
  sortType->setCurrentIndex(item);

  QElapsedTimer clock;
  clock.start();
  order->click();  // the run lasts as long as the click's handler
  const qint64 elapsed = clock.elapsed();
  std::printf("%lld ms  %s\n", static_cast<long long>(elapsed), qPrintable(status->Text()));
  return boxes == 0 ? 0 : 1;
}
