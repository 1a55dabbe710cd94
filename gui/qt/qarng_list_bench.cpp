// How long the folder list takes to fill with a folder, and how long the
// window's thread is held up meanwhile.
//   qarng_list_bench <folder>
// Prints the time to the first rows, the time until every row is in and
// sorted, and the longest pause between two ticks of a 5 ms timer (what a
// user would feel as the window freezing).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "folder_list.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: qarng_list_bench <folder>\n");
    return 2;
  }
  qarn::gui::FolderList list;
  list.resize(700, 500);
  list.show();
  QApplication::processEvents();

  QElapsedTimer clock;
  qint64 firstRows = -1;
  qint64 lastTick = 0;
  qint64 longestPause = 0;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longestPause = std::max(longestPause, now - lastTick);
    lastTick = now;
  });
  // Each batch of rows comes as a reset of the model.
  QObject::connect(&list.model(), &QAbstractItemModel::modelReset, [&] {
    if (firstRows < 0 && list.model().rowCount() > 0) firstRows = clock.elapsed();
  });
  QObject::connect(&list.model(), &qarn::gui::FolderListModel::loaded, [&] {
    const qint64 filled = clock.elapsed();
    // The last stretch, up to the list being complete, counts too.
    longestPause = std::max(longestPause, filled - lastTick);
    std::printf(
        "%d rows: first rows after %lld ms, filled and sorted after %lld ms, "
        "longest pause of the window's thread %lld ms\n",
        list.model().rowCount(), static_cast<long long>(firstRows), static_cast<long long>(filled),
        static_cast<long long>(longestPause));
    QApplication::quit();
  });

  clock.start();
  ticker.start();
  list.ShowFolder(QFile::encodeName(QString::fromLocal8Bit(argv[1])));
  return QApplication::exec();
}
