// Errors that leave an event handler end in the standard error box, and the
// window goes on with the next event.
#pragma once

#include <QApplication>
#include <functional>

namespace qarn::gui {

/// Runs `handler`; an error it raises is shown in the standard error box.
void ReportErrors(const std::function<void()>& handler);

/// The application object of QarnG: it catches what a handler lets escape
/// before Qt's own code, which is not built to pass errors on, sees it.
class QarnApplication : public QApplication {
 public:
  QarnApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace qarn::gui
