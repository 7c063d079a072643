#include "radio_group.h"

#include <QEvent>
#include <algorithm>

namespace orvanel::ui {

namespace {

// Space between the inside of the box's frame and the items.
constexpr int kSideMargin = 2;

}  // namespace

RadioGroup::RadioGroup(const QString& title, const QStringList& items,
                       QWidget* parent)
    : QGroupBox(title, parent) {
  buttons_.setExclusive(true);
  for (int i = 0; i < items.size(); ++i) {
    auto* item = new QRadioButton(items[i], this);
    buttons_.addButton(item, i);
    items_.push_back(item);
  }
  connect(&buttons_, &QButtonGroup::idToggled, this,
          [this](int, bool) { UpdateTabStop(); });
  UpdateTabStop();
  LayOutItems();
}

void RadioGroup::UpdateTabStop() {
  // Only the selected item is a tab stop, so Tab enters the group there
  // and the next Tab leaves it; the arrow keys reach the other items.
  if (items_.empty()) return;
  QRadioButton* selected = nullptr;
  for (QRadioButton* item : items_) {
    const bool checked = item->isChecked();
    item->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    if (checked) selected = item;
  }
  setFocusProxy(selected != nullptr ? selected : items_.front());
}

void RadioGroup::SetItemIndex(int index) {
  items_.at(static_cast<size_t>(index))->setChecked(true);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  LayOutItems();
}

void RadioGroup::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  // A new font or style moves the title, and with it the contents area.
  if (event->type() == QEvent::FontChange ||
      event->type() == QEvent::StyleChange ||
      event->type() == QEvent::ContentsRectChange) {
    LayOutItems();
  }
}

void RadioGroup::LayOutItems() {
  if (items_.empty()) return;
  // The style reserves the title's room in the contents margins.
  const QRect area = contentsRect().adjusted(kSideMargin, 0, -kSideMargin, 0);
  const int count = static_cast<int>(items_.size());
  const int row_height = area.height() / count;
  for (int i = 0; i < count; ++i) {
    const int item_height =
        std::min(items_[i]->sizeHint().height(), row_height);
    items_[i]->setGeometry(
        area.left(),
        area.top() + i * row_height + (row_height - item_height) / 2,
        area.width(), item_height);
  }
}

}  // namespace orvanel::ui
