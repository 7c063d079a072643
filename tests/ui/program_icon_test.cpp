// The window's icon: the pictures rendered from data/icons/orvanel.svg are
// built into the program in every size the icon theme gets, and show the
// drawing (a static library drops resources nobody refers to, so a build
// that loses them leaves the window with no icon at all).

#include "program_icon.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

namespace orvanel::testing {

class ProgramIconTest : public QObject {
  Q_OBJECT

 private slots:
  void hasEveryRenderedSize() {
    const QIcon icon = ui::ProgramIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
      QVERIFY2(sizes.contains(QSize(side, side)),
               qPrintable(QStringLiteral("no %1 px picture").arg(side)));
    }
  }

  void showsTheBubbleOnAClearGround() {
    const QImage image = ui::ProgramIcon()
                             .pixmap(QSize(64, 64))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(64, 64));
    // The corner lies outside the bubble; below the words is the bubble's teal.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    const QColor middle = image.pixelColor(10, 40);
    QCOMPARE(middle.alpha(), 255);
    QVERIFY2(middle.green() > middle.red() && middle.blue() > middle.red(),
             qPrintable(middle.name()));
  }
};

}  // namespace orvanel::testing

QTEST_MAIN(orvanel::testing::ProgramIconTest)
#include "program_icon_test.moc"
