#include "message_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "window_texts.h"

namespace qarn::gui {

namespace {

MessageBoxes::Handler& CurrentHandler() {
  static MessageBoxes::Handler handler;
  return handler;
}

void CentreOnScreen(QMessageBox& box) {
  // The box has no parent, so nothing else positions it; its size is only
  // known once it has been laid out.
  box.adjustSize();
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

  QMessageBox box(content.icon, content.title, DisplayedText(content.text), content.buttons);
  if (!content.details.isEmpty()) box.setDetailedText(DisplayedText(content.details));
  box.setWindowModality(Qt::ApplicationModal);
  CentreOnScreen(box);
  return static_cast<QMessageBox::StandardButton>(box.exec());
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
  // The rule is the window core's; Qt's own errors (renames, drops, what a
  // handler lets escape) follow it too.
  const QByteArray bytes = message.toUtf8();
  const Text shown =
      window::StandardErrorText(Text(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

void ShowStandardError(const QString& message, const QString& details) {
  MessageBoxes::StandardError(StandardErrorText(message), details);
}

QString DisplayedText(const QString& text) {
  QString shown = text;
  shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  return shown;
}

}  // namespace qarn::gui
