// FuzzyMatcherTheory: answers from the best-matching rated history record.
//
// For an input, each history record is scored by the number of positions of
// its input whose word also occurs in the given input, weighed by the
// record's rating (Bad -20, Poor -10, Neutral 1, Fair 5, Good 15) or by 20
// when the user supplied an alternate. The best record's alternate (or its
// response, when it has none) becomes the answer. Its surety is the best
// score plus the score of every record that produced the same answer:
// records whose response equals it count by their rating, records whose
// alternate equals it count by 20. The surety may end up zero or negative.
// A record rated above Good scores 0.
//
// The direction of the scan decides between records of equal score: going
// first to last the earliest is kept, going last to first the latest. The
// registry (theory_registry.h) makes one matcher of each direction, "fuzzy
// matcher" (ID 200, first to last) and "fuzzy matcher 2" (ID 300, last to
// first); ID, short name and direction are given at construction.
//
// Consider reads the history afresh every time. It raises RangeError for a
// record whose sentences claim more than 30 words, and OverflowError should
// a sum leave the 32-bit range. Think does nothing.
#ifndef ORVANEL_BRAIN_THEORIES_FUZZY_MATCHER_THEORY_H_
#define ORVANEL_BRAIN_THEORIES_FUZZY_MATCHER_THEORY_H_

#include <string_view>

#include "files/record_blocks.h"
#include "theories/theorizer.h"

namespace orvanel {

class FuzzyMatcherTheory : public Theorizer {
 public:
  // `short_name` must outlive the theory (a literal).
  FuzzyMatcherTheory(const TheoryContext& context, int32_t id,
                     std::string_view short_name, ScanOrder order);

  Sentence Response() override { return response_; }
  int32_t surety() const override { return surety_; }
  void Consider(Sentence input) override;
  void Think() override {}
  std::string_view ShortName() const override { return short_name_; }

  // Which way the scans go, deciding between records of equal score.
  ScanOrder order() const { return order_; }

 private:
  std::string_view short_name_;
  ScanOrder order_;
  int32_t surety_ = 0;
  Sentence response_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THEORIES_FUZZY_MATCHER_THEORY_H_
