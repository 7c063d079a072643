#include "blinking_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace orvanel::ui {

namespace {

// The engraving: the light copy's offset from the text.
constexpr int kEngraveOffset = 1;

}  // namespace

BlinkingLabel::BlinkingLabel(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  // A coarse timer may fire up to 5% early; the blink keeps its half second.
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(kBlinkIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &BlinkingLabel::Toggle);
  resize(sizeHint());
}

void BlinkingLabel::setText(const QString& text) {
  text_ = text;
  resize(sizeHint());
  update();
}

QColor BlinkingLabel::CurrentTextColor() const {
  return palette().color(lit_ ? QPalette::Highlight : QPalette::WindowText);
}

QSize BlinkingLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(text_) + kEngraveOffset,
               metrics.height() + kEngraveOffset);
}

void BlinkingLabel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  painter.setFont(font());
  const int baseline = QFontMetrics(font()).ascent();
  painter.setPen(palette().color(QPalette::Light));
  painter.drawText(kEngraveOffset, baseline + kEngraveOffset, text_);
  painter.setPen(CurrentTextColor());
  painter.drawText(0, baseline, text_);
}

void BlinkingLabel::showEvent(QShowEvent* event) {
  lit_ = false;
  timer_.start();
  QWidget::showEvent(event);
}

void BlinkingLabel::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void BlinkingLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) resize(sizeHint());
  QWidget::changeEvent(event);
}

void BlinkingLabel::Toggle() {
  lit_ = !lit_;
  update();
}

}  // namespace orvanel::ui
