// BlinkingLabel: a one-line label whose text is engraved into the window
// and blinks between two colours.
//
// The text is drawn in the recessed style: a light copy one pixel down and
// to the right, then the text itself, so it looks cut into the window's
// surface. Its colour alternates between the palette's window-text colour
// and its highlight colour, `kBlinkIntervalMs` in each. The blink timer
// runs only while the label is shown (started on show, stopped on hide), so
// a hidden label costs nothing. The background is opaque, in the window
// colour; there is no frame.
//
// The label sizes itself to its text (resize() to sizeHint() after a change
// of text or font). UI thread only.
#ifndef ORVANEL_UI_BLINKING_LABEL_H_
#define ORVANEL_UI_BLINKING_LABEL_H_

#include <QString>
#include <QTimer>
#include <QWidget>

namespace orvanel::ui {

class BlinkingLabel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBlinkIntervalMs = 500;

  explicit BlinkingLabel(const QString& text, QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);

  // True while the text shows in the highlight colour.
  bool lit() const { return lit_; }

  // The colour the text is drawn in now.
  QColor CurrentTextColor() const;

  bool IsBlinking() const { return timer_.isActive(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Toggle();

  QString text_;
  QTimer timer_;
  bool lit_ = false;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_BLINKING_LABEL_H_
