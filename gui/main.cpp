// QarnG, the windowed program: start-up, then the one window until it closes.
#include "error_report.h"
#include "frmMain.h"
#include "visual_style.h"

int main(int argc, char** argv) {
  qarn::gui::QarnApplication app(argc, argv);
  qarn::gui::PrepareApplication(app);
  qarn::gui::TForm1 form(qarn::gui::SystemServices());
  form.show();
  return app.exec();
}
