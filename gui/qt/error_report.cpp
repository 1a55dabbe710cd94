#include "error_report.h"

#include <QFile>
#include <exception>
#include <new>

#include "message_box.h"
#include "run_error.h"

namespace qarn::gui {

namespace {

// Must be called inside a catch block.
void ReportCurrentError() {
  try {
    throw;
  } catch (const RunError& error) {
    ShowStandardError(QString::fromLocal8Bit(error.message()),
                      QString::fromLocal8Bit(error.detail()));
  } catch (const std::bad_alloc&) {
    ShowStandardError(QStringLiteral("Out of memory"));
  } catch (const std::exception& error) {
    ShowStandardError(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    ShowStandardError(QStringLiteral("Unknown error"));
  }
}

}  // namespace

void ReportErrors(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    ReportCurrentError();
  }
}

QarnApplication::QarnApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QarnApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentError();
    return false;
  }
}

}  // namespace qarn::gui
