// StrToInt: the ID box's decimal conversion and its error message.

#include "int_text.h"

#include <QTest>

#include "util/errors.h"

namespace orvanel::testing {

// Checks ui::StrToInt through table-driven pairs: each slot ending in _data fills rows, and Qt
// Test runs the slot of the same name once per row. The first pair compares values, the other two
// catch ConversionError and compare its message, first with the text quoted whole, then with it
// cut.
class IntTextTest : public QObject {
  Q_OBJECT

 private slots:
  void convertsDecimalNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("theory ID") << "4012" << 4012;
    QTest::newRow("no surety") << "-100000" << -100000;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("leading zeros") << "0042" << 42;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // Written as a sum because 2147483648 does not fit an int, so the minus sign would be applied
    // to a wider type than the column's int.
    QTest::newRow("smallest") << "-2147483648" << (-2147483647 - 1);
  }
  void convertsDecimalNumbers() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(ui::StrToInt(text), value);
  }

  void rejectsEverythingElse_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("sign only") << "-";
    QTest::newRow("letters") << "abc";
    QTest::newRow("trailing letter") << "12a";
    QTest::newRow("space") << " 12";
    QTest::newRow("decimal point") << "1.5";
    QTest::newRow("above 32 bits") << "2147483648";
    QTest::newRow("below 32 bits") << "-2147483649";
    QTest::newRow("far too long") << "99999999999999999999999";
    // U+0663 is a digit to Unicode, so a test for digits in general would accept it.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0663");
  }
  void rejectsEverythingElse() {
    QFETCH(QString, text);
    try {
      ui::StrToInt(text);
      // Reached only when StrToInt returns a value instead of throwing.
      QFAIL("no ConversionError");
    } catch (const ConversionError& e) {
      QCOMPARE(QString::fromUtf8(e.what()),
               QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
  }

  void quotesALongTextCut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString ellipsis = QString::fromUtf8("\u2026");
    QTest::newRow("sixty-one letters")
        << QString(61, u'x') << QString(60, u'x') + ellipsis;
    QTest::newRow("a pasted megabyte of digits")
        << QString(1 << 20, u'7') << QString(60, u'7') + ellipsis;
    // Each of these letters takes two bytes in UTF-8, so the 60 kept are 120 bytes: the limit
    // counts characters, not bytes.
    QTest::newRow("accented letters")
        << QString(70, QChar(0xE9)) << QString(60, QChar(0xE9)) + ellipsis;
  }
  void quotesALongTextCut() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    try {
      ui::StrToInt(text);
      QFAIL("no ConversionError");
    } catch (const ConversionError& e) {
      QCOMPARE(QString::fromUtf8(e.what()),
               QStringLiteral("'%1' is not a valid integer value").arg(shown));
    }
  }
};

}  // namespace orvanel::testing

QTEST_APPLESS_MAIN(orvanel::testing::IntTextTest)
#include "int_text_test.moc"
