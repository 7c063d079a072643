// RandomTheory (ID 100): the theory that always has an answer.
//
// Consider keeps a copy of the input and draws a surety from 1 to 120, so
// the theory wins a Best Response by chance whenever its draw beats the
// others. Response makes a new sentence on every call, in one of four
// modes drawn at random: a fresh sentence of 1-20 random dictionary words
// (3 in 11), a mutation of the input (3 in 11), a mutation of an alternate
// found in the history (4 in 11, falling back to a fresh sentence after
// 100 draws without one), or the input with its pronouns swapped (1 in 11:
// i/me -> you, you -> i, are -> am, am -> are). The search reads a history
// of at most 100 records whole, once; a longer one a record per draw.
//
// Both Consider and Response re-seed the process-wide generator first.
// Think does nothing. Raises RangeError only for damaged input: a mutation
// position above 30, or a word id outside 1..5000 in a pronoun swap.
#ifndef ORVANEL_BRAIN_THEORIES_RANDOM_THEORY_H_
#define ORVANEL_BRAIN_THEORIES_RANDOM_THEORY_H_

#include <string_view>

#include "theories/theorizer.h"

namespace orvanel {

class RandomTheory : public Theorizer {
 public:
  static constexpr std::string_view kShortName = "random";
  static constexpr int32_t kID = 100;
  static constexpr int kMaxFreshWords = 20;
  static constexpr int kAlternateAttempts = 100;

  explicit RandomTheory(const TheoryContext& context);

  Sentence Response() override;
  int32_t surety() const override { return surety_; }
  void Consider(Sentence input) override;
  void Think() override {}
  std::string_view ShortName() const override { return kShortName; }

  // The input of the last Consider.
  const Sentence& input() const { return input_; }

 private:
  Sentence input_;      // the input of the last Consider
  int32_t surety_ = 0;  // drawn by the last Consider, 1..120

  int16_t RandomWord() const;
  Sentence FreshSentence() const;
  void Mutate(Sentence& s) const;
  Sentence MutatedAlternate() const;
  Sentence PronounSwap() const;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THEORIES_RANDOM_THEORY_H_
