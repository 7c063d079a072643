// What an evaluation reports (evaluation.h runs it): every exchange as it
// was asked and scored, and the tables counted from them. Plain values,
// copied and moved freely; a report holds no reference to any brain.
#ifndef ORVANEL_BRAIN_EVALUATION_EVALUATION_REPORT_H_
#define ORVANEL_BRAIN_EVALUATION_EVALUATION_REPORT_H_

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvanel {

// The hit rate of `hits` out of `scored`, 0..1; none when nothing was
// scored (a rate of 0 would claim every answer was wrong).
inline std::optional<double> HitRate(int64_t hits, int64_t scored) {
  if (scored <= 0) return std::nullopt;
  return static_cast<double>(hits) / static_cast<double>(scored);
}

// One exchange as it was asked and scored.
struct ScoredExchange {
  int64_t index = 0;  // 0-based, in teaching order
  int64_t line = 0;   // as EvaluationSource::lines
  std::string input;
  std::string answer;        // what the brain said
  std::string right_answer;  // empty when not scored
  bool scored = false;
  bool hit = false;
  double overlap = 0;     // F1 of the words, 0..1
  int32_t theory_id = 0;  // the ID the answering theory reported
  int32_t surety = 0;
};

// The answers of one registered theory. A rule's answer (ID 4000 + the
// rule's number) counts for the rules theory, 4000: every answer counts for
// the registry entry of the highest ID not above its own. An answer under
// an ID below every entry (no theory answered: ID 0) has a tally of its
// own, named "none", after the registry's.
struct TheoryTally {
  int32_t id = 0;       // the theory's registry ID (100, 200, 300, 4000)
  std::string name;     // its short name
  int64_t answers = 0;  // exchanges it answered
  int64_t scored = 0;   // of those, how many were scored
  int64_t hits = 0;
};

// The scored answers whose surety lies in [low, high], per theory: is a
// surer answer more often right? The bands are fixed, so that reports
// compare (kSuretyBands):
//
//   ..0        a fuzzy match the ratings weigh down (or no answer)
//   1..60      the random theory's lower half
//   61..120    its upper half, and the weakest fuzzy matches
//   121..200   rules of strength 1 to 8 (surety strength * 10 + 120)
//   201..400   rules of strength 9 to 28, good fuzzy matches
//   401..      the strongest
//
// by_surety lists, theory by theory in registry order, the bands that
// hold a scored answer, lowest first.
struct SuretyBand {
  int32_t theory_id = 0;
  int32_t low = 0;
  int32_t high = 0;
  int64_t scored = 0;
  int64_t hits = 0;
};

struct SuretyRange {
  int32_t low;
  int32_t high;
};
inline constexpr SuretyRange kSuretyBands[] = {
    {INT32_MIN, 0}, {1, 60},    {61, 120},
    {121, 200},     {201, 400}, {401, INT32_MAX}};

// A point of the learning curve: the hit rate over the `curve_every`
// exchanges before it (over fewer for a last point after a partial
// stretch). A replay takes one after every curve_every exchanges and one
// after the last; a run against a file has no curve (nothing is taught).
struct CurvePoint {
  int64_t taught = 0;              // exchanges taught when the point was taken
  std::optional<double> hit_rate;  // none when no exchange was scored
  // Replay only: the same, from the run without Think (with think_every 0
  // the one run is that run, and both rates are equal).
  std::optional<double> hit_rate_without_think;
};

struct EvaluationReport {
  enum class Kind { kReplay, kAgainst };
  Kind kind = Kind::kReplay;
  int64_t think_every = 0;
  int64_t curve_every = 0;  // the curve's stretch, as used
  int64_t exchanges = 0;
  int64_t scored = 0;
  int64_t hits = 0;
  std::vector<TheoryTally> by_theory;  // registry order
  std::vector<SuretyBand> by_surety;
  std::vector<CurvePoint> curve;
  // Every exchange of the run (with Think, for a replay), in order.
  std::vector<ScoredExchange> exchanges_scored;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_EVALUATION_EVALUATION_REPORT_H_
