#include "thinku.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

#include "design_font.h"
#include "outer_geometry.h"
#include "program_icon.h"
#include "ui_text.h"

namespace orvanel::ui {

QPointer<TForm2> Form2;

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

}  // namespace

TForm2::TForm2(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint) {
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
  progressBar->setToolTip(QString::fromUtf8(text::kPreparingProgress));
  progressBar->setGeometry(kLabelPlace.x(),
                           RzLabel1->geometry().bottom() + 1 + kBarGap,
                           kBarWidth, kBarHeight);
}

void TForm2::ShowProgress(const ThinkProgress::Snapshot& progress) {
  const char* format = nullptr;
  switch (progress.phase) {
    case ThinkPhase::kMining:
      format = text::kMiningProgress;
      break;
    case ThinkPhase::kRescoring:
      format = text::kRescoringProgress;
      break;
    case ThinkPhase::kIdle:
      break;
  }
  if (format == nullptr || progress.total <= 0) {
    progressBar->setValue(0);
    progressBar->setToolTip(QString::fromUtf8(text::kPreparingProgress));
    return;
  }
  const int64_t done = std::clamp<int64_t>(progress.done, 0, progress.total);
  progressBar->setValue(static_cast<int>(done * kBarSteps / progress.total));
  progressBar->setToolTip(
      QString::fromUtf8(format).arg(progress.done).arg(progress.total));
}

}  // namespace orvanel::ui
