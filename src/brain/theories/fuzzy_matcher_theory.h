// The fuzzy matchers: answers from the best-matching rated history record.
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
// The two classes differ only in the direction of their scans, which
// decides between records of equal score: FuzzyMatcherTheory (ID 200)
// keeps the earliest, FuzzyMatcher2Theory (ID 300) the latest.
//
// Consider reads the history afresh every time. It raises RangeError for a
// record whose sentences claim more than 30 words, and OverflowError should
// a sum leave the 32-bit range. Think does nothing.
#ifndef ORVANEL_BRAIN_THEORIES_FUZZY_MATCHER_THEORY_H_
#define ORVANEL_BRAIN_THEORIES_FUZZY_MATCHER_THEORY_H_

#include "theories/theorizer.h"

namespace orvanel {

class FuzzyMatcherTheory : public Theorizer {
 public:
  static constexpr int32_t kID = 200;

  explicit FuzzyMatcherTheory(const TheoryContext& context);

  Sentence Response() override { return response_; }
  int32_t surety() const override { return surety_; }
  void Consider(Sentence input) override;
  void Think() override {}
  std::string_view ShortName() const override { return "fuzzy matcher"; }

 private:
  int32_t surety_ = 0;
  Sentence response_;
};

class FuzzyMatcher2Theory : public Theorizer {
 public:
  static constexpr int32_t kID = 300;

  explicit FuzzyMatcher2Theory(const TheoryContext& context);

  Sentence Response() override { return response_; }
  int32_t surety() const override { return surety_; }
  void Consider(Sentence input) override;
  void Think() override {}
  std::string_view ShortName() const override { return "fuzzy matcher 2"; }

 private:
  int32_t surety_ = 0;
  Sentence response_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THEORIES_FUZZY_MATCHER_THEORY_H_
