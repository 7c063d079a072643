/*
 * Builds a page where the user replays the brain's history and reads the result as two charts, a
 * line of totals and a table. Run copies the data out of the brain on the calling thread and hands
 * it to the runner; the runner's signals then move the progress bar and, at the end, lead to
 * ReplayFinished. Whatever is on display comes from shown_, which ShowReport sets before it
 * redraws the charts, totals and table. Which controls can be used follows from three things, the
 * runner's state, thinking_ and shown_, and UpdateEnabled has to be called after a change to one
 * of them.
 */
#include "learning_tab.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "chart_image.h"
#include "knowledge_text.h"
#include "learning_charts.h"

namespace orvanel::ui {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The largest "Think every" the spin box offers; more than any history a
// replay could finish in a day.
constexpr int kThinkEveryMost = 1000000;
// The learning curve gets at most about this many points, however long the
// history: a point every 25 exchanges, or more exchanges for a long one.
constexpr int64_t kCurvePoints = 200;
// The per-theory table shows its four rows without scrolling.
constexpr int kTableRows = 4;

// Only a count of exactly 1 takes the singular wording; 0 and 2 both take the plural one.
QString Records(int64_t count) {
  return Text(count == 1 ? text::kRecordOne : text::kRecordMany).arg(count);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption,
                        const char* accessible) {
  auto* button = new QPushButton(Text(caption), parent);
  button->setObjectName(Text(name));
  button->setAccessibleName(Text(accessible));
  // Inside a dialog, an auto-default button would be pressed by Enter typed in another control,
  // such as the spin box.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// The order matters: MakeControlRow creates the spin box, the buttons and the progress bar, so it
// must run before the tab order is set and before ShowReport and UpdateEnabled touch them. The
// runner is a child of the tab, so it is destroyed with it.
LearningTab::LearningTab(Brain& brain, MessageBoxes& boxes,
                         KnowledgeDialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      brain_(brain),
      boxes_(boxes),
      dialogs_(&dialogs),
      runner_(new LearningRunner(this)) {
  setObjectName(QStringLiteral("learningTab"));
  auto* intro = new QLabel(Text(text::kLearningIntro), this);
  intro->setWordWrap(true);
  status = new QLabel(Text(text::kNotRunYet), this);
  status->setObjectName(QStringLiteral("learningStatus"));
  // A label is read by its text; the description says what it is.
  status->setAccessibleDescription(Text(text::kReplayStatusName));
  status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  status->setWordWrap(true);

  charts = new QTabWidget(this);
  charts->setObjectName(QStringLiteral("learningCharts"));
  charts->setAccessibleName(Text(text::kChartsName));
  curveView = MakeChartView(text::kCurveName);
  curveView->setObjectName(QStringLiteral("curveView"));
  calibrationView = MakeChartView(text::kCalibrationName);
  calibrationView->setObjectName(QStringLiteral("calibrationView"));
  charts->addTab(curveView, Text(text::kCurveTab));
  charts->addTab(calibrationView, Text(text::kCalibrationTab));

  totals = new QLabel(this);
  totals->setObjectName(QStringLiteral("learningTotals"));
  totals->setAccessibleDescription(Text(text::kTotalsName));
  totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
  theoryTable = new QTableWidget(this);
  theoryTable->setObjectName(QStringLiteral("theoryTable"));
  theoryTable->setAccessibleName(Text(text::kTheoryTableName));
  theoryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  theoryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  theoryTable->verticalHeader()->hide();
  theoryTable->horizontalHeader()->setStretchLastSection(true);
  // The totals and the table share one widget so that the splitter treats them as a single pane
  // beneath the charts.
  auto* below = new QWidget(this);
  auto* below_column = new QVBoxLayout(below);
  below_column->setContentsMargins(0, 0, 0, 0);
  below_column->addWidget(totals);
  below_column->addWidget(theoryTable);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(charts);
  split->addWidget(below);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  split->setChildrenCollapsible(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(MakeControlRow());
  layout->addWidget(status);
  layout->addWidget(split, 1);

  setTabOrder(thinkEvery, runButton);
  setTabOrder(runButton, cancelButton);
  setTabOrder(cancelButton, saveButton);
  setTabOrder(saveButton, charts);
  setTabOrder(charts, theoryTable);

  connect(runner_, &LearningRunner::Progressed, this,
          [this](qint64 done, qint64 total) {
            // The runner's first tick can come before the replay has reported, with a total of 0;
            // returning here keeps the busy bar and avoids a division by zero below.
            if (total <= 0) return;  // busy until the first report
            // Per mille, so a long history fits an int bar.
            progress->setRange(0, 1000);
            // The product is taken in 64 bits before the division, and only the result, 0 to 1000,
            // is narrowed to int: 250 of 2000 exchanges gives 250 * 1000 / 2000 = 125.
            progress->setValue(static_cast<int>(
                std::clamp<qint64>(done, 0, total) * 1000 / total));
          });
  connect(runner_, &LearningRunner::Finished, this,
          &LearningTab::ReplayFinished);
  ShowReport(std::nullopt);
  UpdateEnabled();
}

// Fills in thinkEvery, runButton, cancelButton, progress and saveButton as well as returning the
// row that holds them.
QWidget* LearningTab::MakeControlRow() {
  auto* row_widget = new QWidget(this);
  auto* row = new QHBoxLayout(row_widget);
  row->setContentsMargins(0, 0, 0, 0);
  thinkEvery = new QSpinBox(row_widget);
  thinkEvery->setObjectName(QStringLiteral("thinkEvery"));
  thinkEvery->setAccessibleName(Text(text::kThinkEveryName));
  thinkEvery->setRange(0, kThinkEveryMost);
  // The starting value is read from a default EvaluationOptions, so the tab and the replay cannot
  // disagree about the default.
  thinkEvery->setValue(static_cast<int>(EvaluationOptions{}.think_every));
  // Qt shows this text in place of the number at the range's minimum, which is 0 here.
  thinkEvery->setSpecialValueText(Text(text::kThinkNever));
  thinkEvery->setSuffix(Text(text::kThinkEverySuffix));
  auto* caption = new QLabel(Text(text::kThinkEveryLabel), row_widget);
  caption->setBuddy(thinkEvery);
  runButton = MakeButton(row_widget, "runReplay", text::kRunReplay,
                         text::kRunReplayName);
  cancelButton = MakeButton(row_widget, "cancelReplay", text::kCancelReplay,
                            text::kCancelReplayName);
  progress = new QProgressBar(row_widget);
  progress->setObjectName(QStringLiteral("replayProgress"));
  progress->setAccessibleName(Text(text::kReplayProgressName));
  progress->setRange(0, 1000);
  progress->setTextVisible(false);
  saveButton = MakeButton(row_widget, "saveImage", text::kSaveImage,
                          text::kSaveImageName);
  row->addWidget(caption);
  row->addWidget(thinkEvery);
  row->addWidget(runButton);
  row->addWidget(cancelButton);
  row->addWidget(progress, 1);
  // While the progress bar is hidden this spacer takes up the free width and keeps the save button
  // at the right edge; while the bar shows, its stretch of 1 wins the space.
  row->addStretch(0);
  row->addWidget(saveButton);

  connect(runButton, &QPushButton::clicked, this,
          [this] { RunHandler(boxes_, this, [this] { Run(); }); });
  connect(cancelButton, &QPushButton::clicked, this, &LearningTab::CancelRun);
  connect(saveButton, &QPushButton::clicked, this,
          [this] { RunHandler(boxes_, this, [this] { SaveImage(); }); });
  return row_widget;
}

QChartView* LearningTab::MakeChartView(const char* name) {
  auto* view = new QChartView(this);
  view->setAccessibleName(Text(name));
  view->setRenderHint(QPainter::Antialiasing);
  view->setFocusPolicy(Qt::NoFocus);  // nothing to do there by key
  return view;
}

void LearningTab::SetThinking(bool thinking) {
  thinking_ = thinking;
  UpdateEnabled();
}

// The guard repeats what the disabled button already prevents, because Run is public and can be
// called directly. The early returns for an empty history and a failed copy come before
// ShowReport, so an earlier report stays on display in those cases.
void LearningTab::Run() {
  if (thinking_ || running()) return;
  const int64_t count = brain_.HistoryCount();
  if (count == 0) {
    status->setText(Text(text::kNothingToReplay));
    return;
  }
  EvaluationSource source;
  try {
    source = SourceFromBrain(brain_);
  } catch (const std::exception& error) {
    status->setText(WithFullStop(
        Text(text::kReplayFailed).arg(QString::fromUtf8(error.what()))));
    return;
  }
  EvaluationOptions options;
  options.think_every = thinkEvery->value();
  // With a curve_every of 25, 10000 records give max(25, 10000 / 200) = 50, so about 200 points;
  // 3000 records give max(25, 15) = 25, so about 120.
  options.curve_every = std::max<int64_t>(
      options.curve_every,
      static_cast<int64_t>(source.records.size()) / kCurvePoints);
  // Must be read before source is moved into Start; ReplayFinished needs the count again for its
  // message.
  replayed_ = static_cast<int64_t>(source.records.size());
  ShowReport(std::nullopt);
  progress->setRange(0, 0);  // busy until the first report
  status->setText(Text(text::kReplaying).arg(Records(replayed_)));
  runner_->Start(std::move(source), options);
  // Has to follow Start, since running() turns true only once the worker thread exists. It also
  // makes Cancel visible, which the focus change on the next line relies on.
  UpdateEnabled();
  cancelButton->setFocus();
  emit RunningChanged(true);
}

void LearningTab::CancelRun() { runner_->Cancel(); }

// The runner has joined its thread before it emits Finished, so running() is already false here
// and UpdateEnabled gives the controls back. A cancelled or failed run leaves the charts empty,
// because Run cleared them at the start.
void LearningTab::ReplayFinished() {
  switch (runner_->outcome()) {
    case LearningRunner::Outcome::kDone:
      ShowReport(runner_->report());
      status->setText(
          Text(text::kReplayDone)
              .arg(Records(replayed_))
              .arg(static_cast<double>(runner_->elapsed_ms()) / 1000.0, 0, 'f',
                   1));
      break;
    case LearningRunner::Outcome::kCancelled:
      status->setText(Text(text::kReplayCancelled));
      break;
    case LearningRunner::Outcome::kFailed:
    // The runner sets one of the other outcomes before it emits Finished, so kNone is listed only
    // to complete the switch.
    case LearningRunner::Outcome::kNone:
      status->setText(
          WithFullStop(Text(text::kReplayFailed).arg(runner_->error())));
      break;
  }
  UpdateEnabled();
  // Cancel, which Run gave the focus, has just been hidden, so the focus goes back to Run, but not
  // while the tab itself is out of sight.
  if (isVisible()) runButton->setFocus();
  emit RunningChanged(false);
}

void LearningTab::ShowReport(const std::optional<EvaluationReport>& report) {
  // Keeps a copy, because the runner resets its own report when a later run finishes.
  shown_ = report;
  SetChart(curveView, report ? MakeCurveChart(*report) : MakeEmptyCurveChart());
  SetChart(calibrationView, report ? MakeCalibrationChart(*report)
                                   : MakeEmptyCalibrationChart());
  ShowTotals();
  ShowTheoryTable();
  UpdateEnabled();
}

// Takes over chart and hands it to the view. The old chart is deleted only after the view has let
// go of it, so pointers from an earlier curveChart() or calibrationChart() call dangle afterwards.
void LearningTab::SetChart(QChartView* view, QChart* chart) {
  QChart* old = view->chart();
  view->setChart(chart);  // the view does not free the chart it had
  delete old;
}

void LearningTab::ShowTotals() {
  if (!shown_) {
    totals->clear();
    return;
  }
  const EvaluationReport& report = *shown_;
  // With nothing scored there is no hit rate to give, so the text names only the number of
  // exchanges.
  if (report.scored == 0) {
    totals->setText(Text(text::kTotalsNoneScored).arg(report.exchanges));
    return;
  }
  totals->setText(Text(text::kTotals)
                      .arg(report.exchanges)
                      .arg(report.scored)
                      .arg(report.hits)
                      .arg(PercentText(HitRate(report.hits, report.scored))));
}

void LearningTab::ShowTheoryTable() {
  // clear() removes the items and the header labels but keeps the row and column counts, so both
  // are set again below; without a report the row count becomes 0.
  theoryTable->clear();
  QStringList headers;
  for (const char* column : text::kTheoryColumns) headers << Text(column);
  theoryTable->setColumnCount(static_cast<int>(headers.size()));
  theoryTable->setHorizontalHeaderLabels(headers);
  const std::vector<TheoryTally> none;
  const std::vector<TheoryTally>& rows = shown_ ? shown_->by_theory : none;
  theoryTable->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const TheoryTally& theory = rows[static_cast<size_t>(row)];
    // The cells must stay in the order of text::kTheoryColumns, and the name must stay at index 1,
    // the one column the loop below does not align right.
    const QStringList cells = {
        QString::number(theory.id),
        QString::fromStdString(theory.name),
        QString::number(theory.answers),
        QString::number(theory.scored),
        QString::number(theory.hits),
        PercentText(HitRate(theory.hits, theory.scored))};
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      if (column != 1)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      theoryTable->setItem(row, column, item);
    }
  }
  theoryTable->resizeColumnsToContents();
  // With a 24 pixel header, 30 pixel rows and a 1 pixel frame this comes to 24 + 4 * 30 + 2 = 146.
  const int height =
      theoryTable->horizontalHeader()->sizeHint().height() +
      kTableRows * theoryTable->verticalHeader()->defaultSectionSize() +
      2 * theoryTable->frameWidth();
  theoryTable->setMinimumHeight(height);
}

void LearningTab::SaveImage() {
  if (!shown_) return;
  // The tab in front decides both which chart is written and which file name is suggested.
  const bool curve = charts->currentWidget() == curveView;
  QChartView* view = curve ? curveView : calibrationView;
  const QString suggested = QDir::current().filePath(
      Text(curve ? text::kCurveImageName : text::kCalibrationImageName));
  const QString path = dialogs_->ChooseImageFile(this, suggested);
  // An empty path means that no file was chosen, so nothing is written and the status stays as it
  // was.
  if (path.isEmpty()) return;
  const ImageSaving saving = SaveWidgetImage(*view, path);
  if (!saving.error.isEmpty()) {
    boxes_.ShowError(
        this, WithFullStop(
                  Text(text::kImageNotSaved).arg(saving.path, saving.error)));
    return;
  }
  status->setText(Text(text::kImageSaved).arg(saving.path));
}

// Works everything out afresh from the current state, so it can be called at any time and
// repeatedly. A Think blocks only Run: the interval can still be set and a shown chart saved.
void LearningTab::UpdateEnabled() {
  const bool runs = running();
  runButton->setEnabled(!runs && !thinking_);
  thinkEvery->setEnabled(!runs);
  cancelButton->setVisible(runs);
  progress->setVisible(runs);
  saveButton->setEnabled(!runs && shown_.has_value());
}

}  // namespace orvanel::ui
