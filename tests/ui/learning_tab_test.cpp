// The knowledge window's Learning tab: what it draws for a given report
// (the curve's two lines, each theory's calibration with its counts, the
// totals and the table), a replay of a small history on the worker that
// leaves the three files byte for byte as they were, Cancel, a failure,
// closing the window while a replay runs, Save image... as PNG and SVG and
// its errors, and the tab's names and keys. The tests that run a replay
// hold for any report the brain returns: they look at how the run ended,
// not at its numbers. Each test in a fresh working directory.

#include "learning_tab.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

#include "knowledge_menu.h"
#include "knowledge_window.h"
#include "learning_charts.h"
#include "main_window.h"
#include "support/file_text.h"
#include "ui_test_support.h"

namespace orvanel::testing {
namespace {

using ui::LearningRunner;
using ui::LearningTab;
using ui::MainWindow;

constexpr int kWaitMs = 30000;

class ScriptedDialogs : public ui::KnowledgeDialogs {
 public:
  bool Confirm(QWidget*, const QString&) override { return false; }
  QString ChooseImportFile(QWidget*, const QString&) override { return {}; }
  QString ChooseExportFile(QWidget*, const QString&) override { return {}; }
  QString ChooseImageFile(QWidget*, const QString& suggested) override {
    image_suggestions << suggested;
    return image_file;
  }
  QString image_file;
  QStringList image_suggestions;
};

// A history Think makes a rule of, and a few more exchanges, rated and not.
const std::vector<Exchange> kLessons = {
    {"i like tea", "ok", "i like tea too", kGood},
    {"i like coffee", "ok", "i like coffee too", kGood},
    {"hello", "hi there", "", kGood},
    {"i like milk", "ok", "i like milk too", kFair},
    {"what is your name", "orvanel", "", kPoor},
    {"hello", "hi there", "", kFair},
    {"i like cake", "yes", "i like cake too", kNeutral},
};

// A report of three curve points (one without a scored exchange in each
// line), four theories of which two have scored bands, given out of order.
EvaluationReport SmallReport() {
  EvaluationReport report;
  report.think_every = 25;
  report.exchanges = 75;
  report.scored = 60;
  report.hits = 30;
  report.by_theory = {{100, "random", 20, 15, 1},
                      {200, "fuzzy matcher", 30, 25, 14},
                      {300, "fuzzy matcher 2", 0, 0, 0},
                      {4000, "rules", 25, 20, 15}};
  report.by_surety = {{4000, 401, INT32_MAX, 8, 6},
                      {4000, 121, 200, 12, 9},
                      {100, 1, 60, 15, 1},
                      {300, 61, 120, 0, 0}};
  report.curve = {{25, 0.2, 0.1}, {50, std::nullopt, 0.25}, {75, 0.6, {}}};
  return report;
}

QList<QPointF> Points(QAbstractSeries* series) {
  return static_cast<QXYSeries*>(series)->points();
}

QStringList Names(QChart* chart) {
  QStringList names;
  for (QAbstractSeries* series : chart->series()) names << series->name();
  return names;
}

QList<QStringList> TableRows(const QTableWidget* table) {
  QList<QStringList> rows;
  for (int row = 0; row < table->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column) {
      cells << table->item(row, column)->text();
    }
    rows << cells;
  }
  return rows;
}

// The bytes of every file of the working directory, by name.
std::map<std::string, std::string> DirectoryBytes() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    files[name] = entry.is_regular_file() ? ReadFileText(name) : "(folder)";
  }
  return files;
}

// A replay that reports some progress and then waits for its stop, as a
// long replay would; counts its runs and the stops it saw.
struct WaitingReplay {
  std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>();
  std::shared_ptr<std::atomic<int>> stops =
      std::make_shared<std::atomic<int>>();

