#include "theories/fuzzy_matcher_theory.h"

#include "theories/fuzzy_match.h"

namespace orvanel {

namespace {

// Runs the match and keeps whatever it reached, also when it raises.
void Run(const TheoryContext& context, const Sentence& input, ScanOrder order,
         int32_t& surety, Sentence& response) {
  FuzzyAnswer answer;
  try {
    FuzzyMatch(context, input, order, answer);
  } catch (...) {
    surety = answer.surety;
    response = answer.response;
    throw;
  }
  surety = answer.surety;
  response = answer.response;
}

}  // namespace

FuzzyMatcherTheory::FuzzyMatcherTheory(const TheoryContext& context)
    : Theorizer(context) {
  id_ = kID;
}

void FuzzyMatcherTheory::Consider(Sentence input) {
  Run(context_, input, ScanOrder::kFirstToLast, surety_, response_);
}

FuzzyMatcher2Theory::FuzzyMatcher2Theory(const TheoryContext& context)
    : Theorizer(context) {
  id_ = kID;
}

void FuzzyMatcher2Theory::Consider(Sentence input) {
  Run(context_, input, ScanOrder::kLastToFirst, surety_, response_);
}

}  // namespace orvanel
