// KnowledgeWindow: "Orvanel Knowledge", what the brain knows, in four tabs.
//
//   History      every history record (HistoryModel), a filter that runs on
//                a worker with a progress bar and Cancel, and Forget for
//                the selected rows;
//   Rules        every rule in its readable form with its strength
//                (RulesModel), sortable by each column, with a filter;
//   Last answer  what each theory said to the last Best Response and how
//                the answer was chosen, or which theory a Wild Response
//                drew;
//   Learning     how well the brain learns from its history: a replay in a
//                scratch brain on a worker, with its learning curve and
//                calibration (LearningTab).
//
// Above the tabs a header names the data directory and what the last Think
// did. The main window owns one, creates it on first use and keeps it;
// it is non-modal. The window only shows: the brain decides, and the main
// window tells it when the brain changed (Refresh, ShowLastAnswer,
// SetThinking).
//
// Forget asks for confirmation naming how many records, then removes them
// through the brain's ForgetHistoryRecords, the code "orvanel-cli forget"
// runs: the brain closes its history, the file is replaced, the brain
// reopens it, and the tabs read it afresh. A damaged history is refused
// with the reason and nothing changes. While Think runs Forget is
// disabled, as is the Learning tab's Run; the tabs stay readable. Closing
// the window cancels a running replay. UI thread only.
#ifndef ORVANEL_UI_KNOWLEDGE_WINDOW_H_
#define ORVANEL_UI_KNOWLEDGE_WINDOW_H_

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>

#include "brain.h"
#include "history_model.h"
#include "knowledge_dialogs.h"
#include "learning_tab.h"
#include "message_boxes.h"
#include "rules_model.h"

namespace orvanel::ui {

class KnowledgeWindow : public QWidget {
  Q_OBJECT

 public:
  // Shows `brain`'s knowledge; the brain, `boxes` and `dialogs` must
  // outlive the window. `parent` (the main window) owns it; the window is
  // a top-level window of its own.
  KnowledgeWindow(Brain& brain, MessageBoxes& boxes, KnowledgeDialogs& dialogs,
                  QWidget* parent = nullptr);

  // The tabs and the header follow the brain's files and last Think.
  void Refresh();

  // The Last answer tab follows the brain's last answer.
  void ShowLastAnswer();

  // While `thinking`, Forget is disabled and Refresh waits for the end.
  void SetThinking(bool thinking);

  void SetDialogs(KnowledgeDialogs& dialogs);

  // Brings the Learning tab to the front.
  void ShowLearning();

  // Its controls, public so the tests can look and click as a user would.
  QLabel* header;
  QTabWidget* tabs;
  QLineEdit* historyFilter;
  QProgressBar* filterProgress;
  QPushButton* cancelFilter;
  QLabel* historyCount;
  QTableView* historyView;
  QPushButton* forgetButton;
  QLineEdit* rulesFilter;
  QTableView* rulesView;
  QLabel* answerSummary;
  QTableWidget* answerTable;
  LearningTab* learning;

  HistoryModel* historyModel() const { return history_; }
  RulesProxy* rulesProxy() const { return rules_proxy_; }

 signals:
  // The history file changed under the main window (a Forget).
  void HistoryChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* MakeHistoryTab();
  QWidget* MakeRulesTab();
  QWidget* MakeLastAnswerTab();
  void UpdateHeader();
  void UpdateHistoryCount();
  void UpdateForgetEnabled();
  void ForgetSelected();

  Brain& brain_;
  MessageBoxes& boxes_;
  KnowledgeDialogs* dialogs_;
  HistoryModel* history_;
  RulesModel* rules_;
  RulesProxy* rules_proxy_;
  bool thinking_ = false;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_KNOWLEDGE_WINDOW_H_