  LearningRunner::ReplayFunction Function() const {
    return
        [runs = runs, stops = stops](
            const EvaluationSource& source, const EvaluationOptions&,
            const EvaluationHooks& hooks) -> std::optional<EvaluationReport> {
          ++*runs;
          hooks.progress(3, 10);
          const auto give_up =
              std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (!hooks.stop()) {
            if (std::chrono::steady_clock::now() > give_up) {
              EvaluationReport report;
              report.exchanges = static_cast<int64_t>(source.records.size());
              return report;  // the test failed to stop it
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          ++*stops;
          return std::nullopt;
        };
  }
};

}  // namespace

class LearningTabTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void curveDrawsBothLinesOfTheReport();
  void curveOfAReplayWithoutThinkIsOneLine();
  void calibrationDrawsAScoredLinePerTheoryWithItsCounts();
  void totalsAndTableShowTheReport();
  void aReportWithNothingScoredSaysSo();

  void runReplaysOnAWorkerAndLeavesTheFilesAsTheyWere();
  void runOnAnEmptyHistorySaysThereIsNothingToReplay();
  void cancelStopsTheReplayAndSaysSo();
  void cancelStopsTheBrainsReplay();
  void aFailedReplaySaysWhy();
  void runWaitsWhileThinkRuns();
  void closingTheWindowWhileItRunsCancelsAndFreesSafely();

  void saveImageWritesTheChartShown_data();
  void saveImageWritesTheChartShown();
  void saveImageErrorsAreShownPlainly_data();
  void saveImageErrorsAreShownPlainly();

  void everyControlIsNamedAndReachedByKeyboard();

 private:
  LearningTab& Open(const std::vector<Exchange>& history = kLessons);
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  bool WaitForEnd(LearningTab& tab) {
    return QTest::qWaitFor([&tab] { return !tab.running(); }, kWaitMs);
  }

  std::unique_ptr<InTempDir> dir_;
  std::unique_ptr<RecordingMessageBoxes> boxes_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<MainWindow> form_;
};

void LearningTabTest::init() {
  dir_ = std::make_unique<InTempDir>();
  boxes_ = std::make_unique<RecordingMessageBoxes>();
  dialogs_ = std::make_unique<ScriptedDialogs>();
}

void LearningTabTest::cleanup() {
  form_.reset();
  dialogs_.reset();
  boxes_.reset();
  dir_.reset();
}

LearningTab& LearningTabTest::Open(const std::vector<Exchange>& history) {
  if (!history.empty()) WriteFixture(history);
  form_ = std::make_unique<MainWindow>(*boxes_);
  form_->knowledge()->SetDialogs(*dialogs_);
  form_->show();
  form_->knowledge()->learningAction->trigger();
  ui::KnowledgeWindow* window = form_->knowledge()->window();
  if (!QTest::qWaitForWindowExposed(window)) {
    qWarning("the knowledge window was not shown");
  }
  return *window->learning;
}

// ---- What the tab shows for a report ----

void LearningTabTest::curveDrawsBothLinesOfTheReport() {
  LearningTab& tab = Open({});
  tab.ShowReport(SmallReport());
  QChart* chart = tab.curveChart();
  QCOMPARE(Names(chart),
           QStringList({"with Think (every 25)", "without Think"}));
  // Rates in percent; a point without a scored exchange is left out.
  QCOMPARE(Points(chart->series()[0]), QList<QPointF>({{25, 20}, {75, 60}}));
  QCOMPARE(Points(chart->series()[1]), QList<QPointF>({{25, 10}, {50, 25}}));
  const auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
  const auto* x =
      qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
  QVERIFY(x && y);
  QCOMPARE(y->min(), 0.0);
  QCOMPARE(y->max(), 100.0);
  // Whole steps of exchanges, from 0 to the first step past the last point.
  QCOMPARE(x->min(), 0.0);
  QCOMPARE(x->max(), 80.0);
  QCOMPARE(x->tickType(), QValueAxis::TicksDynamic);
  QCOMPARE(x->tickInterval(), 20.0);
  QCOMPARE(x->titleText(), QStringLiteral("Exchanges taught"));
  QCOMPARE(chart->series()[0]->attachedAxes().size(), 2);
}

