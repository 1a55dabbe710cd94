#include "file_dialog.h"

#include <QFileDialog>

namespace qarn::gui {

namespace {

FileDialog::Handler& CurrentHandler() {
  static FileDialog::Handler handler;
  return handler;
}

}  // namespace

FileDialog::FileDialog(Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

std::optional<QString> FileDialog::Execute(QWidget* parent) {
  std::optional<QString> chosen = CurrentHandler() ? CurrentHandler()(settings_) : Show(parent);
  if (chosen) settings_.fileName = *chosen;
  return chosen;
}

std::optional<QString> FileDialog::Show(QWidget* parent) const {
  QFileDialog dialog(parent, settings_.title, QString(), settings_.filter);
  dialog.setAcceptMode(settings_.mode == Mode::Save ? QFileDialog::AcceptSave
                                                    : QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(settings_.defaultSuffix);
  dialog.selectFile(settings_.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

void FileDialog::SetHandler(Handler handler) { CurrentHandler() = std::move(handler); }

}  // namespace qarn::gui
