// Counting a run's scored exchanges into the report's tables: per theory,
// per surety band, and the learning curve (evaluation.h says what each
// holds). Plain functions of their arguments.
#ifndef ORVANEL_BRAIN_EVALUATION_EVALUATION_TALLY_H_
#define ORVANEL_BRAIN_EVALUATION_EVALUATION_TALLY_H_

#include <cstdint>
#include <vector>

#include "evaluation/evaluation_report.h"

namespace orvanel {

// The registry ID an answer under `id` counts for: the highest registered
// ID not above it, or `id` itself when it lies below every one.
int32_t RegistryTheoryOf(int32_t id);

// One tally per registered theory, in registry order, then one for answers
// no registered theory gave, when there are any.
std::vector<TheoryTally> TallyByTheory(
    const std::vector<ScoredExchange>& exchanges);

std::vector<SuretyBand> TallyBySurety(
    const std::vector<ScoredExchange>& exchanges);

// The curve of `with_think`, a point every `every` exchanges and one after
// the last; `without_think` (the same exchanges, asked without Think)
// gives each point's second rate when not null. REQUIRES: every > 0, and
// both runs of one length.
std::vector<CurvePoint> LearningCurve(
    const std::vector<ScoredExchange>& with_think,
    const std::vector<ScoredExchange>* without_think, int64_t every);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_EVALUATION_EVALUATION_TALLY_H_
