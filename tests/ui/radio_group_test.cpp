// RadioGroup: one selected item, by index, laid out in one column.

#include "radio_group.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace orvanel::testing {
namespace {

// Declared in index order, so "Bad" is item 0, "Neutral" 2 and "Good" 4.
const QStringList kItems = {"Bad", "Poor", "Neutral", "Fair", "Good"};

}  // namespace

class RadioGroupTest : public QObject {
  Q_OBJECT

 private slots:
  void selectsOneItemByIndex() {
    ui::RadioGroup group("Rating", kItems);
    // -1 stands for no selection, which is how a new group starts.
    QCOMPARE(group.ItemIndex(), -1);
    for (int i = 0; i < kItems.size(); ++i) {
      group.SetItemIndex(i);
      QCOMPARE(group.ItemIndex(), i);
      // Looking at every item, not just the new one, catches a group that leaves the previous item
      // checked: at i = 2, items 0, 1, 3 and 4 must be clear.
      for (int j = 0; j < kItems.size(); ++j) {
        QCOMPARE(group.Item(j)->isChecked(), i == j);
      }
    }
  }

  void clickingAnItemSelectsIt() {
    ui::RadioGroup group("Rating", kItems);
    group.setGeometry(0, 0, 73, 105);
    group.SetItemIndex(2);
    group.show();
    QTest::mouseClick(group.Item(4), Qt::LeftButton);
    QCOMPARE(group.ItemIndex(), 4);
    QVERIFY(!group.Item(2)->isChecked());
  }

  void arrowKeysMoveTheSelection() {
    ui::RadioGroup group("Rating", kItems);
    group.setGeometry(0, 0, 73, 105);
    group.SetItemIndex(2);
    group.show();
    // Focus takes effect only in an active window, so activation has to come before setFocus and
    // the keys.
    QVERIFY(QTest::qWaitForWindowActive(&group));
    group.Item(2)->setFocus();
    QTest::keyClick(group.Item(2), Qt::Key_Down);
    QCOMPARE(group.ItemIndex(), 3);
    QTest::keyClick(group.Item(3), Qt::Key_Up);
    QCOMPARE(group.ItemIndex(), 2);
  }

  void itemsStandInOneColumnInsideTheBox() {
    ui::RadioGroup group("Rating", kItems);
    group.setGeometry(0, 0, 73, 105);
    group.show();  // the style places the title when the box is polished
    const QRect inside = group.contentsRect();
    QVERIFY(inside.top() > 0);
    for (int i = 0; i < group.ItemCount(); ++i) {
      const QRect item = group.Item(i)->geometry();
      QVERIFY(inside.contains(item));
      QCOMPARE(item.x(), group.Item(0)->x());
      // QRect::bottom() is the last row inside the rectangle, so neighbours may touch but not
      // overlap.
      if (i > 0) QVERIFY(item.top() > group.Item(i - 1)->geometry().bottom());
    }
    // A bigger box spreads them out again.
    group.resize(73, 200);
    // In the old box of height 105 no item could lie this low, so passing proves the layout ran
    // again.
    QVERIFY(group.Item(4)->y() > 150);
  }
};

}  // namespace orvanel::testing

QTEST_MAIN(orvanel::testing::RadioGroupTest)
#include "radio_group_test.moc"
