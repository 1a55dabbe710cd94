// The status bar: one single text, and during a run a progress indicator.
#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;

namespace qarn::gui {

/// `text` on one line: each control character as a visible escape.
QString OneLine(const QString& text);

class StatusLine : public QStatusBar {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  /// Replaces the text. Control characters (a line feed in a folder's
  /// name) show as escapes such as "\n" or "\x1b", so the text stays one line.
  void SetText(const QString& text);
  QString Text() const;

  /// Shows the indicator: `handled` of `total` entries (busy while total is 0).
  void ShowProgress(std::size_t handled, std::size_t total);
  void HideProgress();
  QProgressBar& Indicator() const { return *progress_; }

 private:
  QLabel* text_;
  QProgressBar* progress_;
};

}  // namespace qarn::gui
