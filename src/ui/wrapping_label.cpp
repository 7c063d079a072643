#include "wrapping_label.h"

namespace orvanel::ui {

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
  setWordWrap(true);
}

int WrappingLabel::heightForWidth(int width) const {
  // Everything else that changes the height (margins, indent, wrapping)
  // is set once, when the label is made.
  if (text() != text_ || font() != font_) {
    text_ = text();
    font_ = font();
    heights_.fill(Height{});
  }
  for (const Height& known : heights_) {
    if (known.width == width) return known.height;
  }
  const int height = QLabel::heightForWidth(width);
  heights_[next_] = Height{width, height};
  next_ = (next_ + 1) % heights_.size();
  return height;
}

}  // namespace orvanel::ui
