/*
 * Turns a finished EvaluationReport into a plain text report, a JSON document or tab-separated
 * rows. The text report is joined from sections built separately, and a section with nothing to
 * show returns an empty string and vanishes with its heading. Rates travel as optional values, so
 * "nothing scored" stays distinct from a rate of zero: a dash in the text, null in JSON. Text from
 * the exchanges is escaped only where it is meant for a terminal.
 */
#include "evaluation_output.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "util/terminal_text.h"

namespace orvanel::cli {

namespace {

// `value` with `digits` decimals, the same in every locale.
std::string Fixed(double value, int digits) {
  char text[64];
  // to_chars writes no terminating zero, so the string is built from the start and end pointers.
  const auto end = std::to_chars(text, text + sizeof text, value,
                                 std::chars_format::fixed, digits);
  return std::string(text, end.ptr);
}

// Width counts bytes. `right` sets the text to the right, as number columns need. Text as wide as
// the column or wider comes back whole: it pushes the rest of its row along but is never cut.
std::string Padded(const std::string& text, size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

// "rules (4000)", as the tables name a theory.
std::string TheoryName(const EvaluationReport& report, int32_t id) {
  for (const TheoryTally& t : report.by_theory) {
    if (t.id == id) return t.name + " (" + std::to_string(id) + ")";
  }
  // An ID without a tally is shown as the bare number.
  return std::to_string(id);
}

// The extreme int32 values mark open ends: INT32_MIN to 9 gives "...9", 10 to 19 gives "10..19",
// and 20 to INT32_MAX gives "20...". The low end is tested first, so a band open at both ends
// would show its upper number.
std::string BandName(const SuretyBand& band) {
  if (band.low == INT32_MIN) return "..." + std::to_string(band.high);
  if (band.high == INT32_MAX) return std::to_string(band.low) + "...";
  return std::to_string(band.low) + ".." + std::to_string(band.high);
}

std::string Summary(const EvaluationReport& report) {
  std::string text;
  if (report.kind == EvaluationReport::Kind::kReplay) {
    text = "replay of " + std::to_string(report.exchanges) + " exchanges, " +
           (report.think_every > 0
                ? "Think after every " + std::to_string(report.think_every)
                : std::string("never thinking")) +
           "\n";
  } else {
    text = "the brain against " + std::to_string(report.exchanges) +
           " exchanges, read-only\n";
  }
  // The rate is taken over the scored exchanges, not over all of them; both counts are printed so
  // that the difference shows.
  return text + "scored " + std::to_string(report.scored) + " of " +
         std::to_string(report.exchanges) + ", hits " +
         std::to_string(report.hits) + " (" +
         Percent(HitRate(report.hits, report.scored)) + ")\n";
}

// The column widths 22, 9, 8, 8 and 10 line up with the words in the heading, so a change to one
// needs the same change to the other.
std::string TheoryTable(const EvaluationReport& report) {
  std::string text =
      "\ntheory                  answers  scored    hits  hit rate\n";
  for (const TheoryTally& t : report.by_theory) {
    text += Padded(TheoryName(report, t.id), 22, false) +
            Padded(std::to_string(t.answers), 9, true) +
            Padded(std::to_string(t.scored), 8, true) +
            Padded(std::to_string(t.hits), 8, true) +
            Padded(Percent(HitRate(t.hits, t.scored)), 10, true) + "\n";
  }
  return text;
}

std::string SuretyTable(const EvaluationReport& report) {
  if (report.by_surety.empty()) return {};
  std::string text =
      "\nsurety      theory                  scored    hits  hit rate\n";
  // The same theory can fill several rows, one for each of its bands. The widths 12, 22, 8, 8 and
  // 10 again follow the heading.
  for (const SuretyBand& b : report.by_surety) {
    text += Padded(BandName(b), 12, false) +
            Padded(TheoryName(report, b.theory_id), 22, false) +
            Padded(std::to_string(b.scored), 8, true) +
            Padded(std::to_string(b.hits), 8, true) +
            Padded(Percent(HitRate(b.hits, b.scored)), 10, true) + "\n";
  }
  return text;
}

// The curve's marks, from a hit rate of 0 to 1; a stretch with nothing
// scored is a blank.
constexpr std::string_view kCurveMarks = "_.:-=+*#@";
// The widest row of marks; a longer curve shows the mean of a few points
// per mark.
constexpr size_t kCurveWidth = 60;

using RateOf = std::optional<double> (*)(const CurvePoint&);

// Draws one rate of the curve as a row of at most kCurveWidth marks. `rate` picks which rate, so
// the rows with and without Think share the same grouping and their marks stand above each other.
std::string CurveRow(const std::vector<CurvePoint>& curve, RateOf rate) {
  // Division rounded up: 60 points give 1 per mark, 61 give 2 and so 31 marks, 150 give 3 and so
  // 50 marks. Rounding down would let the row grow past its width.
  const size_t per_mark = (curve.size() + kCurveWidth - 1) / kCurveWidth;
  std::string row;
  for (size_t first = 0; first < curve.size(); first += per_mark) {
    double sum = 0;
    int counted = 0;
    // The bound on curve.size() lets the last mark cover fewer points than the others.
    for (size_t i = first; i < std::min(curve.size(), first + per_mark); ++i) {
      // A point with nothing scored is left out of the mean; counting it as zero would draw a dip
      // that no answer caused.
      if (const std::optional<double> r = rate(curve[i])) {
        sum += *r;
        ++counted;
      }
    }
    // Also keeps the division below from dividing by zero. The blank holds the place, so later
    // marks stay in step with the other row.
    if (counted == 0) {
      row += ' ';
      continue;
    }
    // Scales the mean to the nine marks and rounds to the nearest: 0.3 gives 2.4, plus 0.5 is 2.9,
    // cut to 2, the ':'. A mean of 1 gives 8, the '@'.
    const auto level = static_cast<size_t>(
        sum / counted * static_cast<double>(kCurveMarks.size() - 1) + 0.5);
    // Keeps the index inside the marks should a mean come out above 1.
    row += kCurveMarks[std::min(level, kCurveMarks.size() - 1)];
  }
  return row;
}

std::string CurveSection(const EvaluationReport& report) {
  if (report.curve.empty()) return {};
  std::string text = "\nlearning curve: hit rate over each " +
                     std::to_string(report.curve_every) + " exchanges, from " +
                     kCurveMarks.front() + " (0%) to " + kCurveMarks.back() +
                     " (100%)\n";
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer
  // RateOf.
  const RateOf with = [](const CurvePoint& p) { return p.hit_rate; };
  const RateOf without = [](const CurvePoint& p) {
    return p.hit_rate_without_think;
  };
  const auto line = [&](const char* label, RateOf rate) {
    // "last" is the rate of the final point alone, while the final mark may be a mean of several,
    // so the two can differ.
    return "  " + Padded(label, 16, false) + CurveRow(report.curve, rate) +
           "  last " + Percent(rate(report.curve.back())) + "\n";
  };
  // Without thinking there is nothing to compare, so hit_rate alone is drawn, under the other
  // label.
  if (report.think_every == 0) return text + line("never thinking", with);
  return text + line("with Think", with) + line("without Think", without);
}

// "notes.tsv:4:" or "record 3:".
std::string MissPlace(const MissNames& names, const ScoredExchange& e) {
  // Exchanges that came from no named file are placed by their index; those from a file by line,
  // in the file:line: form.
  if (names.file.empty()) return "record " + std::to_string(e.index) + ":";
  return EscapeForTerminal(names.file) + ":" + std::to_string(e.line) + ":";
}

// Empty for a replay, when nothing was missed, and when `count` lets no miss through.
std::string MissList(const EvaluationReport& report, const MissNames& names,
                     size_t count) {
  if (report.kind != EvaluationReport::Kind::kAgainst) return {};
  const std::vector<ScoredExchange> misses = WorstMisses(report, count);
  if (misses.empty()) return {};
  // Every scored exchange that is not a hit is a miss: 150 scored with 90 hits makes 60, and a
  // list of ten is headed "10 of 60".
  const int64_t all = report.scored - report.hits;
  std::string text = "\nworst misses (" + std::to_string(misses.size()) +
                     " of " + std::to_string(all) + "):\n";
  for (const ScoredExchange& e : misses) {
    // The input and answers may hold control characters, which would otherwise act on the terminal
    // that shows the report.
    text += MissPlace(names, e) + " \"" + EscapeForTerminal(e.input) +
            "\": answered \"" + EscapeForTerminal(e.answer) + "\", right \"" +
            EscapeForTerminal(e.right_answer) + "\" (overlap " +
            Fixed(e.overlap, 2) + ", id " + std::to_string(e.theory_id) +
            ", surety " + std::to_string(e.surety) + ")\n";
  }
  return text;
}

// Strings go in unescaped, since the JSON writer does its own quoting; terminal escapes here would
// change the data.
Json MissesJson(const EvaluationReport& report, size_t count) {
  Json misses = Json::array();
  for (const ScoredExchange& e : WorstMisses(report, count)) {
    misses.push_back({{"line", e.line},
                      {"input", e.input},
                      {"answer", e.answer},
                      {"right_answer", e.right_answer},
                      {"overlap", e.overlap},
                      {"theory_id", e.theory_id},
                      {"surety", e.surety}});
  }
  return misses;
}

}  // namespace

// Each section after the summary starts with its own newline, so leaving one out leaves no stray
// blank line.
std::string ReportTable(const EvaluationReport& report, const MissNames& names,
                        size_t misses) {
  return Summary(report) + TheoryTable(report) + SuretyTable(report) +
         CurveSection(report) + MissList(report, names, misses);
}

// The keys depend on the kind: "think_every" and "hit_rate_without_think" appear only for a
// replay, "misses" only for a run against exchanges, so `misses` has no effect on a replay.
Json ReportJson(const EvaluationReport& report, size_t misses) {
  const auto rate = [](const std::optional<double>& r) {
    return r ? Json(*r) : Json(nullptr);
  };
  const bool replay = report.kind == EvaluationReport::Kind::kReplay;
  Json doc = {{"kind", replay ? "replay" : "against"}};
  if (replay) doc["think_every"] = report.think_every;
  doc["exchanges"] = report.exchanges;
  doc["scored"] = report.scored;
  doc["hits"] = report.hits;
  doc["hit_rate"] = rate(HitRate(report.hits, report.scored));
  // The reference points into `doc`. Each array is filled before the next key is added, so no
  // reference has to stay valid across an insertion; keep that order.
  Json& theories = doc["by_theory"] = Json::array();
  for (const TheoryTally& t : report.by_theory) {
    theories.push_back({{"id", t.id},
                        {"name", t.name},
                        {"answers", t.answers},
                        {"scored", t.scored},
                        {"hits", t.hits},
                        {"hit_rate", rate(HitRate(t.hits, t.scored))}});
  }
  Json& bands = doc["by_surety"] = Json::array();
  for (const SuretyBand& b : report.by_surety) {
    bands.push_back({{"theory_id", b.theory_id},
                     {"low", b.low},
                     {"high", b.high},
                     {"scored", b.scored},
                     {"hits", b.hits},
                     {"hit_rate", rate(HitRate(b.hits, b.scored))}});
  }
  Json& curve = doc["curve"] = Json::array();
  for (const CurvePoint& p : report.curve) {
    Json point = {{"taught", p.taught}, {"hit_rate", rate(p.hit_rate)}};
    if (replay)
      point["hit_rate_without_think"] = rate(p.hit_rate_without_think);
    curve.push_back(std::move(point));
  }
  if (!replay) doc["misses"] = MissesJson(report, misses);
  return doc;
}

// Writes the heading and then one row for each entry of exchanges_scored, hits and misses alike,
// in the order stored. `out` stays open and belongs to the caller; a failed write shows in its
// error flag.
void WriteReportTsv(const EvaluationReport& report, std::FILE* out) {
  std::fputs(
      "index\tinput\tanswer\tright_answer\thit\toverlap\ttheory_id\tsurety\n",
      out);
  for (const ScoredExchange& e : report.exchanges_scored) {
    const std::string row = std::to_string(e.index) + "\t" + e.input + "\t" +
                            e.answer + "\t" + e.right_answer + "\t" +
                            (e.hit ? "1" : "0") + "\t" + Fixed(e.overlap, 3) +
                            "\t" + std::to_string(e.theory_id) + "\t" +
                            std::to_string(e.surety) + "\n";
    // The length is given explicitly, so a zero byte inside a text does not cut the row short as
    // fputs would.
    std::fwrite(row.data(), 1, row.size(), out);
  }
}

// Takes a fraction, not a percentage: 0.4567 becomes "45.7%", and no value becomes "-".
std::string Percent(const std::optional<double>& fraction) {
  if (!fraction) return "-";
  return Fixed(*fraction * 100, 1) + "%";
}

}  // namespace orvanel::cli
