// The window's Cancel, on a real folder offscreen: Esc, the Order button
// that reads Cancel while a run lasts, and closing the window each reach the
// core, which stops the run between files. The core's own tables
// (gui/core/window_cancel_test.cpp) hold the rules; this shows that the Qt
// view lets each through while the run holds the window's thread.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "context_menu.h"
#include "folder_list.h"
#include "folder_tree.h"
#include "frmMain.h"
#include "status_line.h"
#include "test_support.h"
#include "visual_style.h"

namespace qarn::gui {

namespace {

using testing::BoxRecorder;
using testing::Folder;
using testing::kPatienceMs;

// More files than a journal writes down at once, so that a cancel comes in
// the middle of the run.
constexpr int kFiles = 1500;

QByteArray Numbered(int i) { return "f" + QByteArray::number(10000 + i) + ".txt"; }

}  // namespace

class TForm1CancelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { PrepareApplication(*qApp); }

  void init() {
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    QVERIFY2(!state.isEmpty(), "the tests' runs would write into the user's journals");
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(state.toStdString()) / "quarrin", ignored);
  }

  void aCancelStopsTheRunBetweenFiles_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("the Order button") << "button";
    QTest::newRow("closing the window") << "close";
  }

  void aCancelStopsTheRunBetweenFiles() {
    QFETCH(QString, how);
    Folder folder;
    for (int i = 0; i < kFiles; ++i) folder.Write(Numbered(i));
    window::CoreServices services{SystemFileSystem(), SystemClock(), [] { return DateSettings{}; }};
    services.repaintIntervalMs = 0;
    services.contextMenu = std::make_shared<MemoryContextMenuStore>();
    services.programPath = "qarng";
    auto form = std::make_unique<TForm1>(services);
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    QVERIFY(form->findChild<FolderTree*>(QStringLiteral("tv1"))->SelectFolder(folder.Bytes()));
    form->findChild<QComboBox*>(QStringLiteral("cbb1"))->setCurrentIndex(1);  // by extension
    QVERIFY(QTest::qWaitFor([&] { return !form->findChild<FolderList*>(QStringLiteral("lv1"))->model().Loading(); }, kPatienceMs));

    // Once the first file is told moved, as a user sees it in the status bar.
    bool cancelled = false;
    QString caption;
    bool maskEnabled = true;
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, form.get(), [&] {
      if (cancelled || !form->findChild<StatusLine*>(QStringLiteral("stat1"))->Text().contains(QStringLiteral(" moved to: "))) return;
      cancelled = true;
      caption = form->findChild<QPushButton*>(QStringLiteral("btn1"))->text();
      maskEnabled = form->findChild<QLineEdit*>(QStringLiteral("edt1"))->isEnabled();
      if (how == QStringLiteral("Esc")) {
        QTest::keyClick(form.get(), Qt::Key_Escape);
      } else if (how == QStringLiteral("button")) {
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btn1")), Qt::LeftButton);
      } else {
        QVERIFY(!form->close());  // not yet: once the run has stopped
      }
    });
    watcher.start();
    BoxRecorder boxes;
    boxes.answers = {QMessageBox::Yes};
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btn1")), Qt::LeftButton);
    watcher.stop();

    QVERIFY(cancelled);
    QCOMPARE(caption, QStringLiteral("Cancel"));
    QVERIFY(!maskEnabled);
    QVERIFY2(form->findChild<StatusLine*>(QStringLiteral("stat1"))->Text().startsWith(QStringLiteral("Cancelled: ")),
             qPrintable(form->findChild<StatusLine*>(QStringLiteral("stat1"))->Text()));
    int left = 0;
    for (int i = 0; i < kFiles; ++i)
      left += QFile::exists(folder.Path() + '/' + Numbered(i)) ? 1 : 0;
    QVERIFY(left > 0);
    QVERIFY(left < kFiles);
    QCOMPARE(form->findChild<StatusLine*>(QStringLiteral("stat1"))->Text(), QStringLiteral("Cancelled: %1 moved").arg(kFiles - left));
    QCOMPARE(boxes.shown.size(), 1);  // the question only
    QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("btn1"))->text(), QStringLiteral("Order >>"));
    QVERIFY(form->findChild<QLineEdit*>(QStringLiteral("edt1"))->isEnabled());
    QCOMPARE(form->isVisible(), how != QStringLiteral("close"));
  }
};

}  // namespace qarn::gui

QTEST_MAIN(qarn::gui::TForm1CancelTest)
#include "frmMain_cancel_test.moc"
