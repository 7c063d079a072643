// The default error handling and the three kinds of message box.

#include "message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "ui_test_support.h"
#include "util/errors.h"

namespace orvanel::testing {

// Checks how an exception leaving a handler turns into an error text, and what each message box
// looks like and answers. RunHandler and ShowException are given a RecordingMessageBoxes, whose
// lists of texts the tests then compare. The boxes from the Make... functions are inspected
// without being shown. The DesktopBoxes tests open real modal boxes, whose calls return only once
// the box is closed, so they queue a timer first that answers the box from inside its event loop.
class MessageBoxesTest : public QObject {
  Q_OBJECT

 private slots:
  // Only the last character decides, by its character code against that of the full stop, 46.
  // Letters, digits and the slash lie above it and get a full stop; the hyphen, closing
  // parenthesis, exclamation mark and space lie below it and get none.
  void fullStopIsAddedAfterCharactersAboveIt_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Disk full"
                            << "Disk full.";
    QTest::newRow("quote") << "'' is not a valid integer value"
                           << "'' is not a valid integer value.";
    QTest::newRow("digit") << "record 12"
                           << "record 12.";
    // The slash has code 47, one above the full stop, so with the hyphen row (45) it pins the
    // limit from both sides.
    QTest::newRow("slash, just above") << "path a/"
                                       << "path a/.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("hyphen, just below") << "x -"
                                        << "x -";
    QTest::newRow("exclamation") << "Stop!"
                                 << "Stop!";
    QTest::newRow("closing parenthesis") << "(none)"
                                         << "(none)";
    QTest::newRow("space") << "trailing "
                           << "trailing ";
    // An empty message has no last character to look at and must come back empty.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("non-ASCII letter")
        << QString::fromUtf8("caf\u00e9") << QString::fromUtf8("caf\u00e9.");
  }
  void fullStopIsAddedAfterCharactersAboveIt() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ui::WithFullStop(message), shown);
  }

  // The exception must not escape RunHandler: it comes back as the result false, and its text
  // reaches ShowError with a full stop added.
  void runHandlerShowsEscapingExceptionAndGoesOn() {
    RecordingMessageBoxes boxes;
    bool later_step_ran = false;
    const bool completed = ui::RunHandler(boxes, nullptr, [&] {
      throw IoError("cannot open orvanel.ars");
      later_step_ran = true;
    });
    QVERIFY(!completed);
    QVERIFY(!later_step_ran);
    QCOMPARE(boxes.errors, QStringList{"cannot open orvanel.ars."});
    QVERIFY(boxes.messages.isEmpty());
  }

  void runHandlerShowsAnyKindOfException() {
    RecordingMessageBoxes boxes;
    ui::RunHandler(boxes, nullptr, [] { throw std::logic_error("broken"); });
    // An int has no what() to show, so the fixed text "Unknown error." stands in for it.
    ui::RunHandler(boxes, nullptr, [] { throw 42; });
    QCOMPARE(boxes.errors, QStringList({"broken.", "Unknown error."}));
  }

  void runHandlerShowsNothingWhenHandlerCompletes() {
    RecordingMessageBoxes boxes;
    bool ran = false;
    QVERIFY(ui::RunHandler(boxes, nullptr, [&] { ran = true; }));
    QVERIFY(ran);
    QVERIFY(boxes.errors.isEmpty());
  }

  // A null exception_ptr means that nothing went wrong, so no box may appear; the same call with a
  // real exception then adds exactly one text.
  void showExceptionIgnoresNoError() {
    RecordingMessageBoxes boxes;
    ui::ShowException(boxes, nullptr, nullptr);
    QVERIFY(boxes.errors.isEmpty());
    ui::ShowException(boxes, nullptr,
                      std::make_exception_ptr(RangeError("word id 0")));
    QCOMPARE(boxes.errors, QStringList{"word id 0."});
  }

  void errorBoxHasTitleErrorIconAndOk() {
    const auto box = ui::MakeErrorBox(nullptr, "Something failed.");
    QCOMPARE(box->windowTitle(), QStringLiteral("Orvanel Demo"));
    QCOMPARE(box->text(), QStringLiteral("Something failed."));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    // QCOMPARE wants the same type on both sides, so the single button is wrapped in the flags
    // type that standardButtons() returns.
    QCOMPARE(box->standardButtons(),
             QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  void plainMessageHasTitleNoIconAndOk() {
    const auto box = ui::MakePlainMessageBox(nullptr, "Just so you know");
    QCOMPARE(box->windowTitle(), QStringLiteral("Orvanel Demo"));
    // The text appears as given: a plain message gets no full stop added.
    QCOMPARE(box->text(), QStringLiteral("Just so you know"));
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->standardButtons(),
             QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  void retryBoxHasTitleWarningIconRetryAndCancel() {
    const auto box = ui::MakeRetryBox(nullptr, "The data is in use.");
    QCOMPARE(box->windowTitle(), QStringLiteral("Orvanel Demo"));
    QCOMPARE(box->text(), QStringLiteral("The data is in use."));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(
        box->standardButtons(),
        QMessageBox::StandardButtons(QMessageBox::Retry | QMessageBox::Cancel));
    // Enter therefore retries and Escape cancels, which the desktop test below relies on for its
    // Escape row.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Retry));
    QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
  }

  void desktopRetryQuestionAnswersAsTheUserChose_data() {
    QTest::addColumn<int>("choice");  // a button, or 0 for the Escape key
    QTest::addColumn<bool>("retry");
    QTest::newRow("Retry") << int(QMessageBox::Retry) << true;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
    QTest::newRow("Escape") << 0 << false;
  }
  // Runs the real retry question once per row and compares its answer with the button pressed.
  void desktopRetryQuestionAnswersAsTheUserChose() {
    QFETCH(int, choice);
    QFETCH(bool, retry);
    // The timer has to be set before AskRetry, which blocks until the box is closed. It fires once
    // the box's own event loop runs, when the box is the active modal widget.
    QTimer::singleShot(0, [choice] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      QVERIFY(box->isModal());
      // No real button has the value 0 (it is QMessageBox::NoButton), so 0 is free to stand for
      // the Escape key.
      if (choice == 0) {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        box->button(QMessageBox::StandardButton(choice))->click();
      }
    });
    QCOMPARE(ui::DesktopBoxes().AskRetry(nullptr, "In use."), retry);
  }

  void desktopBoxIsModalAndClosedByOk() {
    // Close the box as a user would, once it is up.
    QTimer::singleShot(0, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      QVERIFY(box->isModal());
      box->button(QMessageBox::Ok)->click();
    });
    // Returning from this call is itself part of the test: it happens only after the timer has
    // clicked OK.
    ui::DesktopBoxes().ShowError(nullptr, "Shown and closed.");
  }
};

}  // namespace orvanel::testing

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(orvanel::testing::MessageBoxesTest)
#include "message_boxes_test.moc"
