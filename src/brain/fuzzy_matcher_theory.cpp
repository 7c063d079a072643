/*
 * Passes a theory's input to FuzzyMatch and stores the answer in that theory's own Surety and
 * Response; both theories share one helper and differ here only in ID and scan order.
 */
#include "fuzzy_matcher_theory.h"

#include "fuzzy_match.h"

namespace orvanel {

namespace {

// Runs the match and keeps whatever it reached, also when it raises.
void Run(TOrvanelBrain& brain, const TSentence& input, ScanOrder order,
         int32_t& surety, TSentence& response) {
  FuzzyAnswer answer;
  try {
    FuzzyMatch(brain, input, order, answer);
  } catch (...) {
    // FuzzyMatch leaves its partial answer on an error, so copying it before the rethrow replaces
    // the result of the previous input.
    surety = answer.surety;
    response = answer.response;
    throw;
  }
  surety = answer.surety;
  response = answer.response;
}

}  // namespace

TFuzzyMatcherTheory::TFuzzyMatcherTheory(TOrvanelBrain& brain)
    : TTheorizer(brain) {
  ID = kID;
}

void TFuzzyMatcherTheory::Consider(TSentence input) {
  Run(Brain, input, ScanOrder::kFirstToLast, Surety, Response);
}

TFuzzyMatcher2Theory::TFuzzyMatcher2Theory(TOrvanelBrain& brain)
    : TTheorizer(brain) {
  ID = kID;
}

void TFuzzyMatcher2Theory::Consider(TSentence input) {
  Run(Brain, input, ScanOrder::kLastToFirst, Surety, Response);
}

}  // namespace orvanel