void LearningTabTest::curveOfAReplayWithoutThinkIsOneLine() {
  LearningTab& tab = Open({});
  EvaluationReport report = SmallReport();
  report.think_every = 0;
  for (CurvePoint& point : report.curve) point.hit_rate_without_think = {};
  tab.ShowReport(report);
  QCOMPARE(Names(tab.curveChart()), QStringList({"without Think"}));
  QCOMPARE(Points(tab.curveChart()->series()[0]),
           QList<QPointF>({{25, 20}, {75, 60}}));
}

void LearningTabTest::calibrationDrawsAScoredLinePerTheoryWithItsCounts() {
  LearningTab& tab = Open({});
  tab.ShowReport(SmallReport());
  QChart* chart = tab.calibrationChart();
  // Registry order; a theory without a scored band draws no line.
  QCOMPARE(Names(chart), QStringList({"random (100)", "rules (4000)"}));
  // Each band in its place along the axis, lowest first.
  QCOMPARE(Points(chart->series()[0]), QList<QPointF>({{1, 6.7}}));
  QCOMPARE(Points(chart->series()[1]), QList<QPointF>({{3, 75}, {5, 75}}));
  QCOMPARE(chart->series()[1]->property(ui::kTipsProperty).toStringList(),
           QStringList({"rules (4000), surety 121 to 200: 9 of 12 right "
                        "(75.0 %)",
                        "rules (4000), surety 401 and up: 6 of 8 right "
                        "(75.0 %)"}));
  // The axis names every band, the open ones at either end in words, not
  // as the far ends of a number's range.
  auto* x = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  QVERIFY(x);
  QCOMPARE(x->categoriesLabels(),
           QStringList({"up to 0", "1 to 60", "61 to 120", "121 to 200",
                        "201 to 400", "401 and up"}));
  // The pointer over a point shows that point's counts.
  auto* rules = static_cast<QXYSeries*>(chart->series()[1]);
  emit rules->hovered(QPointF(4.9, 74), true);
  QTRY_COMPARE(QToolTip::text(),
               QStringLiteral("rules (4000), surety 401 and up: 6 of 8 right "
                              "(75.0 %)"));
}

void LearningTabTest::totalsAndTableShowTheReport() {
  LearningTab& tab = Open({});
  QVERIFY(tab.totals->text().isEmpty());
  QCOMPARE(tab.theoryTable->rowCount(), 0);
  tab.ShowReport(SmallReport());
  QCOMPARE(tab.totals->text(),
           QStringLiteral("75 exchanges, 60 scored, 30 hits: a hit rate of "
                          "50.0 %."));
  const QList<QStringList> expected = {
      {"100", "random", "20", "15", "1", "6.7 %"},
      {"200", "fuzzy matcher", "30", "25", "14", "56.0 %"},
      {"300", "fuzzy matcher 2", "0", "0", "0", "\u2013"},
      {"4000", "rules", "25", "20", "15", "75.0 %"},
  };
  QCOMPARE(TableRows(tab.theoryTable), expected);
  QVERIFY(tab.saveButton->isEnabled());
  // An empty tab again.
  tab.ShowReport(std::nullopt);
  QCOMPARE(tab.theoryTable->rowCount(), 0);
  QVERIFY(tab.curveChart()->series().isEmpty());
  QVERIFY(!tab.saveButton->isEnabled());
}

void LearningTabTest::aReportWithNothingScoredSaysSo() {
  LearningTab& tab = Open({});
  EvaluationReport report;
  report.think_every = 25;
  report.exchanges = 4;
  report.curve = {{4, std::nullopt, std::nullopt}};
  tab.ShowReport(report);
  QVERIFY2(
      tab.totals->text().startsWith(QStringLiteral("4 exchanges, none scored")),
      qPrintable(tab.totals->text()));
  for (QAbstractSeries* series : tab.curveChart()->series()) {
    QVERIFY(Points(series).isEmpty());
  }
  QVERIFY(tab.calibrationChart()->series().isEmpty());
}

// ---- Running the replay ----

