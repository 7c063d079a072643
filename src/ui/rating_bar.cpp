#include "rating_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPen>

#include "accessible_role.h"
#include "records/records.h"
#include "ui_text.h"

namespace orvanel::ui {

RatingBar::RatingBar(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // A group of five choices; each button reads out whether it is checked.
  SetAccessibleRole(this, QAccessible::Grouping);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  buttons_.setExclusive(true);
  int id = 0;
  for (const char* item : text::kRatingItems) {
    // "1 Bad" ... "5 Good": the key is on the button.
    auto* button = new QPushButton(
        QString::number(id + 1) + u' ' + QString::fromUtf8(item), this);
    button->setObjectName(QStringLiteral("rating%1").arg(id + 1));
    button->setAccessibleDescription(QStringLiteral("Key %1").arg(id + 1));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    buttons_.addButton(button, id);
    row->addWidget(button);
    ++id;
  }
  SetRating(kNeutral);
  connect(&buttons_, &QButtonGroup::idClicked, this,
          [this](int rating) { emit Rated(static_cast<uint8_t>(rating)); });
}

uint8_t RatingBar::rating() const {
  return static_cast<uint8_t>(buttons_.checkedId());
}

void RatingBar::SetRating(uint8_t rating) {
  buttons_.button(rating)->setChecked(true);
}

QPushButton* RatingBar::button(uint8_t rating) const {
  return static_cast<QPushButton*>(buttons_.button(rating));
}

void RatingBar::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!hasFocus()) return;
  // Drawn whether or not the focus came by keyboard (styles draw their
  // focus frame only then), since the bar takes the focus by itself.
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void RatingBar::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key >= Qt::Key_1 && key <= Qt::Key_5 &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    const auto rating = static_cast<uint8_t>(key - Qt::Key_1);
    SetRating(rating);
    emit Rated(rating);
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    emit Accepted();
  } else if (key == Qt::Key_Escape) {
    emit Skipped();
  } else {
    QWidget::keyPressEvent(event);
  }
}

}  // namespace orvanel::ui
