// The brain's fast scans and mining against the plain algorithms.
//
// Each case builds a small random history and rules file from a seed (a
// vocabulary of a few words, so that inputs overlap and pairs generalise),
// runs the brain, and compares with reference.h: the rules file after Think
// byte for byte, each theory's Consider, and BestResponse.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "brain.h"
#include "case_files.h"
#include "reference.h"
#include "rules/rules_theory.h"
#include "support/temp_dir.h"
#include "theories/fuzzy_matcher_theory.h"
#include "theory_registry.h"
#include "util/random.h"

namespace orvanel {
namespace {

using differential::EncodeRules;
using differential::WriteCase;
using testing::TempDir;

class RandomCase {
 public:
  explicit RandomCase(uint32_t seed) : rng_(seed) {
    vocabulary_ = Draw(3, 12);
    length_limit_ = Draw(2, 6);
  }

  int Draw(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng_);
  }
  bool Chance(int percent) { return Draw(1, 100) <= percent; }

  Sentence RandomSentence(int min_length) {
    Sentence s;
    s.count = static_cast<uint8_t>(Draw(min_length, length_limit_));
    for (int p = 1; p <= s.count; ++p) {
      s.SetWord(p, static_cast<int16_t>(Draw(1, vocabulary_)));
    }
    // Bytes after Count carry no meaning; stale ones must not matter.
    if (Chance(10) && s.count < kMaxWords) s.SetWord(s.count + 1, 7);
    return s;
  }

  // An alternate that often repeats input words, so mining finds rules.
  Sentence AlternateFor(const Sentence& input) {
    Sentence s = RandomSentence(1);
    for (int p = 1; p <= s.count; ++p) {
      if (Chance(50)) s.SetWord(p, input.Word(Draw(1, input.count)));
    }
    return s;
  }

  // A record of a family that shares a frame and differs in one slot word,
  // which the alternate repeats: the pairs that mining turns into rules.
  void FamilyMember(HistoryRecord& rec) {
    const Sentence& frame = frames_[static_cast<size_t>(Draw(0, 1))];
    const int16_t slot_word = static_cast<int16_t>(Draw(1, vocabulary_ + 3));
    rec.input = frame;
    rec.input.SetWord(frame.count, slot_word);
    rec.alternate = Sentence::Of({1, 2, slot_word});
  }

  std::vector<HistoryRecord> History() {
    frames_[0] = RandomSentence(2);
    frames_[1] = RandomSentence(2);
    std::vector<HistoryRecord> history(static_cast<size_t>(Draw(0, 24)));
    for (HistoryRecord& rec : history) {
      rec.input = RandomSentence(1);
      rec.response = Chance(30) ? AlternateFor(rec.input) : RandomSentence(1);
      rec.response_id = Draw(0, 4100);
      rec.rating = static_cast<uint8_t>(Chance(5) ? Draw(5, 255) : Draw(0, 4));
      if (Chance(50)) rec.alternate = AlternateFor(rec.input);
      if (Chance(30)) FamilyMember(rec);
    }
    return history;
  }

  std::vector<RuleRecord> Rules() {
    std::vector<RuleRecord> rules(static_cast<size_t>(Draw(0, 5)));
    for (RuleRecord& rule : rules) {
      rule.pattern = RandomSentence(1);
      for (int p = 1; p <= rule.pattern.count; ++p) {
        if (Chance(40)) rule.pattern.SetWord(p, static_cast<int16_t>(-p));
      }
      rule.response_template = RandomSentence(1);
      for (int q = 1; q <= rule.response_template.count; ++q) {
        if (Chance(30)) {
          rule.response_template.SetWord(
              q, static_cast<int16_t>(-Draw(1, rule.pattern.count)));
        }
      }
      rule.strength = Draw(-5, 5);
    }
    return rules;
  }

 private:
  std::mt19937 rng_;
  Sentence frames_[2];
  int vocabulary_;
  int length_limit_;
};

// The three theories whose answers are not random.
Brain::TheorizerList DeterministicTheories(Brain& brain) {
  Brain::TheorizerList list;
  list.push_back(MakeTheory(kFuzzyMatcherID, brain.theory_context()));
  list.push_back(MakeTheory(kFuzzyMatcher2ID, brain.theory_context()));
  list.push_back(std::make_unique<RulesTheory>(brain.theory_context()));
  return list;
}

constexpr uint32_t kCases = 400;

TEST(DifferentialTest, ThinkWritesTheSameRulesFileAsThePlainPairLoop) {
  size_t mined = 0;  // the cases must really exercise mining
  for (uint32_t seed = 1; seed <= kCases; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomCase random(seed);
    const std::vector<HistoryRecord> history = random.History();
    const std::vector<RuleRecord> rules = random.Rules();
    TempDir dir;
    WriteCase(dir, history, rules);

    Brain brain(dir.path());
    ASSERT_TRUE(brain.OpenHistory());
    brain.Think();
    const std::vector<RuleRecord> after = reference::Think(history, rules);
    mined += after.size() - rules.size();
    const auto expected = EncodeRules(after);
    ASSERT_EQ(dir.ReadBytes("orvanel.ars"), expected);
    // A second Think on the same history changes nothing.
    brain.Think();
    ASSERT_EQ(dir.ReadBytes("orvanel.ars"), expected);
  }
  EXPECT_GT(mined, kCases / 2);
}

TEST(DifferentialTest, ConsiderAndBestResponseAgreeWithThePlainScans) {
  SeedRandom(7);
  for (uint32_t seed = 1; seed <= kCases; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomCase random(seed);
    const std::vector<HistoryRecord> history = random.History();
    const std::vector<RuleRecord> rules = random.Rules();
    TempDir dir;
    WriteCase(dir, history, rules);

    Brain brain(dir.path(), DeterministicTheories);
    ASSERT_TRUE(brain.OpenHistory());
    Theorizer& fuzzy = *brain.theorizers()[0];
    Theorizer& fuzzy2 = *brain.theorizers()[1];
    Theorizer& arules = *brain.theorizers()[2];
    for (int n = 0; n < 6; ++n) {
      const Sentence input = random.RandomSentence(0);
      const int32_t previous_id = arules.id();
      const reference::Answer want[] = {
          reference::FuzzyConsider(history, input, true),
          reference::FuzzyConsider(history, input, false),
          reference::RulesConsider(rules, input, previous_id),
      };
      Theorizer* theories[] = {&fuzzy, &fuzzy2, &arules};
      for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE("theory " + std::to_string(t));
        theories[t]->Consider(input);
        EXPECT_EQ(theories[t]->surety(), want[t].surety);
        EXPECT_TRUE(SameSentence(theories[t]->Response(), want[t].response));
      }
      EXPECT_EQ(arules.id(), want[2].id);

      brain.BestResponse(input);
      int32_t best = kNoSurety;
      for (const auto& a : want) best = std::max(best, a.surety);
      if (best == kNoSurety) continue;
      EXPECT_EQ(brain.surety(), best);
      bool among_tied = false;
      for (const auto& a : want) {
        if (a.surety == best && SameSentence(a.response, brain.response())) {
          among_tied = true;
        }
      }
      EXPECT_TRUE(among_tied);
    }
  }
}

}  // namespace
}  // namespace orvanel
