#include "theories/fuzzy_matcher_theory.h"

#include "theories/fuzzy_match.h"

namespace orvanel {

namespace {

// Runs the match and keeps whatever it reached, also when it raises.
void Run(Brain& brain, const Sentence& input, ScanOrder order, int32_t& surety,
         Sentence& response) {
  FuzzyAnswer answer;
  try {
    FuzzyMatch(brain, input, order, answer);
  } catch (...) {
    surety = answer.surety;
    response = answer.response;
    throw;
  }
  surety = answer.surety;
  response = answer.response;
}

}  // namespace

FuzzyMatcherTheory::FuzzyMatcherTheory(Brain& brain) : Theorizer(brain) {
  id_ = kID;
}

void FuzzyMatcherTheory::Consider(Sentence input) {
  Run(brain_, input, ScanOrder::kFirstToLast, surety_, response_);
}

FuzzyMatcher2Theory::FuzzyMatcher2Theory(Brain& brain) : Theorizer(brain) {
  id_ = kID;
}

void FuzzyMatcher2Theory::Consider(Sentence input) {
  Run(brain_, input, ScanOrder::kLastToFirst, surety_, response_);
}

}  // namespace orvanel
