// RadioGroup: a titled box of radio buttons in one column, of which exactly
// one is selected, addressed by its 0-based index.
//
// The items are spread evenly over the box below its title, as a classic
// radio group does. The group is one stop of the window's tab order: Tab
// enters at the selected item and the arrow keys move the selection within
// the group. UI thread only.
#ifndef ORVANEL_UI_RADIO_GROUP_H_
#define ORVANEL_UI_RADIO_GROUP_H_

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <vector>

namespace orvanel::ui {

class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(const QString& title, const QStringList& items,
             QWidget* parent = nullptr);

  // The selected item's index, or -1 while none is selected.
  int ItemIndex() const { return buttons_.checkedId(); }

  // Selects item `index`. REQUIRES: 0 <= index < ItemCount().
  void SetItemIndex(int index);

  int ItemCount() const { return static_cast<int>(items_.size()); }
  QRadioButton* Item(int index) const { return items_[index]; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void LayOutItems();
  void UpdateTabStop();

  QButtonGroup buttons_;
  std::vector<QRadioButton*> items_;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_RADIO_GROUP_H_
