// Message boxes, the standard error box, errors that leave a handler, and
// the visual style at start-up.
#include "message_box.h"

#include <QLabel>
#include <QTest>
#include <stdexcept>

#include "error_report.h"
#include "run_error.h"
#include "test_support.h"
#include "visual_style.h"

namespace qarn::gui {
namespace {

using testing::BoxRecorder;
using testing::kPatienceMs;

// Throws whatever it is told to from its event handler.
class ThrowingObject : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("handler failed");
    return QObject::event(event);
  }
};

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { PrepareApplication(*qApp); }

  void eachKindHasItsTitleIconAndButtons_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::newRow("confirmation") << 0 << "Confirm" << int(QMessageBox::Question)
                                  << int(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("warning") << 1 << "Warning" << int(QMessageBox::Warning) << int(QMessageBox::Ok);
    QTest::newRow("information") << 2 << "Information" << int(QMessageBox::Information)
                                 << int(QMessageBox::Ok);
    QTest::newRow("error") << 3 << "Error" << int(QMessageBox::Critical) << int(QMessageBox::Ok);
  }
  void eachKindHasItsTitleIconAndButtons() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    BoxRecorder boxes;
    const QString text = QStringLiteral("one\n\rtwo");
    switch (kind) {
      case 0:
        MessageBoxes::Confirm(text);
        break;
      case 1:
        MessageBoxes::Warning(text);
        break;
      case 2:
        MessageBoxes::Information(text);
        break;
      default:
        MessageBoxes::Error(text);
        break;
    }
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, title);
    QCOMPARE(boxes.shown[0].text, text);
    QCOMPARE(int(boxes.shown[0].icon), icon);
    QCOMPARE(int(boxes.shown[0].buttons), buttons);
  }

  void onlyYesConfirms_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
    QTest::newRow("closed") << int(QMessageBox::NoButton) << false;
  }
  void onlyYesConfirms() {
    QFETCH(int, answer);
    QFETCH(bool, confirmed);
    BoxRecorder boxes;
    boxes.answers = {static_cast<QMessageBox::StandardButton>(answer)};
    QCOMPARE(MessageBoxes::Confirm(QStringLiteral("Continue?")), confirmed);
  }

  void standardErrorAddsAFullStopAfterCharactersBeyondIt_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Invalid folder"
                            << "Invalid folder.";
    QTest::newRow("digit") << "error 5"
                           << "error 5.";
    QTest::newRow("slash, just after the stop") << "a/"
                                                << "a/.";
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("Fehler: Datei geöffnet")
                                      << QString::fromUtf8("Fehler: Datei geöffnet.");
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("exclamation mark") << "Select a sorting type first !"
                                      << "Select a sorting type first !";
    QTest::newRow("closing parenthesis") << "failed (x)"
                                         << "failed (x)";
    QTest::newRow("hyphen, just before the stop") << "a-"
                                                  << "a-";
    QTest::newRow("empty") << ""
                           << "";
  }
  void standardErrorAddsAFullStopAfterCharactersBeyondIt() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(StandardErrorText(message), shown);
  }

  void standardErrorBoxCarriesTheApplicationTitle() {
    BoxRecorder boxes;
    ShowStandardError(QStringLiteral("Invalid folder"), QStringLiteral("more"));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Quarrin"));
    QCOMPARE(boxes.shown[0].text, QStringLiteral("Invalid folder."));
    QCOMPARE(boxes.shown[0].details, QStringLiteral("more"));
    QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  void lineFeedThenCarriageReturnIsOneLineBreak_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one") << "a\n\rb"
                         << "a\nb";
    QTest::newRow("two in a row") << "a\n\r\n\rb"
                                  << "a\n\nb";
    QTest::newRow("other order is left") << "a\r\nb"
                                         << "a\r\nb";
    QTest::newRow("none") << "ab"
                          << "ab";
    QTest::newRow("a question mark stays with its word") << "in: /home/ann ?\n\rnext ?"
                                                         << "in: /home/ann\u00A0?\nnext\u00A0?";
    QTest::newRow("a mark within a line is left") << "a ? b"
                                                  << "a ? b";
  }
  void lineFeedThenCarriageReturnIsOneLineBreak() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(DisplayedText(text), shown);
  }

  void aBoxIsWideEnoughForItsCaptionAndItsLongestLine_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("short error, caption Quarrin") << "Quarrin"
                                                  << "Invalid folder.";
    QTest::newRow("the run's question with a long path")
        << "Confirm"
        << "Continue Moving files: *.* older then 30 days \n\rSort by file year.month created "
           "into subfolders in: /home/ann/Downloads/2024 ?";
  }
  void aBoxIsWideEnoughForItsCaptionAndItsLongestLine() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    const std::unique_ptr<QMessageBox> box =
        MessageBoxes::MakeBox({title, text, {}, QMessageBox::Question, QMessageBox::Ok});
    // A box lays itself out anew on a change of style, as the style sheet's
    // polish brings in the program.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(box.get(), &styleChange);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get(), kPatienceMs));
    const QFontMetrics metrics = box->fontMetrics();
    // Room for an icon and three buttons of the caption's height beside it.
    QVERIFY2(box->width() >= metrics.horizontalAdvance(title) + 6 * metrics.height(),
             qPrintable(QString::number(box->width())));
    // Each line of the text fits the label without wrapping: the label is
    // no higher than its lines.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label != nullptr);
    const qsizetype lines = DisplayedText(text).count(QLatin1Char('\n')) + 1;
    QVERIFY2(label->heightForWidth(label->width()) < (lines + 1) * metrics.lineSpacing(),
             qPrintable(QStringLiteral("%1 high for %2 lines").arg(label->height()).arg(lines)));
  }

  void errorsLeavingAHandlerEndInTheStandardErrorBox() {
    BoxRecorder boxes;
    ReportErrors([] {});
    QVERIFY(boxes.shown.isEmpty());

    ReportErrors([] {
      throw RunError("Invalid argument to date encode", "reading the modification time of /x/a");
    });
    ReportErrors([] { throw std::runtime_error("disk full"); });
    QCOMPARE(boxes.Texts(), (QStringList{"Invalid argument to date encode.", "disk full."}));
    QCOMPARE(boxes.shown[0].details, QStringLiteral("reading the modification time of /x/a"));
    QCOMPARE(boxes.shown[1].title, QStringLiteral("Quarrin"));
  }

  void theApplicationCatchesWhatAnEventHandlerLetsEscape() {
    BoxRecorder boxes;
    ThrowingObject object;
    QEvent event(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&object, &event), false);
    QCOMPARE(boxes.Texts(), QStringList{"handler failed."});
  }

  void theStyleIsAppliedByName() {
    BoxRecorder boxes;
    qApp->setStyleSheet({});
    QVERIFY(ApplyVisualStyle(*qApp, QStringLiteral("Sapphire Kamri")));
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("#pnl1")));
  }

  void aMissingStyleIsNamedInAnErrorBoxAndTheDefaultLookStays() {
    BoxRecorder boxes;
    qApp->setStyleSheet({});
    QVERIFY(!ApplyVisualStyle(*qApp, QStringLiteral("Ruby Kamri")));
    QCOMPARE(boxes.Texts(), QStringList{"Style 'Ruby Kamri' not found"});
    QCOMPARE(boxes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Close));
    QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
    QVERIFY(qApp->styleSheet().isEmpty());
  }
};

}  // namespace qarn::gui

int main(int argc, char** argv) {
  // The program's own application object, whose notify() is under test.
  qarn::gui::QarnApplication app(argc, argv);
  qarn::gui::MessageBoxTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "message_box_test.moc"
