// WrappingLabel: as tall as a plain wrapping QLabel at every width, before
// and after its text or font changes, though it lays each text out once per
// width.

#include "wrapping_label.h"

#include <QFont>
#include <QTest>

namespace orvanel::testing {

class WrappingLabelTest : public QObject {
  Q_OBJECT

 private slots:
  void asTallAsAPlainLabel_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("changed");
    QTest::newRow("short to long")
        << QStringLiteral("hello")
        << QStringLiteral(
               "a much longer answer that wraps onto several lines "
               "whenever the label is narrow enough");
    QTest::newRow("long to short")
        << QStringLiteral("a long sentence of many words that must wrap")
        << QStringLiteral("ok");
    QTest::newRow("empty to words")
        << QString() << QStringLiteral("words at last");
  }

  void asTallAsAPlainLabel() {
    QFETCH(QString, text);
    QFETCH(QString, changed);
    ui::WrappingLabel label(text);
    QLabel plain(text);
    plain.setWordWrap(true);
    const int widths[] = {40, 120, 400, 120, 40};
    for (int width : widths) {
      QCOMPARE(label.heightForWidth(width), plain.heightForWidth(width));
    }
    // A remembered height must not outlive its text...
    label.setText(changed);
    plain.setText(changed);
    for (int width : widths) {
      QCOMPARE(label.heightForWidth(width), plain.heightForWidth(width));
    }
    // ...nor its font.
    QFont bigger = label.font();
    bigger.setPointSizeF(bigger.pointSizeF() * 2);
    label.setFont(bigger);
    plain.setFont(bigger);
    for (int width : widths) {
      QCOMPARE(label.heightForWidth(width), plain.heightForWidth(width));
    }
  }

  // More widths than it remembers: the oldest are computed again, right.
  void manyWidthsInTurn() {
    const QString text = QStringLiteral("one two three four five six seven");
    ui::WrappingLabel label(text);
    QLabel plain(text);
    plain.setWordWrap(true);
    for (int round = 0; round < 3; ++round) {
      for (int width = 20; width <= 200; width += 30) {
        QCOMPARE(label.heightForWidth(width), plain.heightForWidth(width));
      }
    }
  }
};

}  // namespace orvanel::testing

QTEST_MAIN(orvanel::testing::WrappingLabelTest)
#include "wrapping_label_test.moc"
