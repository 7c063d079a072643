// RatingBar: the five ratings of an answer in one row, Bad to Good, chosen
// by the keys 1 to 5 or by a click.
//
// The bar is one focus stop; its buttons take no focus, so the keys always
// reach the bar. A rating key or a click selects that rating and emits
// Rated(); Enter and Return emit Accepted() (the rating stays as selected,
// Neutral unless changed); Escape emits Skipped(). The owner decides what
// follows (the conversation window moves on to the better-answer field).
// UI thread only.
#ifndef ORVANEL_UI_RATING_BAR_H_
#define ORVANEL_UI_RATING_BAR_H_

#include <QButtonGroup>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>
#include <cstdint>

namespace orvanel::ui {

class RatingBar : public QWidget {
  Q_OBJECT

 public:
  explicit RatingBar(QWidget* parent = nullptr);

  // The selected rating, 0 (Bad) to 4 (Good).
  uint8_t rating() const;
  void SetRating(uint8_t rating);

  // The button of `rating`, for tests and clicks.
  QPushButton* button(uint8_t rating) const;

 signals:
  void Rated(uint8_t rating);
  void Accepted();
  void Skipped();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Draws the focus frame around the row: its buttons take no focus, so
  // the bar shows where the keys go.
  void paintEvent(QPaintEvent* event) override;

 private:
  QButtonGroup buttons_;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_RATING_BAR_H_