void LearningTabTest::runReplaysOnAWorkerAndLeavesTheFilesAsTheyWere() {
  LearningTab& tab = Open();
  // A rules file too, so that all three files are there to stay unchanged.
  QTest::mouseClick(form_->btnThink, Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([this] { return !form_->IsThinking(); }, kWaitMs));
  form_->brain()->SaveDictionary();
  const std::map<std::string, std::string> before = DirectoryBytes();
  for (const char* name : {"orvanel.dic", "orvanel.hst", "orvanel.ars"}) {
    QVERIFY2(before.count(name), name);
  }
  QCOMPARE(tab.thinkEvery->value(), 25);
  tab.thinkEvery->setValue(3);
  QVERIFY(tab.runButton->isEnabled());
  Click(tab.runButton);
  QVERIFY(tab.running());
  QVERIFY(!tab.runButton->isEnabled());
  QVERIFY(tab.cancelButton->isVisible());
  QVERIFY(tab.progress->isVisible());
  QVERIFY(WaitForEnd(tab));
  QVERIFY2(
      tab.status->text().startsWith(QStringLiteral("Replayed 7 records in ")),
      qPrintable(tab.status->text()));
  QVERIFY(tab.shown());
  QCOMPARE(tab.shown()->exchanges, 7);
  QCOMPARE(tab.shown()->think_every, 3);
  QCOMPARE(Names(tab.curveChart()),
           QStringList({"with Think (every 3)", "without Think"}));
  QCOMPARE(tab.theoryTable->rowCount(),
           static_cast<int>(tab.shown()->by_theory.size()));
  QVERIFY(tab.runButton->isEnabled());
  QVERIFY(!tab.cancelButton->isVisible());
  QVERIFY(boxes_->errors.isEmpty());
  // Nothing in the data directory changed, nothing was left in it, and
  // the brain goes on as before.
  QVERIFY(DirectoryBytes() == before);
  QCOMPARE(form_->brain()->HistoryCount(), 7);
}

void LearningTabTest::runOnAnEmptyHistorySaysThereIsNothingToReplay() {
  LearningTab& tab = Open({});
  Click(tab.runButton);
  QVERIFY(!tab.running());
  QCOMPARE(tab.status->text(),
           QStringLiteral("Nothing to replay: the history is empty."));
}

void LearningTabTest::cancelStopsTheReplayAndSaysSo() {
  LearningTab& tab = Open();
  tab.ShowReport(SmallReport());
  WaitingReplay replay;
  tab.runner().SetReplay(replay.Function());
  QSignalSpy running(&tab, &LearningTab::RunningChanged);
  Click(tab.runButton);
  QVERIFY(tab.running());
  QCOMPARE(running.size(), 1);
  // The window answers while the replay works.
  QTRY_COMPARE(tab.progress->value(), 300);
  QVERIFY(!tab.thinkEvery->isEnabled());
  QVERIFY(!tab.saveButton->isEnabled());
  QVERIFY(tab.cancelButton->hasFocus());
  Click(tab.cancelButton);
  QVERIFY(WaitForEnd(tab));
  QCOMPARE(replay.stops->load(), 1);
  QCOMPARE(running.size(), 2);
  QCOMPARE(running.last().at(0).toBool(), false);
  QVERIFY2(tab.status->text().startsWith(QStringLiteral("Cancelled")),
           qPrintable(tab.status->text()));
  QVERIFY(!tab.shown());  // no half-measured report
  QVERIFY(tab.runButton->isEnabled());
  QVERIFY(!tab.cancelButton->isVisible());
  QVERIFY(!tab.progress->isVisible());
}

void LearningTabTest::cancelStopsTheBrainsReplay() {
  // Long enough that the replay is still at work when Cancel comes.
  WriteFixture(kLessons, {"one more exchange", "fine", "a better one", kGood},
               3000);
  LearningTab& tab = Open({});
  Click(tab.runButton);
  QVERIFY(tab.running());
  Click(tab.cancelButton);
  QVERIFY(WaitForEnd(tab));
  QCOMPARE(tab.runner().outcome(), LearningRunner::Outcome::kCancelled);
  QVERIFY(tab.status->text().startsWith(QStringLiteral("Cancelled")));
}

