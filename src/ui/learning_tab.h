// LearningTab: the knowledge window's "Learning" tab, how well the brain
// learns from its history.
//
// Run copies the history and the dictionary out of the brain
// (SourceFromBrain, on the UI thread, the brain's own) and replays that
// copy on a worker (LearningRunner): a scratch brain is asked each
// exchange before it is taught it, with a Think every "Think every"
// exchanges (default 25; 0 never thinks), so the user's files are never
// touched and the window stays responsive. A progress bar and Cancel show
// while it runs; Cancel stops it between two exchanges and the tab says
// so. When it ends, the tab shows the report as it is (learning_charts.h):
// the learning curve, the calibration of each theory, the totals and a
// table by theory. The brain scores the answers; the tab only shows them.
//
// While a Think runs (SetThinking) Run is disabled: the brain belongs to
// that Think's thread. Save image... writes the chart shown as PNG or SVG
// (chart_image.h), in a file chosen in the save dialog. Closing the tab's
// window cancels a running replay (CancelRun); destroying the tab waits
// for the replay to end, which is at most one exchange away.
//
// Every control has an accessible name and is reached with Tab; Run,
// Cancel, Save image... and Think every have mnemonics. The controls are
// public so the tests can look and click as a user would. UI thread only.
#ifndef ORVANEL_UI_LEARNING_TAB_H_
#define ORVANEL_UI_LEARNING_TAB_H_

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <QtCharts/QChartView>
#include <optional>

#include "brain.h"
#include "evaluation/evaluation.h"
#include "knowledge_dialogs.h"
#include "learning_runner.h"
#include "message_boxes.h"

namespace orvanel::ui {

class LearningTab : public QWidget {
  Q_OBJECT

 public:
  // `brain`, `boxes` and `dialogs` must outlive the tab.
  LearningTab(Brain& brain, MessageBoxes& boxes, KnowledgeDialogs& dialogs,
              QWidget* parent = nullptr);

  void SetDialogs(KnowledgeDialogs& dialogs) { dialogs_ = &dialogs; }
  // While `thinking`, Run is disabled.
  void SetThinking(bool thinking);

  // Replays the brain's history as Run does; does nothing while a replay
  // or a Think runs.
  void Run();
  // Asks a running replay to stop; it then says it was cancelled.
  void CancelRun();
  bool running() const { return runner_->IsRunning(); }

  // Shows `report` in the charts, the totals and the table, as a finished
  // run does; with none, empties them.
  void ShowReport(const std::optional<EvaluationReport>& report);
  const std::optional<EvaluationReport>& shown() const { return shown_; }

  // Saves the chart shown to a file chosen in the save dialog.
  void SaveImage();

  LearningRunner& runner() { return *runner_; }
  QChart* curveChart() const { return curveView->chart(); }
  QChart* calibrationChart() const { return calibrationView->chart(); }

  QSpinBox* thinkEvery;
  QPushButton* runButton;
  QPushButton* cancelButton;
  QProgressBar* progress;
  QPushButton* saveButton;
  QLabel* status;
  QTabWidget* charts;
  QChartView* curveView;
  QChartView* calibrationView;
  QLabel* totals;
  QTableWidget* theoryTable;

 signals:
  // A replay started or ended.
  void RunningChanged(bool running);

 private:
  QWidget* MakeControlRow();
  QChartView* MakeChartView(const char* name);
  void ReplayFinished();
  void ShowTotals();
  void ShowTheoryTable();
  void SetChart(QChartView* view, QChart* chart);
  void UpdateEnabled();

  Brain& brain_;
  MessageBoxes& boxes_;
  KnowledgeDialogs* dialogs_;
  LearningRunner* runner_;
  std::optional<EvaluationReport> shown_;
  int64_t replayed_ = 0;  // records in the running or last replay
  bool thinking_ = false;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_LEARNING_TAB_H_
