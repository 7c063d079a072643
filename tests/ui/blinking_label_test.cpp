// BlinkingLabel: engraved text whose colour alternates while it is shown.

#include "blinking_label.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

namespace orvanel::testing {
namespace {

// Compares opaque RGB values exactly, leaving alpha out. One pixel is enough, so the blended edges
// of antialiased text do no harm as long as some pixel has the full colour.
bool HasPixelOf(const QImage& image, const QColor& color) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y).rgb() == color.rgb()) return true;
    }
  }
  return false;
}

}  // namespace

class BlinkingLabelTest : public QObject {
  Q_OBJECT

 private slots:
  void sizesItselfToItsText() {
    ui::BlinkingLabel label("Thinking...");
    QVERIFY(label.width() >=
            label.fontMetrics().horizontalAdvance("Thinking..."));
    QVERIFY(label.height() >= label.fontMetrics().height());
    // No layout manages this label, so setText() itself has to bring the size up to the new hint.
    label.setText("Thinking a great deal...");
    QCOMPARE(label.size(), label.sizeHint());
  }

  void blinksOnlyWhileShown() {
    QWidget window;
    // The window owns the label and deletes it. As a child it becomes visible with the window,
    // which is what should start and stop the blinking.
    auto* label = new ui::BlinkingLabel("Thinking...", &window);
    QVERIFY(!label->IsBlinking());
    window.show();
    QVERIFY(label->IsBlinking());
    window.hide();
    QVERIFY(!label->IsBlinking());
  }

  void alternatesBetweenWindowTextAndHighlight() {
    QWidget window;
    auto* label = new ui::BlinkingLabel("Thinking...", &window);
    // The clock starts before the blinking does: started after show(), it
    // would miss the time show() itself took and read a full interval short.
    QElapsedTimer clock;
    clock.start();
    window.show();
    const QPalette& palette = label->palette();
    // Blinking starts in the unlit phase, so the first change is to the highlight.
    QVERIFY(!label->lit());
    QCOMPARE(label->CurrentTextColor(), palette.color(QPalette::WindowText));

    QVERIFY(QTest::qWaitFor([label] { return label->lit(); }, 5000));
    // Half a second in each colour; the bound keeps 5% of slack.
    QVERIFY2(clock.elapsed() >= ui::BlinkingLabel::kBlinkIntervalMs * 95 / 100,
             qPrintable(QString("lit after %1 ms").arg(clock.elapsed())));
    QCOMPARE(label->CurrentTextColor(), palette.color(QPalette::Highlight));
    QVERIFY(QTest::qWaitFor([label] { return !label->lit(); }, 5000));
    QCOMPARE(label->CurrentTextColor(), palette.color(QPalette::WindowText));
  }

  void drawsEngravedTextInCurrentColour() {
    QWidget window;
    QPalette palette = window.palette();
    // The four colours differ from one another, so a pixel found in the grab tells which palette
    // role drew it.
    palette.setColor(QPalette::WindowText, QColor(1, 2, 3));
    palette.setColor(QPalette::Highlight, QColor(200, 10, 10));
    palette.setColor(QPalette::Light, QColor(250, 250, 240));
    palette.setColor(QPalette::Window, QColor(100, 100, 100));
    window.setPalette(palette);
    auto* label = new ui::BlinkingLabel("Thinking...", &window);
    QFont font = label->font();
    // Big bold strokes leave pixels of the pure text colour inside the letters, which the exact
    // comparison needs.
    font.setPixelSize(21);
    font.setBold(true);
    label->setFont(font);
    window.show();

    // Grabbed right after show(), within the first interval, while the label is still unlit.
    const QImage dark = label->grab().toImage();
    QVERIFY(HasPixelOf(dark, QColor(1, 2, 3)));
    QVERIFY(HasPixelOf(dark, QColor(250, 250, 240)));  // the engraving
    QVERIFY(HasPixelOf(dark, QColor(100, 100, 100)));  // opaque background
    QVERIFY(!HasPixelOf(dark, QColor(200, 10, 10)));

    QVERIFY(QTest::qWaitFor([label] { return label->lit(); }, 5000));
    const QImage lit = label->grab().toImage();
    QVERIFY(HasPixelOf(lit, QColor(200, 10, 10)));
    QVERIFY(!HasPixelOf(lit, QColor(1, 2, 3)));
  }
};

}  // namespace orvanel::testing

// Supplies main() with a QApplication, which widgets need before they can be made.
QTEST_MAIN(orvanel::testing::BlinkingLabelTest)
#include "blinking_label_test.moc"
