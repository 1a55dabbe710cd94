#include "visual_style.h"

#include <QFile>
#include <QFontDatabase>
#include <QProxyStyle>
#include <QStyleFactory>

#include "message_box.h"

namespace qarn::gui {

namespace {

// Fusion leaves the menu bar out of reach of Alt alone; a Linux desktop user
// expects Alt to move into it, as on Windows.
class AltReachesMenuStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

bool ApplyVisualStyle(QApplication& app, const QString& name) {
  QFile sheet(QStringLiteral(":/styles/%1.qss").arg(name));
  if (!sheet.open(QIODevice::ReadOnly)) {
    MessageBoxes::Show({QStringLiteral("Error"),
                        QStringLiteral("Style '%1' not found").arg(name),
                        {},
                        QMessageBox::Critical,
                        QMessageBox::Close});
    return false;
  }
  app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
  return true;
}

QFont WindowFont() {
  const QString tahoma = QStringLiteral("Tahoma");
  if (QFontDatabase::families().contains(tahoma)) return QFont(tahoma, 8);
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  return font;
}

void PrepareApplication(QApplication& app) {
  // Fusion draws the same on every desktop, so the style sheet's look does not
  // depend on which platform theme happens to be installed.
  QApplication::setStyle(new AltReachesMenuStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
  ApplyVisualStyle(app, QString::fromLatin1(kStyleName));
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QApplication::setFont(WindowFont());
}

}  // namespace qarn::gui
