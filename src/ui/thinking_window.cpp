#include "thinking_window.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

#include "design_font.h"
#include "outer_geometry.h"
#include "program_icon.h"
#include "theory_registry.h"
#include "ui_text.h"

namespace orvanel::ui {

namespace {

// Client-area places, in pixels at 96 dots per inch.
constexpr QPoint kLabelPlace{20, 16};
// The progress bar sits under the label, as wide as the label was designed.
constexpr int kBarGap = 4;
constexpr int kBarWidth = 100;
constexpr int kBarHeight = 5;
constexpr int kBarSteps = 1000;

constexpr int kWindowFontHeight = 24;
constexpr int kLabelFontHeight = 21;

// The counts as one line: "Rules appended: 3, rescored: 7".
QString CountsText(const std::vector<ThinkCount>& counts) {
  QString line;
  for (const ThinkCount& count : counts) {
    if (!line.isEmpty()) line += QString::fromUtf8(text::kCountSeparator);
    line += QString::fromUtf8(text::kCountProgress)
                .arg(QString::fromUtf8(count.counter->label))
                .arg(count.value);
  }
  if (!line.isEmpty()) line[0] = line[0].toUpper();
  return line;
}

}  // namespace

ThinkingWindow::ThinkingWindow(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint) {
  // "Form2" is the designed window's name; the window tests find it by it.
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QString::fromUtf8(text::kThinkingCaption));
  setWindowIcon(ProgramIcon());

  // The window's own font (navy, bold) shows nowhere: the label has its own.
  setFont(DesignFont(kWindowFontHeight, /*bold=*/true));
  QPalette navy = palette();
  navy.setColor(QPalette::WindowText, Qt::darkBlue);
  setPalette(navy);
  KeepOuterGeometry(this, kOuterGeometry);

  RzLabel1 = new BlinkingLabel(QString::fromUtf8(text::kThinkingLabel), this);
  RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
  RzLabel1->setFont(DesignFont(kLabelFontHeight, /*bold=*/true));
  QPalette plain = RzLabel1->palette();  // window text, not the navy
  plain.setColor(QPalette::WindowText,
                 QGuiApplication::palette().color(QPalette::WindowText));
  RzLabel1->setPalette(plain);
  RzLabel1->move(kLabelPlace);

  progressBar = new QProgressBar(this);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  progressBar->setTextVisible(false);
  progressBar->setRange(0, kBarSteps);
  progressBar->setValue(0);
  // Before the first report: the counters of the standard theories, at 0.
  ThinkProgress::Snapshot ready;
  ready.counts = RegisteredThinkCounts();
  ShowProgress(ready);
  progressBar->setGeometry(kLabelPlace.x(),
                           RzLabel1->geometry().bottom() + 1 + kBarGap,
                           kBarWidth, kBarHeight);
}

void ThinkingWindow::ShowProgress(const ThinkProgress::Snapshot& progress) {
  const QString rules = CountsText(progress.counts);
  if (!progress.InPhase() || progress.total <= 0) {
    progressBar->setValue(0);
    progressBar->setToolTip(QString::fromUtf8(text::kPreparingProgress) +
                            u'\n' + rules);
    return;
  }
  const int64_t done = std::clamp<int64_t>(progress.done, 0, progress.total);
  progressBar->setValue(static_cast<int>(done * kBarSteps / progress.total));
  QString label = QString::fromUtf8(progress.phase->label);
  if (!label.isEmpty()) label[0] = label[0].toUpper();
  progressBar->setToolTip(QString::fromUtf8(text::kPhaseProgress)
                              .arg(label)
                              .arg(progress.done)
                              .arg(progress.total) +
                          u'\n' + rules);
}

}  // namespace orvanel::ui
