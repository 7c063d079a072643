/*
 * Turns a finished run of scored exchanges into the report's three tables. Theory and surety
 * counts both map an answer's ID through the registry first, so the two tables agree on which
 * theory an answer belongs to. The surety table takes its rows from the theory tally, while the
 * learning curve looks only at position in the run. Nothing is kept between calls.
 */
#include "evaluation/evaluation_tally.h"

#include <algorithm>
#include <optional>
#include <string>

#include "theory_registry.h"

namespace orvanel {

namespace {

// The hit rate of exchanges [first, end) of `run`; none when none is
// scored.
std::optional<double> StretchHitRate(const std::vector<ScoredExchange>& run,
                                     size_t first, size_t end) {
  int64_t scored = 0;
  int64_t hits = 0;
  for (size_t i = first; i < end; ++i) {
    scored += run[i].scored ? 1 : 0;
    hits += run[i].hit ? 1 : 0;
  }
  return HitRate(hits, scored);
}

// The position in kSuretyBands of the band holding `surety`.
size_t BandOf(int32_t surety) {
  size_t band = 0;
  while (surety > kSuretyBands[band].high) ++band;
  return band;
}

}  // namespace

int32_t RegistryTheoryOf(int32_t id) {
  int32_t found = id;
  int32_t best = INT32_MIN;
  for (const TheoryEntry& entry : TheoryRegistry()) {
    // Taking the largest match makes the registry's order irrelevant: with entries 100, 200, 300
    // and 4000, ID 4007 gives 4000, while 0 matches none and comes back unchanged.
    if (entry.id <= id && entry.id > best) best = found = entry.id;
  }
  return found;
}

std::vector<TheoryTally> TallyByTheory(
    const std::vector<ScoredExchange>& exchanges) {
  std::vector<TheoryTally> tallies;
  for (const TheoryEntry& entry : TheoryRegistry()) {
    tallies.push_back({entry.id, std::string(entry.short_name), 0, 0, 0});
  }
  for (const ScoredExchange& e : exchanges) {
    const int32_t id = RegistryTheoryOf(e.theory_id);
    auto tally =
        std::find_if(tallies.begin(), tallies.end(),
                     [id](const TheoryTally& t) { return t.id == id; });
    if (tally == tallies.end()) {
      // The insertion may move the vector's storage, so the iterator is taken anew from its
      // result.
      tally = tallies.insert(tallies.end(), {id, "none", 0, 0, 0});
    }
    ++tally->answers;
    tally->scored += e.scored ? 1 : 0;
    tally->hits += e.hit ? 1 : 0;
  }
  return tallies;
}

std::vector<SuretyBand> TallyBySurety(
    const std::vector<ScoredExchange>& exchanges) {
  std::vector<SuretyBand> bands;
  // Starting from the tallies, which include any "none" entry, gives every scored exchange a row
  // to land in.
  for (const TheoryTally& theory : TallyByTheory(exchanges)) {
    for (const SuretyRange& range : kSuretyBands) {
      bands.push_back({theory.id, range.low, range.high, 0, 0});
    }
  }
  for (const ScoredExchange& e : exchanges) {
    if (!e.scored) continue;
    const int32_t id = RegistryTheoryOf(e.theory_id);
    const size_t band = BandOf(e.surety);
    for (SuretyBand& b : bands) {
      if (b.theory_id != id || b.low != kSuretyBands[band].low) continue;
      ++b.scored;
      b.hits += e.hit ? 1 : 0;
    }
  }
  // Empty bands go only after counting; the rest keep their theory and band order.
  std::erase_if(bands, [](const SuretyBand& b) { return b.scored == 0; });
  return bands;
}

std::vector<CurvePoint> LearningCurve(
    const std::vector<ScoredExchange>& with_think,
    const std::vector<ScoredExchange>* without_think, int64_t every) {
  std::vector<CurvePoint> curve;
  const size_t total = with_think.size();
  const auto step = static_cast<size_t>(every);
  // With 60 exchanges and a step of 25 the points fall at 25, 50 and 60, the last covering ten; a
  // step of 0 would never advance.
  for (size_t first = 0; first < total; first += step) {
    const size_t end = std::min(total, first + step);
    CurvePoint& point = curve.emplace_back();
    point.taught = static_cast<int64_t>(end);
    point.hit_rate = StretchHitRate(with_think, first, end);
    if (without_think != nullptr) {
      point.hit_rate_without_think = StretchHitRate(*without_think, first, end);
    }
  }
  return curve;
}

}  // namespace orvanel
