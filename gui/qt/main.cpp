// QarnG, the windowed program: start-up, then the one window until it closes.
// The first argument, if any, is the folder to open on; a file manager's
// "Quarrin..." entry passes the folder it was chosen on.
#include "error_report.h"
#include "frmMain.h"
#include "visual_style.h"

#ifdef QARNG_TEST_HOOKS
#include "test_hooks.h"
#endif

int main(int argc, char** argv) {
  // Qt takes its own options (-style, -platform, ...) out of argv here.
  qarn::gui::QarnApplication app(argc, argv);
  qarn::window::CoreServices services = qarn::window::SystemServices();
  // As bytes: a folder name need not be text in any encoding.
  for (int i = 1; i < argc; ++i) services.arguments.emplace_back(argv[i]);
#ifdef QARNG_TEST_HOOKS
  qarn::gui::testing::ReportStartIfAsked();
#endif
  qarn::gui::PrepareApplication(app);
  qarn::gui::TForm1 form(std::move(services));
  form.show();
#ifdef QARNG_TEST_HOOKS
  qarn::gui::testing::CloseAfterStartIfAsked();
#endif
  return app.exec();
}
