#include "message_dialog.h"

#include <QClipboard>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "message_box.h"

namespace qarn::gui {

namespace {

// As wide and high as the details' longest line and their lines, within
// what FitToScreen leaves them; the layout gives the area the rest when the
// box is resized.
class DetailsArea : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
  QSize sizeHint() const override { return hint_; }
  QSize hint_;
};

QStyle::StandardPixmap PixmapOf(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Question:
      return QStyle::SP_MessageBoxQuestion;
    case QMessageBox::Warning:
      return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Critical:
      return QStyle::SP_MessageBoxCritical;
    default:
      return QStyle::SP_MessageBoxInformation;
  }
}

QRect AvailableScreen() {
  const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int LongestLine(const QFontMetrics& metrics, const QString& text) {
  int longest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    longest = std::max(longest, metrics.horizontalAdvance(line));
  }
  return longest;
}

}  // namespace

MessageDialog::MessageDialog(const BoxContent& content, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("messageBox"));  // for the style sheet
  setWindowTitle(content.title);
  const QString shownText = DisplayedText(content.text);
  const QString shownDetails = DisplayedDetails(content.details);
  copied_ = content.title + QStringLiteral("\n\n") + shownText;
  if (!shownDetails.isEmpty()) copied_ += QStringLiteral("\n\n") + shownDetails;

  auto* grid = new QGridLayout(this);
  if (content.icon != QMessageBox::NoIcon) {
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("qt_msgboxex_icon_label"));
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()
                        ->standardIcon(PixmapOf(content.icon), nullptr, this)
                        .pixmap(QSize(size, size), devicePixelRatio()));
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
  }
  label_ = new QLabel(WithLineBreakChances(shownText), this);
  label_->setObjectName(QStringLiteral("qt_msgbox_label"));
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  // Not selectable: a selection would copy the zero-width breaks with the
  // path; Ctrl+C copies the box without them.
  label_->setTextInteractionFlags(Qt::NoTextInteraction);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(label_, 0, 1);
  grid->setColumnStretch(1, 1);

  if (!shownDetails.isEmpty()) {
    auto* details = new DetailsArea(shownDetails, this);
    details->setObjectName(QStringLiteral("details"));
    details->setReadOnly(true);
    // One file a line, as the list was written; a long line scrolls.
    details->setLineWrapMode(QPlainTextEdit::NoWrap);
    details_ = details;
    grid->addWidget(details_, 1, 0, 1, 2);
    grid->setRowStretch(1, 1);
    setSizeGripEnabled(true);
  }

  // The two kinds of standard buttons share their values.
  buttons_ = new QDialogButtonBox(
      QDialogButtonBox::StandardButtons(static_cast<int>(content.buttons.toInt())), Qt::Horizontal,
      this);
  buttons_->setCenterButtons(
      style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
  grid->addWidget(buttons_, 2, 0, 1, 2);
  connect(buttons_, &QDialogButtonBox::clicked, this,
          [this](QAbstractButton* button) { done(buttons_->standardButton(button)); });

  // Enter means Yes in a box that asks (OK in the others), and the box shows
  // it: that button is the default one and has the focus from the start.
  for (const QMessageBox::StandardButton wanted :
       {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Close}) {
    if (content.buttons.testFlag(wanted)) {
      default_ = buttons_->button(static_cast<QDialogButtonBox::StandardButton>(wanted));
      break;
    }
  }
  if (default_ == nullptr && !buttons_->buttons().isEmpty()) {
    default_ = qobject_cast<QPushButton*>(buttons_->buttons().front());
  }
  if (default_ != nullptr) {
    default_->setDefault(true);
    default_->setFocus(Qt::OtherFocusReason);
  }
  // Closing the box answers No where it asks, else what its one way out is.
  for (const QMessageBox::StandardButton way :
       {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Close, QMessageBox::Ok}) {
    if (content.buttons.testFlag(way)) {
      escape_ = way;
      break;
    }
  }

  FitToScreen(shownText, shownDetails);
}

void MessageDialog::FitToScreen(const QString& shownText, const QString& shownDetails) {
  const QRect screen = AvailableScreen();
  const QFontMetrics metrics(label_->font());
  // The label is as wide as its longest line, within most of the screen;
  // a longer line wraps (at a blank, after a path's separator, or within a
  // long name).
  label_->setMinimumWidth(
      std::min(LongestLine(metrics, shownText) + 2 * label_->margin() + metrics.height(),
               screen.width() * 3 / 4));
  // Room for the caption's icon and buttons and the frame, as window
  // managers draw them: the caption is theirs, in their own font.
  buttons_->setMinimumWidth(std::min(
      metrics.horizontalAdvance(windowTitle()) + 12 * metrics.height(), screen.width() * 4 / 5));
  if (details_ != nullptr) {
    const QFontMetrics detailsMetrics(details_->font());
    const int lines = static_cast<int>(shownDetails.count(QLatin1Char('\n'))) + 1;
    const int frame = 2 * details_->frameWidth() +
                      2 * static_cast<int>(details_->document()->documentMargin()) +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, details_);
    auto* area = static_cast<DetailsArea*>(details_);
    area->hint_ =
        QSize(std::min(LongestLine(detailsMetrics, shownDetails) + frame, screen.width() * 3 / 4),
              std::min(lines * detailsMetrics.lineSpacing() + frame, screen.height() / 2));
    details_->setMinimumSize(20 * detailsMetrics.averageCharWidth(),
                             3 * detailsMetrics.lineSpacing() + frame);
  }
  setMaximumSize(screen.size());
  layout()->activate();
  const int width = std::clamp(sizeHint().width(), minimumSizeHint().width(), screen.width());
  const int height =
      layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
  resize(width, std::min(height, screen.height() * 9 / 10));
}

void MessageDialog::reject() { done(escape_); }

void MessageDialog::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(copied_);
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

QString WithLineBreakChances(const QString& text) {
  // A line may break after this many characters without a chance to.
  constexpr int kLongestRun = 30;
  static const QChar kChance(0x200B);
  QString shown;
  shown.reserve(text.size() + text.size() / 8);
  int run = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool last = i + 1 == text.size();
    const QChar next = last ? QChar() : text[i + 1];
    // Never within a character (a surrogate pair, a letter and its accent),
    // nor just before a blank, which breaks there itself, or before the
    // "?" that a non-breaking space holds to the path.
    const bool mayBreak = !last && !next.isLowSurrogate() && !next.isMark() && !next.isSpace();
    shown += c;
    if (c.isSpace() || c == QLatin1Char('-')) {
      run = 0;
    } else if (const bool separator = c == QLatin1Char('/') || c == QLatin1Char('\\');
               (separator || ++run >= kLongestRun) && mayBreak) {
      shown += kChance;
      run = 0;
    }
  }
  return shown;
}

}  // namespace qarn::gui
