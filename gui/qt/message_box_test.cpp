// Message boxes, the standard error box, errors that leave a handler, and
// the visual style at start-up.
#include "message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <stdexcept>

#include "error_report.h"
#include "message_dialog.h"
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
  // Only QEvent::User throws; other events take the usual path, so the object can otherwise live
  // and die like any QObject.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("handler failed");
    return QObject::event(event);
  }
};

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot
// named before it, which then runs once per row and reads the row with QFETCH. Tests of what a box
// says use BoxRecorder, which collects boxes and answers them, so none waits for a person. Tests
// of layout and keys build real boxes with MakeBox and show them without exec().
class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once, before the first test. It is the same preparation as in the program's
  // main, so the tests see the application as it is after start-up.
  void initTestCase() { PrepareApplication(*qApp); }

  // The kind numbers belong to this test alone and pick a case in the switch below. Icons and
  // buttons are kept as int, so a failed comparison prints their values.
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
    // The pair "\n\r" is the program's own line break. The recorder gets the content before
    // DisplayedText has been applied, so the text is expected back unchanged.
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
    // NoButton plays a box that was closed without any button. Confirm compares with Yes, so
    // whatever else comes back counts as a refusal.
    QTest::newRow("closed") << int(QMessageBox::NoButton) << false;
  }
  void onlyYesConfirms() {
    QFETCH(int, answer);
    QFETCH(bool, confirmed);
    BoxRecorder boxes;
    boxes.answers = {static_cast<QMessageBox::StandardButton>(answer)};
    QCOMPARE(MessageBoxes::Confirm(QStringLiteral("Continue?")), confirmed);
  }

  // The stop is added when the last character's code is above that of "." (46). "/" is 47 and gets
  // one; "-" is 45, ")" is 41 and "!" is 33, so they do not, and neither does "." itself. Letters
  // and digits all lie above it. An empty message has no last character and stays empty.
  void standardErrorAddsAFullStopAfterCharactersBeyondIt_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Invalid folder"
                            << "Invalid folder.";
    QTest::newRow("digit") << "error 5"
                           << "error 5.";
    QTest::newRow("slash, just after the stop") << "a/"
                                                << "a/.";
    // The last character is a plain "t"; what this row checks is that the "ö" survives the
    // conversion to UTF-8 for the core's rule and back.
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
    // Only the message goes through StandardErrorText and gains its stop; the details arrive as
    // they were given.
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
    // Each pair is one break, so two pairs leave an empty line between the words.
    QTest::newRow("two in a row") << "a\n\r\n\rb"
                                  << "a\n\nb";
    // The order matters: "\r\n" holds no "\n\r" pair, so both characters count as stray control
    // characters and are written out as a backslash and a letter.
    QTest::newRow("other order is no break") << "a\r\nb"
                                             << "a\\r\\nb";
    QTest::newRow("none") << "ab"
                          << "ab";
    // Both marks end a line, one before the break and one at the end of the text, so the space
    // before each becomes a no-break space.
    QTest::newRow("a question mark stays with its word") << "in: /home/ann ?\n\rnext ?"
                                                         << "in: /home/ann\u00A0?\nnext\u00A0?";
    // Here the mark is followed by more text on its line, so the space before it stays an ordinary
    // one.
    QTest::newRow("a mark within a line is left") << "a ? b"
                                                  << "a ? b";
    // The core's rule (window::ShownBoxText), which Qt's own texts follow.
    QTest::newRow("a line feed in a folder's name is shown, not broken")
        << "in: /home/ann/new\nfiles ?"
        << "in: /home/ann/new\\nfiles\u00A0?";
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
    // MakeBox gives the box without running it; Show would block in exec() until someone closed
    // it.
    const std::unique_ptr<MessageDialog> box =
        MessageBoxes::MakeBox({title, text, {}, QMessageBox::Question, QMessageBox::Ok});
    // A box lays itself out anew on a change of style, as the style sheet's
    // polish brings in the program.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(box.get(), &styleChange);
    box->show();
    // The sizes below mean something only once the window system has really put the window up.
    QVERIFY(QTest::qWaitForWindowExposed(box.get(), kPatienceMs));
    const QFontMetrics metrics = box->fontMetrics();
    // Room for an icon and three buttons of the caption's height beside it.
    QVERIFY2(box->width() >= metrics.horizontalAdvance(title) + 6 * metrics.height(),
             qPrintable(QString::number(box->width())));
    // Each line of the text fits the label without wrapping: the label is
    // no higher than its lines.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label != nullptr);
    // Counted on the displayed text, where a pair is already one line feed: the run's question has
    // one, so two lines. Its label must then be lower than three line spacings, which leaves some
    // room for margins but none for a wrapped third line.
    const qsizetype lines = DisplayedText(text).count(QLatin1Char('\n')) + 1;
    QVERIFY2(label->heightForWidth(label->width()) < (lines + 1) * metrics.lineSpacing(),
             qPrintable(QStringLiteral("%1 high for %2 lines").arg(label->height()).arg(lines)));
  }

  // Enter answers Yes in a box that asks, OK in the others, and the box
  // shows which button that is from the start; closing it answers No.
  void theDefaultButtonIsShownFocusedAndTakesEnter_data() {
    // The buttons in the box, the one Enter must press, and the result that Escape must give. With
    // a single button both keys lead to it.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("byDefault");
    QTest::addColumn<int>("onEscape");
    QTest::newRow("confirmation") << int(QMessageBox::Yes | QMessageBox::No)
                                  << int(QMessageBox::Yes) << int(QMessageBox::No);
    QTest::newRow("warning") << int(QMessageBox::Ok) << int(QMessageBox::Ok)
                             << int(QMessageBox::Ok);
    QTest::newRow("missing style")
        << int(QMessageBox::Close) << int(QMessageBox::Close) << int(QMessageBox::Close);
  }
  void theDefaultButtonIsShownFocusedAndTakesEnter() {
    QFETCH(int, buttons);
    QFETCH(int, byDefault);
    QFETCH(int, onEscape);
    // A fresh box for each key, since the key press closes it.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
      // Details are given on purpose: their text area could take the focus too, and the default
      // button must have it all the same.
      const std::unique_ptr<MessageDialog> box = MessageBoxes::MakeBox(
          {QStringLiteral("Confirm"), QStringLiteral("Continue?"), QStringLiteral("a\nb"),
           QMessageBox::Question, QMessageBox::StandardButtons(buttons)});
      box->show();
      QVERIFY(QTest::qWaitForWindowActive(box.get(), kPatienceMs));
      QPushButton* button = box->DefaultButton();
      QVERIFY(button != nullptr);
      // The button box turns the button back into its standard value, so the check does not depend
      // on the button's caption.
      QCOMPARE(int(box->findChild<QDialogButtonBox*>()->standardButton(button)), byDefault);
      QVERIFY(button->isDefault());
      QVERIFY(button->hasFocus());
      // Sent to whichever widget has the focus, as a real key press would be, not to the button
      // directly.
      QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
      QVERIFY(box->isHidden());
      // result() is what exec() would have returned, the value that Show casts to a
      // StandardButton.
      QCOMPARE(box->result(), key == Qt::Key_Return ? byDefault : onEscape);
    }
  }

  // 38 lines of 200 characters: the box stays on the screen with its
  // buttons, the lines are shown one each in an area as wide as the box
  // that scrolls, and the box can be made larger.
  void longDetailsScrollInAnAreaAsWideAsTheBox() {
    QString details;
    for (int i = 0; i < 38; ++i) {
      // The number is padded to three digits, 000 to 037, so the lines differ from each other but
      // are equally long.
      details += QStringLiteral("/home/ann/Downloads/%1").arg(i, 3, 10, QLatin1Char('0')) +
                 QString(170, QLatin1Char('x')) + QStringLiteral(".txt: File exists\n");
    }
    // Without this the last line feed would open an empty 39th line, and the block count below
    // would not be 38.
    details.chop(1);
    const std::unique_ptr<MessageDialog> box = MessageBoxes::MakeBox(
        {QStringLiteral("Warning"), QStringLiteral("38 files could not be moved."), details,
         QMessageBox::Warning, QMessageBox::Ok});
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get(), kPatienceMs));
    const QRect screen = box->screen()->availableGeometry();
    QVERIFY2(box->width() <= screen.width() && box->height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(box->width())
                            .arg(box->height())
                            .arg(screen.width())
                            .arg(screen.height())));
    QPushButton* ok = box->DefaultButton();
    // The button's corner is mapped into the box's coordinates; its whole rectangle must lie
    // inside, so the long details have not pushed it past the edge.
    QVERIFY(box->rect().contains(QRect(ok->mapTo(box.get(), QPoint()), ok->size())));

    QPlainTextEdit* area = box->Details();
    QVERIFY(area != nullptr && area->isVisible());
    QCOMPARE(area->toPlainText(), details);
    QCOMPARE(area->document()->blockCount(), 38);
    QCOMPARE(area->lineWrapMode(), QPlainTextEdit::NoWrap);
    // As wide as the box, less its margins; wider than the narrow strip
    // QMessageBox keeps its details in.
    QVERIFY2(area->width() >= box->width() - 4 * box->fontMetrics().height(),
             qPrintable(QStringLiteral("%1 in %2").arg(area->width()).arg(box->width())));
    // A scroll bar's maximum is above 0 only when there is more than fits, so the area really
    // holds back both lines and the ends of lines.
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    QVERIFY(area->horizontalScrollBar()->maximum() > 0);

    const QSize before = area->size();
    // A box of fixed size would have its maximum equal to its height.
    QVERIFY(box->maximumHeight() > box->height());
    box->resize(box->width(), box->maximumHeight());
    // The layout may follow the resize only in a later event, hence a check that is repeated until
    // the time is up.
    QTRY_VERIFY_WITH_TIMEOUT(area->height() > before.height(), kPatienceMs);
  }

  // The run's question on a folder deep below others: the path wraps at its
  // separators within the screen, and all of the text is shown.
  void aLongPathWrapsWithinTheScreen() {
    QString folder;
    // 30 folders of 22 characters each make 660 characters without a blank, so ordinary wrapping
    // at blanks could not keep this within the screen.
    for (int i = 0; i < 30; ++i) folder += QStringLiteral("/Selected-for-printing");
    const QString question =
        QStringLiteral("Continue Moving files: *.* older then 30 days \n\r") +
        QStringLiteral("Sort by file year.month created into subfolders in: ") + folder +
        QStringLiteral(" ?");
    const std::unique_ptr<MessageDialog> box =
        MessageBoxes::MakeBox({QStringLiteral("Confirm"),
                               question,
                               {},
                               QMessageBox::Question,
                               QMessageBox::Yes | QMessageBox::No});
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get(), kPatienceMs));
    QVERIFY(box->width() <= box->screen()->availableGeometry().width());
    QLabel* label = box->Label();
    // The height the text needs at this width is no more than the label has, so nothing is cut
    // off.
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
    // The question has only two lines of its own; more than three line spacings show that the path
    // was wrapped.
    QVERIFY(label->height() > 3 * label->fontMetrics().lineSpacing());
    // The breaks are only shown: the text, copied, is the box's own.
    QString shown = label->text();
    // U+200B, the zero-width space, marks a place where a line may break. With these taken out,
    // the label must hold exactly the displayed text.
    QCOMPARE(shown.remove(QChar(0x200B)), DisplayedText(question));
    QTest::keySequence(box.get(), QKeySequence::Copy);
    const QString copied = QGuiApplication::clipboard()->text();
    // The no-break space before the question mark stays in the copy, because it is part of the
    // displayed text; only the break marks must be gone.
    QVERIFY2(copied.contains(folder + QStringLiteral("\u00A0?")), qPrintable(copied));
    QVERIFY(!copied.contains(QChar(0x200B)));
  }

  // A zero-width space follows a separator when more of the path comes after it. In "/home/ann"
  // that is after both slashes, and nothing is added after "ann".
  void aPathGetsAChanceToBreakAfterEachSeparator_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("path") << "in: /home/ann ?"
                          << "in: /\u200Bhome/\u200Bann ?";
    // The first slash is followed by a blank, where the line can break anyway, and the second ends
    // the text, so neither gets a mark.
    QTest::newRow("not before a blank or the end") << "a/ b/"
                                                   << "a/ b/";
    // A name without separators gets its chance after 30 characters: 35 become 30, the mark, and
    // the 5 left over.
    QTest::newRow("a long name") << QString(35, QLatin1Char('x'))
                                 << QString(30, QLatin1Char('x')) + QChar(0x200B) +
                                        QString(5, QLatin1Char('x'));
    // The emoji takes two UTF-16 units, the 30th and 31st here. A mark after the 30th would tear
    // the pair apart, so it is expected after the 31st.
    QTest::newRow("never within a character")
        << QString(29, QLatin1Char('x')) + QStringLiteral("\U0001F600yz")
        << QString(29, QLatin1Char('x')) + QStringLiteral("\U0001F600\u200Byz");
  }
  void aPathGetsAChanceToBreakAfterEachSeparator() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(WithLineBreakChances(text), shown);
  }

  void errorsLeavingAHandlerEndInTheStandardErrorBox() {
    BoxRecorder boxes;
    // A handler that throws nothing must bring up no box; this also makes the next error the first
    // one recorded.
    ReportErrors([] {});
    QVERIFY(boxes.shown.isEmpty());

    ReportErrors([] {
      // The first text becomes the box's message and the second its details.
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
    // The event passes through the application's notify(), which must catch the exception, show
    // the box and report the event as not handled. If it let the exception through, this test
    // itself would fail.
    QCOMPARE(QCoreApplication::sendEvent(&object, &event), false);
    QCOMPARE(boxes.Texts(), QStringList{"handler failed."});
  }

  void theStyleIsAppliedByName() {
    BoxRecorder boxes;
    // Cleared first, so that a style sheet left from the start-up or another test cannot satisfy
    // the check at the end.
    qApp->setStyleSheet({});
    QVERIFY(ApplyVisualStyle(*qApp, QStringLiteral("Sapphire Kamri")));
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("#pnl1")));
  }

  void aMissingStyleIsNamedInAnErrorBoxAndTheDefaultLookStays() {
    BoxRecorder boxes;
    qApp->setStyleSheet({});
    QVERIFY(!ApplyVisualStyle(*qApp, QStringLiteral("Ruby Kamri")));
    // No full stop is added although the text ends in a letter, and the button is Close instead of
    // OK: this box does not go through ShowStandardError.
    QCOMPARE(boxes.Texts(), QStringList{"Style 'Ruby Kamri' not found"});
    QCOMPARE(boxes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Close));
    QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
    // The sheet was emptied above, so an empty one here means that the unknown name changed
    // nothing.
    QVERIFY(qApp->styleSheet().isEmpty());
  }
};

}  // namespace qarn::gui

int main(int argc, char** argv) {
  // The program's own application object, whose notify() is under test.
  qarn::gui::QarnApplication app(argc, argv);
  qarn::gui::MessageBoxTest test;
  // The result is the number of failed tests, so the process ends with 0 only when all have
  // passed.
  return QTest::qExec(&test, argc, argv);
}

#include "message_box_test.moc"
