// The matching algorithm both fuzzy matcher theories share.
//
// FuzzyMatch scores the history against `input`, scanning it forwards or
// backwards, and returns the chosen response with its surety (0 and the
// empty sentence when no record scores above 0). See
// fuzzy_matcher_theory.h for the rules.
#ifndef ORVANEL_BRAIN_FUZZY_MATCH_H_
#define ORVANEL_BRAIN_FUZZY_MATCH_H_

#include <cstdint>

#include "history_scan.h"
#include "sentence.h"

namespace orvanel {

class TOrvanelBrain;

struct FuzzyAnswer {
  int32_t surety = 0;
  TSentence response;
};

// On an error the partial answer reached so far is left in `answer`.
void FuzzyMatch(TOrvanelBrain& brain, const TSentence& input, ScanOrder order,
                FuzzyAnswer& answer);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_FUZZY_MATCH_H_
