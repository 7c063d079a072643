#include "learning_charts.h"

#include <QCursor>
#include <QToolTip>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "knowledge_text.h"

namespace orvanel::ui {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QChart* MakeChart(const char* title) {
  auto* chart = new QChart;
  chart->setTitle(Text(title));
  // Drawn at once, so a picture saved right after a run shows every line.
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

// A step of 1, 2 or 5 times a power of ten, at least 1, that cuts `span`
// into about five: the x values (exchanges, sureties) are whole numbers,
// and so are the labels.
double TickStep(double span) {
  const double raw = std::max(1.0, span / 5);
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * magnitude >= raw) return m * magnitude;
  }
  return 10 * magnitude;
}

// Adds the hit rate's axis, 0 to 100 %, on the left.
QValueAxis* AddRateAxis(QChart* chart,
                        const char* title = text::kCalibrationYAxis) {
  auto* y = new QValueAxis(chart);
  y->setTitleText(Text(title));
  y->setLabelFormat(QStringLiteral("%d"));
  y->setRange(0, 100);
  y->setTickCount(6);
  chart->addAxis(y, Qt::AlignLeft);
  return y;
}

// Adds the two axes, x from `x_min` (at most 0) to `x_max` in whole steps
// and y from 0 to 100 %, and puts every series of `chart` on them.
void AddAxes(QChart* chart, const char* x_title, double x_min, double x_max,
             const char* y_title) {
  auto* x = new QValueAxis(chart);
  x->setTitleText(Text(x_title));
  x->setLabelFormat(QStringLiteral("%d"));
  x_min = std::min(0.0, x_min);
  const double step = TickStep(x_max - x_min);
  x->setRange(std::floor(x_min / step) * step,
              std::max(1.0, std::ceil(x_max / step)) * step);
  x->setTickType(QValueAxis::TicksDynamic);
  x->setTickAnchor(0);
  x->setTickInterval(step);
  chart->addAxis(x, Qt::AlignBottom);
  QValueAxis* y = AddRateAxis(chart, y_title);
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

// The surety bands stand side by side, one category each, in the order of
// kSuretyBands: the open bands at either end have no middle to place them
// by.
int BandPosition(int32_t low) {
  int position = 0;
  for (const SuretyRange& range : kSuretyBands) {
    if (low >= range.low && low <= range.high) return position;
    ++position;
  }
  return position - 1;
}

QString BandName(int32_t low, int32_t high) {
  if (low == std::numeric_limits<int32_t>::min()) {
    return Text(text::kBandUpTo).arg(high);
  }
  if (high == std::numeric_limits<int32_t>::max()) {
    return Text(text::kBandFrom).arg(low);
  }
  return Text(text::kBandRange).arg(low).arg(high);
}

// The calibration's axes: the bands along x, the hit rate up y.
void AddBandAxes(QChart* chart) {
  auto* x = new QCategoryAxis(chart);
  x->setTitleText(Text(text::kCalibrationXAxis));
  x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
  x->setStartValue(-0.5);
  int position = 0;
  for (const SuretyRange& range : kSuretyBands) {
    x->append(BandName(range.low, range.high), position + 0.5);
    ++position;
  }
  x->setRange(-0.5, position - 0.5);
  chart->addAxis(x, Qt::AlignBottom);
  QValueAxis* y = AddRateAxis(chart);
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

QLineSeries* MakeLine(const QString& name) {
  auto* line = new QLineSeries;
  line->setName(name);
  line->setPointsVisible(true);
  return line;
}

// Shows the tooltip of the point of `series` nearest to `point` while the
// pointer is over it.
void ShowTips(QLineSeries* series) {
  QObject::connect(
      series, &QXYSeries::hovered, series,
      [series](const QPointF& point, bool over) {
        if (!over) {
          QToolTip::hideText();
          return;
        }
        const QStringList tips = series->property(kTipsProperty).toStringList();
        const QList<QPointF> points = series->points();
        qsizetype nearest = -1;
        double best = 0;
        for (qsizetype i = 0; i < points.size() && i < tips.size(); ++i) {
          const double distance = std::abs(points[i].x() - point.x());
          if (nearest < 0 || distance < best) {
            nearest = i;
            best = distance;
          }
        }
        if (nearest >= 0) QToolTip::showText(QCursor::pos(), tips[nearest]);
      });
}

}  // namespace

double Percent(double rate) { return std::round(rate * 1000.0) / 10.0; }

QString PercentText(std::optional<double> rate) {
  if (!rate) return Text(text::kNoRate);
  return Text(text::kPercent).arg(Percent(*rate), 0, 'f', 1);
}

QChart* MakeEmptyCurveChart() {
  QChart* chart = MakeChart(text::kCurveTitle);
  AddAxes(chart, text::kCurveXAxis, 0, 100, text::kCurveYAxis);
  return chart;
}

QChart* MakeEmptyCalibrationChart() {
  QChart* chart = MakeChart(text::kCalibrationTitle);
  AddBandAxes(chart);
  return chart;
}

QChart* MakeCurveChart(const EvaluationReport& report) {
  QChart* chart = MakeChart(text::kCurveTitle);
  const bool thought = report.think_every > 0;
  QLineSeries* with_think =
      thought ? MakeLine(Text(text::kWithThink).arg(report.think_every))
              : nullptr;
  QLineSeries* without_think = MakeLine(Text(text::kWithoutThink));
  double x_max = 0;
  for (const CurvePoint& point : report.curve) {
    const auto x = static_cast<double>(point.taught);
    x_max = std::max(x_max, x);
    // A replay that never thought has its one run in hit_rate.
    const std::optional<double> plain =
        thought ? point.hit_rate_without_think : point.hit_rate;
    if (thought && point.hit_rate) {
      with_think->append(x, Percent(*point.hit_rate));
    }
    if (plain) without_think->append(x, Percent(*plain));
  }
  if (with_think) chart->addSeries(with_think);
  chart->addSeries(without_think);
  AddAxes(chart, text::kCurveXAxis, 0, x_max, text::kCurveYAxis);
  return chart;
}

QChart* MakeCalibrationChart(const EvaluationReport& report) {
  QChart* chart = MakeChart(text::kCalibrationTitle);
  for (const TheoryTally& theory : report.by_theory) {
    std::vector<SuretyBand> bands;
    for (const SuretyBand& band : report.by_surety) {
      if (band.theory_id == theory.id && band.scored > 0) bands.push_back(band);
    }
    if (bands.empty()) continue;
    std::sort(
        bands.begin(), bands.end(),
        [](const SuretyBand& a, const SuretyBand& b) { return a.low < b.low; });
    const QString name = Text(text::kTheorySeries)
                             .arg(QString::fromStdString(theory.name))
                             .arg(theory.id);
    QLineSeries* line = MakeLine(name);
    QStringList tips;
    for (const SuretyBand& band : bands) {
      const std::optional<double> rate = HitRate(band.hits, band.scored);
      line->append(BandPosition(band.low), Percent(*rate));
      tips << Text(text::kBandTip)
                  .arg(name)
                  .arg(BandName(band.low, band.high))
                  .arg(band.hits)
                  .arg(band.scored)
                  .arg(PercentText(rate));
    }
    line->setProperty(kTipsProperty, tips);
    ShowTips(line);
    chart->addSeries(line);
  }
  AddBandAxes(chart);
  return chart;
}

}  // namespace orvanel::ui