void LearningTabTest::aFailedReplaySaysWhy() {
  LearningTab& tab = Open();
  tab.runner().SetReplay(
      [](const EvaluationSource&, const EvaluationOptions&,
         const EvaluationHooks&) -> std::optional<EvaluationReport> {
        throw std::runtime_error("no room for the scratch brain");
      });
  Click(tab.runButton);
  QVERIFY(WaitForEnd(tab));
  QCOMPARE(tab.status->text(),
           QStringLiteral("The replay failed: no room for the scratch brain."));
  QVERIFY(tab.runButton->isEnabled());
}

void LearningTabTest::runWaitsWhileThinkRuns() {
  LearningTab& tab = Open();
  WaitingReplay replay;
  tab.runner().SetReplay(replay.Function());
  form_->knowledge()->ThinkingChanged(true);
  QVERIFY(!tab.runButton->isEnabled());
  tab.Run();
  QVERIFY(!tab.running());
  QCOMPARE(replay.runs->load(), 0);
  form_->knowledge()->ThinkingChanged(false);
  QVERIFY(tab.runButton->isEnabled());
}

void LearningTabTest::closingTheWindowWhileItRunsCancelsAndFreesSafely() {
  LearningTab& tab = Open();
  WaitingReplay replay;
  tab.runner().SetReplay(replay.Function());
  Click(tab.runButton);
  QVERIFY(tab.running());
  form_->knowledge()->window()->close();
  QVERIFY(WaitForEnd(tab));
  QCOMPARE(replay.stops->load(), 1);
  QVERIFY(tab.status->text().startsWith(QStringLiteral("Cancelled")));

  // Opened again and run again; the program closes with the replay at
  // work: the windows go, the replay is stopped and waited for first.
  form_->knowledge()->learningAction->trigger();
  tab.Run();
  QVERIFY(tab.running());
  form_.reset();
  QCOMPARE(replay.runs->load(), 2);
  QCOMPARE(replay.stops->load(), 2);
}

// ---- Save image... ----

void LearningTabTest::saveImageWritesTheChartShown_data() {
  QTest::addColumn<int>("chart");
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("written");
  QTest::addColumn<QString>("suggested");
  QTest::newRow("curve as PNG") << 0 << "curve.png"
                                << "curve.png"
                                << "orvanel-learning.png";
  QTest::newRow("curve as SVG") << 0 << "curve.SVG"
                                << "curve.SVG"
                                << "orvanel-learning.png";
  QTest::newRow("no suffix is PNG") << 0 << "curve"
                                    << "curve.png"
                                    << "orvanel-learning.png";
  QTest::newRow("calibration as SVG") << 1 << "calibration.svg"
                                      << "calibration.svg"
                                      << "orvanel-calibration.png";
}

void LearningTabTest::saveImageWritesTheChartShown() {
  QFETCH(int, chart);
  QFETCH(QString, chosen);
  QFETCH(QString, written);
  QFETCH(QString, suggested);
  LearningTab& tab = Open({});
  QVERIFY(!tab.saveButton->isEnabled());  // nothing to save yet
  tab.ShowReport(SmallReport());
  tab.charts->setCurrentIndex(chart);
  QChartView* view = chart == 0 ? tab.curveView : tab.calibrationView;
  dialogs_->image_file = chosen;
  Click(tab.saveButton);
  QVERIFY2(boxes_->errors.isEmpty(), qPrintable(boxes_->errors.join(u'\n')));
  QCOMPARE(dialogs_->image_suggestions.size(), 1);
  QCOMPARE(QFileInfo(dialogs_->image_suggestions[0]).fileName(), suggested);
  QVERIFY2(QFileInfo::exists(written), qPrintable(written));
  QCOMPARE(tab.status->text(),
           QStringLiteral("Saved the chart to %1.").arg(written));
  if (written.endsWith(u".png")) {
    const QImage image(written, "PNG");
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), view->size() * view->devicePixelRatio());
  } else {
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    QVERIFY(svg.startsWith("<?xml"));
    QVERIFY(svg.contains("<svg"));
    // The chart's words are there as text.
    QVERIFY(svg.contains(chart == 0 ? "Learning curve" : "Calibration: hit"));
  }
}

