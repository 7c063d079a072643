// KnowledgeMenu: how the main window reaches the knowledge window, Import...
// and Export... without a new control or a menu bar.
//
// It gives the main window four actions with their shortcuts, Knowledge...
// (Ctrl+Shift+K), Learning... (Ctrl+Shift+L: the knowledge window on its
// Learning tab), Import... (Ctrl+Shift+O) and Export... (Ctrl+Shift+S),
// shown in a context menu on a right-click on the window's background or on
// the dictionary list, which also offers the actions the window adds
// (AddWindowAction: Conversation...). The shortcuts work wherever the focus is
// in the main window, the knowledge window and the conversation window:
// the menu keeps them in a ShortcutTable that every one of those windows
// joins. None of them is a key a line edit or an input method takes.
//
// The main window tells it when the brain changed (HistoryChanged,
// Answered, ThinkingChanged) and it passes that on to the knowledge window,
// which it creates on first use and keeps, one per main window. While Think
// runs, Import... is disabled (as are the window's Forget and the Learning
// tab's Run); Knowledge..., Learning... and Export... only read and stay
// enabled. UI thread only.
#ifndef ORVANEL_UI_KNOWLEDGE_MENU_H_
#define ORVANEL_UI_KNOWLEDGE_MENU_H_

#include <QAction>
#include <QObject>
#include <QPoint>
#include <functional>

#include "brain.h"
#include "knowledge_dialogs.h"
#include "knowledge_window.h"
#include "message_boxes.h"
#include "shortcut_table.h"

class QMenu;
class QWidget;

namespace orvanel::ui {

class KnowledgeMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the actions to `window` and the context menu to it and to
  // `dictionary_list`; `refresh_dictionary_list` refills that list from the
  // brain after an import. `window` owns the menu; `brain` and `boxes`
  // must outlive it.
  KnowledgeMenu(QWidget& window, QWidget& dictionary_list, Brain& brain,
                MessageBoxes& boxes,
                std::function<void()> refresh_dictionary_list);
  // Closes and frees the knowledge window.
  ~KnowledgeMenu() override;

  QAction* knowledgeAction;
  QAction* learningAction;
  QAction* importAction;
  QAction* exportAction;

  // The knowledge window, or null before Knowledge... was first chosen.
  KnowledgeWindow* window() const { return window_; }

  // For tests: answers the questions and file dialogs instead of a user.
  void SetDialogs(KnowledgeDialogs& dialogs);

  // The knowledge part of the context menu; the caller owns it. The menu
  // as it pops up adds the window actions after it.
  QMenu* MakeMenu(QWidget* parent) const;

  // Adds `action` (one of the window's own, such as Conversation...) to
  // the context menu, after the knowledge part and a separator, and to the
  // shortcuts of every Orvanel window.
  void AddWindowAction(QAction* action);

  // The keys of the actions above, which every Orvanel window joins.
  ShortcutTable& shortcuts() { return *shortcuts_; }

  // Imports the file at `path` as Import... does once its file is chosen
  // (the dictionary list and the knowledge window follow), saying what
  // happened in `boxes`. Returns true when records were added.
  bool ImportFile(QWidget* parent, MessageBoxes& boxes, const QString& path);

  // Events of the main window.
  void HistoryChanged();
  void Answered();
  void ThinkingChanged(bool thinking);

 private:
  void OpenKnowledge();
  void OpenLearning();
  void Import();
  void Export();
  void ShowMenu(QWidget* source, const QPoint& where);

  QWidget& main_window_;
  Brain& brain_;
  MessageBoxes& boxes_;
  KnowledgeDialogs* dialogs_;
  std::function<void()> refresh_dictionary_list_;
  KnowledgeWindow* window_ = nullptr;
  ShortcutTable* shortcuts_ = nullptr;  // a child of the main window
  QList<QAction*> window_actions_;
  bool thinking_ = false;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_KNOWLEDGE_MENU_H_
