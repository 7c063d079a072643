// The Learning tab's two charts, drawn from an EvaluationReport as it is:
// the window only shows what the replay measured.
//
//   Learning curve  x: exchanges taught, y: hit rate in percent (0-100);
//                   one line per run of the replay: "with Think (every N)"
//                   from the curve's hit_rate and "without Think" from
//                   hit_rate_without_think, or, for a replay that never
//                   thought, one line "without Think". A point without a
//                   scored exchange is left out of its line.
//   Calibration     one line per theory that answered a scored exchange
//                   (registry order, named "rules (4000)"): for each of its
//                   surety bands, x the band (the brain's kSuretyBands side
//                   by side, "up to 0", "1 to 60" ... "401 and up") and y
//                   its hit rate in percent. Each series keeps, in its
//                   property kTipsProperty, one line per point naming the
//                   band and its counts ("rules (4000), surety 121 to 200:
//                   7 of 12 right (58.3 %)"), which the chart shows as the
//                   tooltip of the point under the pointer.
//
// Hit rates in a report run from 0 to 1; the charts and the tab show them
// as percentages rounded to one decimal. The caller owns the charts made.
// UI thread only.
#ifndef ORVANEL_UI_LEARNING_CHARTS_H_
#define ORVANEL_UI_LEARNING_CHARTS_H_

#include <QString>
#include <QtCharts/QChart>
#include <optional>

#include "evaluation/evaluation.h"

namespace orvanel::ui {

// The property of a calibration series that holds its points' tooltips.
inline constexpr char kTipsProperty[] = "orvanelTips";

// `rate` (0..1) in percent, rounded to one decimal.
double Percent(double rate);
// "58.3 %", or a dash when there is no rate.
QString PercentText(std::optional<double> rate);

QChart* MakeCurveChart(const EvaluationReport& report);
QChart* MakeCalibrationChart(const EvaluationReport& report);

// The charts of an empty tab: titled and with their axes, no line.
QChart* MakeEmptyCurveChart();
QChart* MakeEmptyCalibrationChart();

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_LEARNING_CHARTS_H_