void LearningTabTest::saveImageErrorsAreShownPlainly_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("error");
  QTest::newRow("another kind of image")
      << "curve.jpg"
      << "The image was not saved to curve.jpg: its name must end in .png "
         "or .svg.";
  QTest::newRow("a folder that is not there")
      << "no/such/folder/curve.png"
      << "The image was not saved to no/such/folder/curve.png: ";
}

void LearningTabTest::saveImageErrorsAreShownPlainly() {
  QFETCH(QString, chosen);
  QFETCH(QString, error);
  LearningTab& tab = Open({});
  tab.ShowReport(SmallReport());
  const QString status = tab.status->text();
  dialogs_->image_file = chosen;
  Click(tab.saveButton);
  QCOMPARE(boxes_->errors.size(), 1);
  QVERIFY2(boxes_->errors[0].startsWith(error), qPrintable(boxes_->errors[0]));
  QVERIFY(boxes_->errors[0].size() > error.size() || error.endsWith(u'.'));
  QVERIFY(!QFileInfo::exists(chosen));
  QCOMPARE(tab.status->text(), status);
  // A cancelled dialog does nothing.
  dialogs_->image_file.clear();
  Click(tab.saveButton);
  QCOMPARE(boxes_->errors.size(), 1);
}

// ---- Names and keys ----

void LearningTabTest::everyControlIsNamedAndReachedByKeyboard() {
  LearningTab& tab = Open();
  tab.ShowReport(SmallReport());
  QWidget* window = tab.window();
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window));
  QList<QWidget*> focusable;
  for (QWidget* w : tab.findChildren<QWidget*>()) {
    if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
        w->isVisibleTo(&tab) && w->isEnabled()) {
      focusable << w;
    }
  }
  QVERIFY(focusable.size() >= 4);
  for (QWidget* w : focusable) {
    // A tab bar is named by its tabs; the rest by their own names.
    if (qobject_cast<QTabBar*>(w)) continue;
    QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
  }
  for (QWidget* w : {static_cast<QWidget*>(tab.curveView),
                     static_cast<QWidget*>(tab.calibrationView),
                     static_cast<QWidget*>(tab.progress)}) {
    QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
  }
  // The labels are read by their text, and say what they are.
  for (QLabel* label : {tab.status, tab.totals}) {
    QVERIFY(label->accessibleName().isEmpty());
    QVERIFY(!label->accessibleDescription().isEmpty());
  }
  // Tab from the spin box reaches every control of the tab in turn.
  tab.thinkEvery->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), tab.thinkEvery);
  QList<QWidget*> reached{tab.thinkEvery};
  for (int i = 0; i < 20; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (!tab.isAncestorOf(now) || reached.contains(now)) break;
    reached << now;
  }
  for (QWidget* w : focusable) {
    QVERIFY2(reached.contains(w), qPrintable(w->objectName()));
  }
  // Space on the focused button runs, and Space on Cancel (which takes the
  // focus) stops.
  WaitingReplay replay;
  tab.runner().SetReplay(replay.Function());
  tab.runButton->setFocus();
  QTest::keyClick(tab.runButton, Qt::Key_Space);
  QVERIFY(tab.running());
  QCOMPARE(QApplication::focusWidget(), tab.cancelButton);
  QTest::keyClick(tab.cancelButton, Qt::Key_Space);
  QVERIFY(WaitForEnd(tab));
  QCOMPARE(replay.stops->load(), 1);
}

}  // namespace orvanel::testing

QTEST_MAIN(orvanel::testing::LearningTabTest)
#include "learning_tab_test.moc"
