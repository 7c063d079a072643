/*
 * Connects four actions of the main window to the knowledge window, import and export, and offers
 * them in a context menu built afresh for each right-click. The knowledge window is created when
 * first opened, so event calls before that are dropped, except for the thinking state, which is
 * stored and handed over on creation. File choices go through dialogs_, which can be replaced at
 * run time.
 */
#include "knowledge_menu.h"

#include <QDir>
#include <QMenu>
#include <QWidget>

#include "history_transfer.h"
#include "knowledge_text.h"
#include "lesson_folder.h"

namespace orvanel::ui {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QAction* MakeAction(QWidget& window, const char* name, const char* caption,
                    const char* keys) {
  auto* action = new QAction(Text(caption), &window);
  action->setObjectName(Text(name));
  action->setShortcut(QKeySequence(Text(keys)));
  action->setShortcutContext(Qt::WindowShortcut);
  action->setShortcutVisibleInContextMenu(true);
  // A shortcut works only while its action belongs to a widget. The context menus are short-lived,
  // so the window itself has to hold the action.
  window.addAction(action);
  return action;
}

}  // namespace

KnowledgeMenu::KnowledgeMenu(QWidget& window, QWidget& dictionary_list,
                             Brain& brain, MessageBoxes& boxes,
                             std::function<void()> refresh_dictionary_list)
    : QObject(&window),
      main_window_(window),
      brain_(brain),
      boxes_(boxes),
      dialogs_(&DesktopKnowledgeDialogs()),
      refresh_dictionary_list_(std::move(refresh_dictionary_list)) {
  knowledgeAction = MakeAction(window, "actKnowledge", text::kKnowledgeAction,
                               text::kKnowledgeShortcut);
  learningAction = MakeAction(window, "actLearning", text::kLearningAction,
                              text::kLearningShortcut);
  importAction = MakeAction(window, "actImport", text::kImportAction,
                            text::kImportShortcut);
  exportAction = MakeAction(window, "actExport", text::kExportAction,
                            text::kExportShortcut);
  shortcuts_ = new ShortcutTable(window);
  for (QAction* action :
       {knowledgeAction, learningAction, importAction, exportAction}) {
    shortcuts_->Add(action);
  }
  // Wraps a member function so that each action runs it through RunHandler with the same boxes and
  // parent window. The step is captured by value because the connections outlive this constructor.
  const auto handled = [this](void (KnowledgeMenu::*step)()) {
    return [this, step] {
      RunHandler(boxes_, &main_window_, [this, step] { (this->*step)(); });
    };
  };
  connect(knowledgeAction, &QAction::triggered, this,
          handled(&KnowledgeMenu::OpenKnowledge));
  connect(learningAction, &QAction::triggered, this,
          handled(&KnowledgeMenu::OpenLearning));
  connect(importAction, &QAction::triggered, this,
          handled(&KnowledgeMenu::Import));
  connect(exportAction, &QAction::triggered, this,
          handled(&KnowledgeMenu::Export));

  // With this policy Qt emits a signal instead of handling the right-click itself. The point it
  // carries is in the coordinates of the clicked widget, so each connection remembers its source
  // for ShowMenu to map.
  for (QWidget* source : {&window, &dictionary_list}) {
    source->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(source, &QWidget::customContextMenuRequested, this,
            [this, source](const QPoint& where) { ShowMenu(source, where); });
  }
}

// The pointer is still null if the window was never opened, which delete accepts.
KnowledgeMenu::~KnowledgeMenu() { delete window_; }

void KnowledgeMenu::SetDialogs(KnowledgeDialogs& dialogs) {
  // Only the address is kept, so `dialogs` must outlive its use here. A window opened later gets
  // it from OpenKnowledge.
  dialogs_ = &dialogs;
  if (window_) window_->SetDialogs(dialogs);
}

QMenu* KnowledgeMenu::MakeMenu(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  menu->addAction(knowledgeAction);
  menu->addAction(learningAction);
  menu->addSeparator();
  menu->addAction(importAction);
  menu->addAction(exportAction);
  return menu;
}

void KnowledgeMenu::AddWindowAction(QAction* action) {
  window_actions_ << action;
  shortcuts_->Add(action);
}

void KnowledgeMenu::ShowMenu(QWidget* source, const QPoint& where) {
  QMenu* menu = MakeMenu(source);
  // The separator is added only when something follows it, so the menu never ends in an empty
  // section.
  if (!window_actions_.isEmpty()) {
    menu->addSeparator();
    menu->addActions(window_actions_);
  }
  // popup() returns at once while the menu is still open, so the menu cannot live on the stack and
  // has to free itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(source->mapToGlobal(where));
}

void KnowledgeMenu::HistoryChanged() {
  if (window_) window_->Refresh();
}

void KnowledgeMenu::Answered() {
  if (window_) window_->ShowLastAnswer();
}

void KnowledgeMenu::ThinkingChanged(bool thinking) {
  // Stored even without a knowledge window, because OpenKnowledge passes it on and Import checks
  // it.
  thinking_ = thinking;
  importAction->setEnabled(!thinking);
  if (window_) window_->SetThinking(thinking);
}

void KnowledgeMenu::OpenKnowledge() {
  if (!window_) {
    window_ = new KnowledgeWindow(brain_, boxes_, *dialogs_, &main_window_);
    // A window opened in the middle of a Think missed the earlier ThinkingChanged call and would
    // otherwise not know about it.
    window_->SetThinking(thinking_);
    shortcuts_->Join(*window_);
  }
  // An open window may be minimized or behind others, and show() alone would not bring it forward,
  // hence the two calls after it.
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void KnowledgeMenu::OpenLearning() {
  // Leaves window_ set, which the next line depends on.
  OpenKnowledge();
  window_->ShowLearning();
}

void KnowledgeMenu::Import() {
  if (thinking_) return;
  const QString path =
      dialogs_->ChooseImportFile(&main_window_, LessonFolder());
  if (path.isEmpty()) return;
  ImportFile(&main_window_, boxes_, path);
}

bool KnowledgeMenu::ImportFile(QWidget* parent, MessageBoxes& boxes,
                               const QString& path) {
  const bool imported = ImportExchangesFrom(parent, brain_, boxes, path);
  // The list is refilled whether or not records were added, while the knowledge window refreshes
  // only after a successful import.
  refresh_dictionary_list_();
  if (imported && window_) window_->Refresh();
  return imported;
}

void KnowledgeMenu::Export() {
  // Suggests a full path in the current directory: from /work it offers /work/orvanel-history.tsv.
  const QString path = dialogs_->ChooseExportFile(
      &main_window_, QDir::current().filePath(Text(text::kExportName)));
  if (path.isEmpty()) return;
  ExportHistoryTo(&main_window_, brain_, boxes_, path);
}

}  // namespace orvanel::ui
