// The window's message boxes: modal, centred on the screen, with fixed titles,
// icons and buttons per kind. Every box goes through MessageBoxes::Show, so
// tests can answer boxes themselves instead of a person.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

#include "message_dialog.h"

namespace qarn::gui {

/// What one box shows. `text` is written as the program's texts are, with a
/// line feed followed by a carriage return for a line break.
struct BoxContent {
  QString title;
  QString text;
  QString details;  // below the text, one line each; none when empty
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

class MessageBoxes {
 public:
  using Handler = std::function<QMessageBox::StandardButton(const BoxContent&)>;

  /// Shows the box and returns the button that closed it (Cancel, or the
  /// escape button, when it was closed otherwise).
  static QMessageBox::StandardButton Show(const BoxContent& box);

  /// The box Show shows, not yet shown: as wide as its caption needs, and as
  /// its longest line within most of the screen; its details, when it has
  /// any, in a scrolling area as wide as the box, which can be resized.
  static std::unique_ptr<MessageDialog> MakeBox(const BoxContent& content);

  /// While a handler is set, it receives every box in place of the screen.
  /// An empty handler brings the real boxes back.
  static void SetHandler(Handler handler);

  /// "Confirm", a question icon, Yes and No; true only for Yes.
  static bool Confirm(const QString& text);
  /// "Warning", a warning icon, OK.
  static void Warning(const QString& text, const QString& details = {});
  /// "Information", an information icon, OK.
  static void Information(const QString& text, const QString& details = {});
  /// "Error", an error icon, OK.
  static void Error(const QString& text, const QString& details = {});
  /// The standard error box with `text` as given: the application title as
  /// caption, an error icon, OK.
  static void StandardError(const QString& text, const QString& details = {});
};

/// The text of the standard error box: the message, with a "." added when its
/// last character comes after "." in code order.
QString StandardErrorText(const QString& message);

/// The standard error box, the report of any error that leaves a handler:
/// StandardErrorText, an error icon, OK, and the application title as caption.
void ShowStandardError(const QString& message, const QString& details = {});

/// The text as a box shows it: each line feed + carriage return pair becomes
/// a single line break, any other control character its picture (see
/// window::ShownBoxText), and a "?" or "!" that ends a line after a space
/// is kept to the word before it.
QString DisplayedText(const QString& text);
/// The details as a box shows them (window::ShownBoxDetails).
QString DisplayedDetails(const QString& details);

}  // namespace qarn::gui
