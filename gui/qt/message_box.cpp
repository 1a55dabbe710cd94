#include "message_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>

#include "window_texts.h"

namespace qarn::gui {

namespace {

MessageBoxes::Handler& CurrentHandler() {
  static MessageBoxes::Handler handler;
  return handler;
}

// Qt sizes a box for its text, but wraps any line wider than half the
// screen (500 pixels at most), which breaks the run's question in the middle
// of its folder; and the caption is the window manager's, in its own font,
// with its buttons beside it, which Qt does not leave room for ("Qu…in").
// The label is held as wide as its longest line and the buttons' row as wide
// as the caption, within most of the screen. Minimum widths of the box's own
// widgets, as the box lays itself out anew on a change of style.
void FitWidth(QMessageBox& box, const QString& shownText) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* buttons = box.findChild<QDialogButtonBox*>();
  if (label == nullptr || buttons == nullptr) return;
  const QFontMetrics metrics(label->font());
  int screenWidth = 1024;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    screenWidth = screen->availableGeometry().width();
  }
  int longestLine = 0;
  for (const QString& line : shownText.split(QLatin1Char('\n'))) {
    longestLine = std::max(longestLine, metrics.horizontalAdvance(line));
  }
  // With some slack: the label's own wrapping counts a little more than the
  // line's advance.
  label->setMinimumWidth(
      std::min(longestLine + 2 * label->margin() + metrics.height(), screenWidth * 3 / 4));
  // Room for the caption's icon and buttons and the frame, as window
  // managers draw them.
  buttons->setMinimumWidth(std::min(
      metrics.horizontalAdvance(box.windowTitle()) + 12 * metrics.height(), screenWidth * 4 / 5));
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

  const std::unique_ptr<QMessageBox> box = MakeBox(content);
  box->setWindowModality(Qt::ApplicationModal);
  CentreOnScreen(*box);
  return static_cast<QMessageBox::StandardButton>(box->exec());
}

std::unique_ptr<QMessageBox> MessageBoxes::MakeBox(const BoxContent& content) {
  const QString text = DisplayedText(content.text);
  auto box = std::make_unique<QMessageBox>(content.icon, content.title, text, content.buttons);
  if (!content.details.isEmpty()) box->setDetailedText(DisplayedText(content.details));
  FitWidth(*box, text);
  return box;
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
  // A question mark after a space ("... in: /home/ann ?") stays with the
  // word before it when the line wraps.
  static const QRegularExpression spaceBeforeMark(QStringLiteral(" (?=[?!](\n|$))"));
  shown.replace(spaceBeforeMark, QStringLiteral("\u00A0"));
  return shown;
}

}  // namespace qarn::gui
