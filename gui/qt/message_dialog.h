// The dialog behind every message box of the window: an icon, the text, the
// details (when there are any) in a scrolling area, and the kind's buttons.
// Not a QMessageBox: that one sizes itself anew on every layout and cannot
// be resized, and it keeps its details in a strip 220 pixels wide and 100
// high beside a button that hides them, where a list of files that did not
// move cannot be read.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;

namespace qarn::gui {

struct BoxContent;

class MessageDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MessageDialog(const BoxContent& content, QWidget* parent = nullptr);

  /// The button Enter presses, which has the focus when the box opens: Yes
  /// in a box that asks, else OK (or the only button).
  QPushButton* DefaultButton() const { return default_; }
  QPlainTextEdit* Details() const { return details_; }
  QLabel* Label() const { return label_; }

  /// exec() returns the StandardButton that closed the box.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FitToScreen(const QString& shownText, const QString& shownDetails);

  QString copied_;  // what Ctrl+C puts on the clipboard: the box as the program wrote it
  QLabel* label_;
  QPlainTextEdit* details_ = nullptr;
  QDialogButtonBox* buttons_;
  QPushButton* default_ = nullptr;
  QMessageBox::StandardButton escape_ = QMessageBox::NoButton;
};

/// `text` with a chance to break a line after each separator of a path ("/",
/// "\") and within any run of characters too long to fit a line, as a
/// label's word wrapping needs to break a long path that holds no blank.
/// Only for showing: the breaks are zero-width spaces (U+200B).
QString WithLineBreakChances(const QString& text);

}  // namespace qarn::gui
