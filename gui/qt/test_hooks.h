// Built into qarng only in builds with tests (QARNG_TEST_HOOKS), never into
// a release: lets a test start the real program the way a file manager does
// and see what it made of its command line.
//
// With QARNG_SELECTION_FILE set, every message box is answered with OK and
// written to that file as "<title>: <text>"; once the window is up, the
// folder the tree has selected (exact bytes, nothing when none is) follows,
// and the program ends. Each record ends with a NUL.
#pragma once

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "folder_tree.h"
#include "frmMain.h"
#include "message_box.h"

namespace qarn::gui::testing {

inline void ReportStartIfAsked() {
  const QString file = qEnvironmentVariable("QARNG_SELECTION_FILE");
  if (file.isEmpty()) return;
  const auto record = [file](QIODevice::OpenMode mode, const QByteArray& bytes) {
    QFile out(file);
    if (!out.open(mode) || out.write(bytes) != bytes.size()) qFatal("cannot write the report");
  };
  record(QIODevice::WriteOnly | QIODevice::Truncate, {});
  MessageBoxes::SetHandler([record](const BoxContent& box) {
    record(QIODevice::Append, (box.title + QStringLiteral(": ") + box.text).toUtf8() + '\0');
    return QMessageBox::Ok;
  });
  // Runs once the event loop has started, the window shown.
  QTimer::singleShot(0, qApp, [record] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      const auto* form = qobject_cast<TForm1*>(widget);
      if (form == nullptr) continue;
      const auto* tree = form->findChild<const FolderTree*>(QStringLiteral("tv1"));
      if (tree == nullptr) continue;
      if (const std::optional<QByteArray> folder = tree->SelectedFolder()) {
        record(QIODevice::Append, *folder + '\0');
      }
    }
    QCoreApplication::quit();
  });
}

/// With QARNG_CLOSE_AFTER_START set to a number of milliseconds, the window
/// closes that long after the event loop has started, as a user's click on
/// its close button would close it, after "closing" and a line feed on
/// standard output: a test can time how long the process takes to end after
/// that.
inline void CloseAfterStartIfAsked() {
  bool given = false;
  const int delayMs = qEnvironmentVariableIntValue("QARNG_CLOSE_AFTER_START", &given);
  if (!given) return;
  QTimer::singleShot(delayMs, qApp, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* form = qobject_cast<TForm1*>(widget)) {
        (void)std::fputs("closing\n", stdout);
        (void)std::fflush(stdout);
        form->close();
      }
    }
  });
}

}  // namespace qarn::gui::testing
