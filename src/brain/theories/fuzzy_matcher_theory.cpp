/*
 * Runs the shared history match in the scan direction fixed at construction and keeps its result
 * for later queries.
 */
#include "theories/fuzzy_matcher_theory.h"

#include "theories/fuzzy_match.h"

namespace orvanel {

FuzzyMatcherTheory::FuzzyMatcherTheory(const TheoryContext& context, int32_t id,
                                       std::string_view short_name,
                                       ScanOrder order)
    : Theorizer(context), short_name_(short_name), order_(order) {
  // Inherited, so the initialiser list cannot set it.
  id_ = id;
}

void FuzzyMatcherTheory::Consider(Sentence input) {
  // Whatever the match reached is kept, also when it raises.
  FuzzyAnswer answer;
  try {
    FuzzyMatch(context_, input, order_, answer);
  } catch (...) {
    // An error before any record leads stores 0 and the empty sentence, replacing the previous
    // input's answer.
    surety_ = answer.surety;
    response_ = answer.response;
    throw;
  }
  surety_ = answer.surety;
  response_ = answer.response;
}

}  // namespace orvanel
