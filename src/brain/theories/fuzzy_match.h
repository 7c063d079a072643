// The matching algorithm both fuzzy matcher theories share.
//
// FuzzyMatch scores the history against `input`, scanning it forwards or
// backwards, and returns the chosen response with its surety (0 and the
// empty sentence when no record scores above 0). See
// fuzzy_matcher_theory.h for the rules.
//
// Called on its own, each call reads the history for itself: a first pass
// scores every record, and the records that could support the answer are
// read again to settle the surety. Called during a BestResponse (the
// context holds a SharedHistoryScan, shared_history_scan.h), the
// first call for an input scores the history for both scan orders in one
// pass and keeps both answers, with the records that could support them,
// for the rest of the request; the second matcher then reads only the
// supporting records it needs. The answers, and the errors raised, are the
// same either way: a scan that meets a damaged record is given up and each
// matcher reads for itself.
#ifndef ORVANEL_BRAIN_THEORIES_FUZZY_MATCH_H_
#define ORVANEL_BRAIN_THEORIES_FUZZY_MATCH_H_

#include <cstdint>

#include "files/record_blocks.h"
#include "records/sentence.h"

namespace orvanel {

class TheoryContext;

struct FuzzyAnswer {
  int32_t surety = 0;
  Sentence response;
};

// On an error the partial answer reached so far is left in `answer`.
void FuzzyMatch(const TheoryContext& context, const Sentence& input,
                ScanOrder order, FuzzyAnswer& answer);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THEORIES_FUZZY_MATCH_H_
