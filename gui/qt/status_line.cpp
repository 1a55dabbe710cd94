#include "status_line.h"

#include <QLabel>
#include <QProgressBar>
#include <limits>

namespace qarn::gui {

StatusLine::StatusLine(QWidget* parent)
    : QStatusBar(parent), text_(new QLabel(this)), progress_(new QProgressBar(this)) {
  // A label, not showMessage: menu entries' status tips would wipe a message.
  text_->setObjectName(QStringLiteral("stat1Text"));
  text_->setTextFormat(Qt::PlainText);
  text_->setMinimumWidth(0);
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  addWidget(text_, 1);
  progress_->setObjectName(QStringLiteral("stat1Progress"));
  progress_->setFixedWidth(140);
  progress_->setTextVisible(false);
  addPermanentWidget(progress_);
  progress_->hide();
}

QString OneLine(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (const QChar c : text) {
    const char16_t code = c.unicode();
    switch (code) {
      case u'\n':
        shown += QStringLiteral("\\n");
        break;
      case u'\r':
        shown += QStringLiteral("\\r");
        break;
      case u'\t':
        shown += QStringLiteral("\\t");
        break;
      default:
        // The line and paragraph separators break a label's line as well.
        if (c.category() == QChar::Other_Control || code == 0x2028 || code == 0x2029) {
          shown += code <= 0xFF ? QStringLiteral("\\x%1").arg(uint{code}, 2, 16, QLatin1Char('0'))
                                : QStringLiteral("\\u%1").arg(uint{code}, 4, 16, QLatin1Char('0'));
        } else {
          shown += c;
        }
    }
  }
  return shown;
}

void StatusLine::SetText(const QString& text) { text_->setText(OneLine(text)); }

QString StatusLine::Text() const { return text_->text(); }

void StatusLine::ShowProgress(std::size_t handled, std::size_t total) {
  // A bar counts in int; a folder of more entries is shown to scale.
  const std::size_t scale = total / static_cast<std::size_t>(std::numeric_limits<int>::max()) + 1;
  progress_->setRange(0, static_cast<int>(total / scale));
  progress_->setValue(static_cast<int>(handled / scale));
  progress_->show();
}

void StatusLine::HideProgress() { progress_->hide(); }

}  // namespace qarn::gui
