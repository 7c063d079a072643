#include "shortcut_table.h"

namespace orvanel::ui {

ShortcutTable::ShortcutTable(QWidget& main_window) : QObject(&main_window) {
  Join(main_window);
}

void ShortcutTable::Add(QAction* action) {
  if (actions_.contains(action)) return;
  actions_ << action;
  for (const QPointer<QWidget>& window : windows_) {
    if (window) window->addAction(action);
  }
}

void ShortcutTable::Join(QWidget& window) {
  windows_.removeAll(nullptr);
  if (!windows_.contains(&window)) windows_ << &window;
  window.addActions(actions_);
}

}  // namespace orvanel::ui
