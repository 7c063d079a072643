// ThinkingWindow, the thinking window: its settings as designed, closing that
// only hides it, and the progress bar.

#include "thinking_window.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "rules/rules_theory.h"

namespace orvanel::testing {

// Phases of a made-up theory: the window shows whatever label the
// thinking theory gives.
constexpr ThinkPhase kSorting{"sorting pebbles", "pebbles"};
// Only the first string shows in the tool tip, with a capital letter: "Counting: 2 of 4" has no
// "pebbles" in it.
constexpr ThinkPhase kCounting{"counting", "pebbles"};

// Each test builds its own window, so none depends on another's state. Windows made with `new`
// belong to the `owner` on the stack, which deletes them at the end of the test.
class ThinkUTest : public QObject {
  Q_OBJECT

 private slots:
  void isCreatedHiddenWithDesignedSettings() {
    QWidget owner;
    auto* form = new ui::ThinkingWindow(&owner);
    QVERIFY(!form->isVisible());
    // It has a parent and is still a window of its own, not a widget placed inside the owner.
    QVERIFY(form->isWindow());
    QCOMPARE(form->parentWidget(), &owner);
    QCOMPARE(form->windowTitle(), QStringLiteral("Thinking..."));
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!form->windowIcon().isNull());
    // family() returns the name that was asked for, so this holds even where the font isn't
    // installed.
    QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(form->font().pixelSize(), 24);
    QVERIFY(form->font().bold());
  }

  void showsAtDesignedPlaceAndSize() {
    QWidget owner;
    auto* form = new ui::ThinkingWindow(&owner);
    form->show();
    // The frame's size is settled by the window system, so it is read only after the window is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->frameGeometry(), QRect(385, 286, 141, 84));
  }

  void labelIsBoldWindowTextBlinkingAtItsPlace() {
    QWidget owner;
    auto* form = new ui::ThinkingWindow(&owner);
    ui::BlinkingLabel* label = form->RzLabel1;
    QCOMPARE(label->objectName(), QStringLiteral("RzLabel1"));
    QCOMPARE(label->text(), QStringLiteral("Thinking..."));
    QCOMPARE(label->pos(), QPoint(20, 16));
    QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(label->font().pixelSize(), 21);
    QVERIFY(label->font().bold());
    // Its own colour, not the window's navy.
    QCOMPARE(label->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::WindowText));
    // Without this difference the comparison above would prove nothing, as the label could simply
    // have inherited the window's colour.
    QVERIFY(form->palette().color(QPalette::WindowText) !=
            QApplication::palette().color(QPalette::WindowText));
    // Blinking follows visibility: it is off until show() and, as the next test checks, off again
    // after closing.
    QVERIFY(!label->IsBlinking());
    form->show();
    QVERIFY(label->IsBlinking());
  }

  void closingHidesTheWindowAndStopsTheBlinking() {
    QWidget owner;
    // A QPointer turns null when its object is deleted, so it can tell a hidden window from a
    // destroyed one.
    QPointer<ui::ThinkingWindow> form = new ui::ThinkingWindow(&owner);
    form->show();
    QVERIFY(form->close());
    QCoreApplication::processEvents();
    QVERIFY(!form.isNull());
    QVERIFY(!form->isVisible());
    QVERIFY(!form->RzLabel1->IsBlinking());
  }

  // The bar counts in thousandths of the current phase, with the fraction dropped: 15 of 45 is 15
  // * 1000 / 45 = 333.
  void progressBarShowsCurrentPhasesShare_data() {
    QTest::addColumn<int>("phase");  // index into kPhases
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("tip");
    const int between = 0;
    const int sorting = 1;
    const int counting = 2;
    QTest::newRow("between phases")
        << between << qint64(0) << qint64(0) << 0 << "Getting ready";
    QTest::newRow("sorting starts") << sorting << qint64(0) << qint64(45) << 0
                                    << "Sorting pebbles: 0 of 45";
    QTest::newRow("sorting a third") << sorting << qint64(15) << qint64(45)
                                     << 333 << "Sorting pebbles: 15 of 45";
    // A total of 0 allows no division, so a phase without work reads just like no phase at all.
    QTest::newRow("nothing to sort")
        << sorting << qint64(0) << qint64(0) << 0 << "Getting ready";
    QTest::newRow("counting half")
        << counting << qint64(2) << qint64(4) << 500 << "Counting: 2 of 4";
    QTest::newRow("counting done")
        << counting << qint64(4) << qint64(4) << 1000 << "Counting: 4 of 4";
    // 9 of 4 would be 2250 thousandths: the bar stops at its end of 1000, while the tool tip keeps
    // the numbers as reported.
    QTest::newRow("done beyond total")
        << counting << qint64(9) << qint64(4) << 1000 << "Counting: 9 of 4";
    // 2 to the power 40 doesn't fit in 32 bits, so both the share and the text have to be worked
    // out in 64 bits. The share, far below a thousandth, becomes 0.
    QTest::newRow("huge history") << sorting << qint64(1) << (qint64(1) << 40)
                                  << 0 << "Sorting pebbles: 1 of 1099511627776";
  }
  void progressBarShowsCurrentPhasesShare() {
    QFETCH(int, phase);
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, value);
    QFETCH(QString, tip);
    ui::ThinkingWindow form;
    ThinkProgress::Snapshot progress;
    // The order must match the indexes used in the data rows; the null entry means that no phase
    // is under way.
    const ThinkPhase* const kPhases[] = {nullptr, &kSorting, &kCounting};
    progress.phase = kPhases[phase];
    progress.done = done;
    progress.total = total;
    // Each count is keyed by the address of a constant of RulesTheory; 3 and 7 differ so that
    // swapped counts would show up in the tool tip.
    progress.counts = {{&RulesTheory::kRulesAppended, 3},
                       {&RulesTheory::kRulesRescored, 7}};
    form.ShowProgress(progress);
    QCOMPARE(form.progressBar->value(), value);
    // The counts of rules follow on a line of their own.
    QCOMPARE(form.progressBar->toolTip(),
             tip + QStringLiteral("\nRules appended: 3, rescored: 7"));
  }

  // Before the first ShowProgress the tool tip is already complete, with both counts at 0.
  void aNewWindowIsGettingReady() {
    ui::ThinkingWindow form;
    QCOMPARE(form.progressBar->value(), 0);
    QCOMPARE(form.progressBar->toolTip(),
             QStringLiteral("Getting ready\nRules appended: 0, rescored: 0"));
  }

  void progressBarFitsUnderTheLabel() {
    ui::ThinkingWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect bar = form.progressBar->geometry();
    QVERIFY(!form.progressBar->isTextVisible());
    // QRect::bottom() is the last row inside the rectangle, so a greater top means that bar and
    // label share no row.
    QVERIFY(bar.top() > form.RzLabel1->geometry().bottom());
    QVERIFY(form.rect().contains(bar));
    // A bar this low has no room for text, hence the check above that none is shown.
    QVERIFY(bar.height() <= 6);
  }
};

}  // namespace orvanel::testing

QTEST_MAIN(orvanel::testing::ThinkUTest)
#include "thinking_window_test.moc"
