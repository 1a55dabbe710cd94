#include "message_box.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include "message_dialog.h"
#include "window_texts.h"

namespace qarn::gui {

namespace {

MessageBoxes::Handler& CurrentHandler() {
  static MessageBoxes::Handler handler;
  return handler;
}

// The rule is the window core's; Qt's own texts (renames, drops) follow it
// too.
QString ThroughCore(const QString& text, Text (*rule)(const Text&)) {
  const QByteArray bytes = text.toUtf8();
  const Text shown = rule(Text(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

void CentreOnScreen(QDialog& box) {
  // The box has no parent, so nothing else positions it; it has sized
  // itself for its text.
  const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = box.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  box.move(frame.topLeft());
}

}  // namespace

QMessageBox::StandardButton MessageBoxes::Show(const BoxContent& content) {
  if (CurrentHandler()) return CurrentHandler()(content);

  const std::unique_ptr<MessageDialog> box = MakeBox(content);
  box->setWindowModality(Qt::ApplicationModal);
  CentreOnScreen(*box);
  return static_cast<QMessageBox::StandardButton>(box->exec());
}

std::unique_ptr<MessageDialog> MessageBoxes::MakeBox(const BoxContent& content) {
  return std::make_unique<MessageDialog>(content);
}

void MessageBoxes::SetHandler(Handler handler) { CurrentHandler() = std::move(handler); }

bool MessageBoxes::Confirm(const QString& text) {
  return Show({QStringLiteral("Confirm"),
               text,
               {},
               QMessageBox::Question,
               QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
}

void MessageBoxes::Warning(const QString& text, const QString& details) {
  Show({QStringLiteral("Warning"), text, details, QMessageBox::Warning, QMessageBox::Ok});
}

void MessageBoxes::Information(const QString& text, const QString& details) {
  Show({QStringLiteral("Information"), text, details, QMessageBox::Information, QMessageBox::Ok});
}

void MessageBoxes::Error(const QString& text, const QString& details) {
  Show({QStringLiteral("Error"), text, details, QMessageBox::Critical, QMessageBox::Ok});
}

void MessageBoxes::StandardError(const QString& text, const QString& details) {
  Show(
      {QCoreApplication::applicationName(), text, details, QMessageBox::Critical, QMessageBox::Ok});
}

QString StandardErrorText(const QString& message) {
  // Qt's own errors (renames, drops, what a handler lets escape) follow the
  // core's rule too.
  return ThroughCore(message, window::StandardErrorText);
}

void ShowStandardError(const QString& message, const QString& details) {
  MessageBoxes::StandardError(StandardErrorText(message), details);
}

QString DisplayedText(const QString& text) {
  QString shown = ThroughCore(text, window::ShownBoxText);
  // A question mark after a space ("... in: /home/ann ?") stays with the
  // word before it when the line wraps.
  static const QRegularExpression spaceBeforeMark(QStringLiteral(" (?=[?!](\n|$))"));
  shown.replace(spaceBeforeMark, QStringLiteral("\u00A0"));
  return shown;
}

QString DisplayedDetails(const QString& details) {
  return ThroughCore(details, window::ShownBoxDetails);
}

}  // namespace qarn::gui
