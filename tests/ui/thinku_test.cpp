// TForm2, the thinking window: its settings as designed, closing that only
// hides it, and the progress bar.

#include "thinku.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace orvanel::testing {

// Checks TForm2 from the outside: its settings before it is shown, its place and blinking once
// shown, what closing leaves behind, and how a progress snapshot becomes a bar value and a tool
// tip. Each test creates a fresh form, either owned by a parent widget on the stack or on the
// stack itself. The progress test feeds ShowProgress directly, row by row, so no thinking has to
// run.
class ThinkUTest : public QObject {
  Q_OBJECT

 private slots:
  void isCreatedHiddenWithDesignedSettings() {
    QWidget owner;
    // The owner deletes the form when it goes out of scope, so there is no delete here.
    auto* form = new ui::TForm2(&owner);
    QVERIFY(!form->isVisible());
    QVERIFY(form->isWindow());
    QCOMPARE(form->parentWidget(), &owner);
    QCOMPARE(form->windowTitle(), QStringLiteral("Thinking..."));
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!form->windowIcon().isNull());
    QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(form->font().pixelSize(), 24);
    QVERIFY(form->font().bold());
  }

  void showsAtDesignedPlaceAndSize() {
    QWidget owner;
    auto* form = new ui::TForm2(&owner);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // The rectangle is left, top, width and height, with the window's frame included in the 141 by
    // 84 pixels.
    QCOMPARE(form->frameGeometry(), QRect(385, 286, 141, 84));
  }

  void labelIsBoldWindowTextBlinkingAtItsPlace() {
    QWidget owner;
    auto* form = new ui::TForm2(&owner);
    ui::BlinkingLabel* label = form->RzLabel1;
    QCOMPARE(label->objectName(), QStringLiteral("RzLabel1"));
    QCOMPARE(label->text(), QStringLiteral("Thinking..."));
    QCOMPARE(label->pos(), QPoint(20, 16));
    QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
    // The label has a font size of its own, 21 pixels against the form's 24.
    QCOMPARE(label->font().pixelSize(), 21);
    QVERIFY(label->font().bold());
    // Its own colour, not the window's navy.
    QCOMPARE(label->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::WindowText));
    QVERIFY(form->palette().color(QPalette::WindowText) !=
            QApplication::palette().color(QPalette::WindowText));
    // Checked before show() as well, so that the blinking seen afterwards is known to come from
    // showing the form.
    QVERIFY(!label->IsBlinking());
    form->show();
    QVERIFY(label->IsBlinking());
  }

  void closingHidesTheWindowAndStopsTheBlinking() {
    QWidget owner;
    QPointer<ui::TForm2> form = new ui::TForm2(&owner);
    form->show();
    QVERIFY(form->close());
    QCoreApplication::processEvents();
    // Closing must only hide the form: the pointer would be null had it been deleted, and the
    // checks below still use it.
    QVERIFY(!form.isNull());
    QVERIFY(!form->isVisible());
    QVERIFY(!form->RzLabel1->IsBlinking());
  }

  void progressBarShowsCurrentPhasesShare_data() {
    // The phase travels as an int, which Qt's data table can hold without a metatype declaration
    // for ThinkPhase; the test casts it back.
    QTest::addColumn<int>("phase");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("tip");
    const int mining = int(ThinkPhase::kMining);
    const int rescoring = int(ThinkPhase::kRescoring);
    QTest::newRow("idle") << int(ThinkPhase::kIdle) << qint64(0) << qint64(0)
                          << 0 << "Getting ready";
    QTest::newRow("mining starts")
        << mining << qint64(0) << qint64(45) << 0
        << "Mining pairs of history records: 0 of 45";
    // 15 of 45 gives 15 * 1000 / 45 = 333 on a scale that ends at 1000, with the rest dropped.
    QTest::newRow("mining a third")
        << mining << qint64(15) << qint64(45) << 333
        << "Mining pairs of history records: 15 of 45";
    // Mining with a total of 0 shows the same as the idle phase, and nothing is divided by 0.
    QTest::newRow("no pairs")
        << mining << qint64(0) << qint64(0) << 0 << "Getting ready";
    QTest::newRow("rescoring half") << rescoring << qint64(2) << qint64(4)
                                    << 500 << "Rescoring rules: 2 of 4";
    QTest::newRow("rescoring done") << rescoring << qint64(4) << qint64(4)
                                    << 1000 << "Rescoring rules: 4 of 4";
    // The total, 1 shifted left by 40, needs more than 32 bits. The bar stays at 0, but the tool
    // tip must give the full number.
    QTest::newRow("huge history")
        << mining << qint64(1) << (qint64(1) << 40) << 0
        << "Mining pairs of history records: 1 of 1099511627776";
  }
  void progressBarShowsCurrentPhasesShare() {
    QFETCH(int, phase);
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, value);
    QFETCH(QString, tip);
    ui::TForm2 form;
    ThinkProgress::Snapshot progress;
    progress.phase = static_cast<ThinkPhase>(phase);
    progress.done = done;
    progress.total = total;
    // One call sets both the bar and the tool tip, so both are compared for the same snapshot.
    form.ShowProgress(progress);
    QCOMPARE(form.progressBar->value(), value);
    QCOMPARE(form.progressBar->toolTip(), tip);
  }

  void progressBarFitsUnderTheLabel() {
    ui::TForm2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect bar = form.progressBar->geometry();
    QVERIFY(!form.progressBar->isTextVisible());
    // The bar has to start below the label's last row, and the next check keeps all of it inside
    // the form.
    QVERIFY(bar.top() > form.RzLabel1->geometry().bottom());
    QVERIFY(form.rect().contains(bar));
    QVERIFY(bar.height() <= 6);
  }
};

}  // namespace orvanel::testing

// Creates the QApplication that the forms need, then runs the slots, the progress test once for
// each data row.
QTEST_MAIN(orvanel::testing::ThinkUTest)
#include "thinku_test.moc"
