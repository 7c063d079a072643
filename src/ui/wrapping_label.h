// WrappingLabel: a word-wrapped label that lays its text out once per width.
//
// A QLabel that wraps lays its whole text out afresh each time a layout asks
// how tall it is at some width, and a layout asks often: the conversation's
// transcript asks every label it holds each time an entry is added, so a
// long conversation grew slower with every exchange. This label remembers
// the heights it has computed for its current text and font, and computes
// again only for a width it has not been asked, or after either changed.
// UI thread only.
#ifndef ORVANEL_UI_WRAPPING_LABEL_H_
#define ORVANEL_UI_WRAPPING_LABEL_H_

#include <QFont>
#include <QLabel>
#include <QString>
#include <array>

namespace orvanel::ui {

class WrappingLabel : public QLabel {
  Q_OBJECT

 public:
  explicit WrappingLabel(const QString& text, QWidget* parent = nullptr);

  int heightForWidth(int width) const override;

 private:
  struct Height {
    int width = -1;
    int height = 0;
  };
  // The few widths a layout asks in one pass (its hint, its minimum, the
  // width it settles on).
  mutable std::array<Height, 4> heights_;
  mutable size_t next_ = 0;
  mutable QString text_;  // the text and font the heights are for
  mutable QFont font_;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_WRAPPING_LABEL_H_
