// ShortcutTable: the keys that work in every Orvanel window.
//
// The actions every window shares (Knowledge..., Import..., Export...,
// Conversation...) are added to the table once; every window that joins it
// (the main window, the knowledge window, the conversation window) gets all
// of them, those added later too. An action keeps its window shortcut
// context, and Qt takes a window shortcut from whichever of the action's
// windows is active, so each key works wherever the focus is, even while
// the main window is hidden (orvanel --chat). A window's own keys (the
// conversation window's Think) stay its own.
//
// The table is a child of the main window, which owns the actions; the
// joined windows may go first. UI thread only.
#ifndef ORVANEL_UI_SHORTCUT_TABLE_H_
#define ORVANEL_UI_SHORTCUT_TABLE_H_

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace orvanel::ui {

class ShortcutTable : public QObject {
  Q_OBJECT

 public:
  // A table of `main_window`, which joins it.
  explicit ShortcutTable(QWidget& main_window);

  // Adds `action` to every window that joined, now and later.
  void Add(QAction* action);
  // Gives `window` every action of the table, now and later.
  void Join(QWidget& window);

  // The shared actions, in the order they were added.
  const QList<QAction*>& actions() const { return actions_; }

 private:
  QList<QAction*> actions_;
  QList<QPointer<QWidget>> windows_;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_SHORTCUT_TABLE_H_
