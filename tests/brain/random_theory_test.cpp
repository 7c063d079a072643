// RandomTheory: sureties, the four ways of making a response, the pronoun
// swap, the search for an alternate, and damaged input.
//
// Response re-seeds the generator and then draws its mode first, so after
// SeedRandom(seed) the mode of the next Response is the first draw of
// the first re-seed. SeedForMode() uses that to pick a mode for a test.
#include "theories/random_theory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "brain.h"
#include "history_brain_test.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "util/errors.h"
#include "util/random.h"

namespace orvanel {
namespace {

using testing::DamagedSentence;
using testing::IoOperationCounter;
using testing::MakeHistoryRecord;
using testing::TempDir;

// One mode draw of each kind (the draw is 0..10).
constexpr int kFreshMode = 0;
constexpr int kMutatedInputMode = 3;
constexpr int kMutatedAlternateMode = 6;
constexpr int kPronounSwapMode = 10;

// Returns the first seed from `start` on after which Response draws the
// mode `mode`.
uint64_t SeedForMode(int mode, uint64_t start = 1) {
  for (uint64_t seed = start;; ++seed) {
    SeedRandom(seed);
    Randomize();
    if (Random(11) == mode) return seed;
  }
}

class RandomTheoryTest : public testing::HistoryBrainTest {
 protected:
  // The response of a Response that draws `mode`; `seed` is where the
  // search for a fitting seed starts, and is moved past the seed used.
  Sentence ResponseInMode(int mode, uint64_t& seed) {
    seed = SeedForMode(mode, seed);
    SeedRandom(seed++);
    return theory_.Response();
  }
  Sentence ResponseInMode(int mode) {
    uint64_t seed = 1;
    return ResponseInMode(mode, seed);
  }

  // Adds the words "w1" .. "w<count>" to the dictionary.
  void AddWords(int count) {
    for (int i = 1; i <= count; ++i) S("w" + std::to_string(i));
  }

  bool AllIdsInDictionary(const Sentence& s) {
    for (int p = 1; p <= s.count; ++p) {
      if (s.Word(p) < 1 || s.Word(p) > std::max<int>(brain_.word_count(), 1)) {
        return false;
      }
    }
    return true;
  }

  RandomTheory theory_{brain_.theory_context()};
};

TEST_F(RandomTheoryTest, BeforeAnyConsiderTheSuretyIsZeroAndTheInputEmpty) {
  EXPECT_EQ(theory_.id(), 100);
  EXPECT_EQ(theory_.surety(), 0);
  EXPECT_EQ(theory_.input(), Sentence{});
}

TEST_F(RandomTheoryTest, ConsiderKeepsTheInputAndDrawsASuretyFrom1To120) {
  SeedRandom(17);
  const Sentence input = S("keep me");
  int lowest = 1000;
  int highest = -1000;
  for (int i = 0; i < 6000; ++i) {
    theory_.Consider(input);
    lowest = std::min(lowest, theory_.surety());
    highest = std::max(highest, theory_.surety());
  }
  EXPECT_EQ(lowest, 1);
  EXPECT_EQ(highest, 120);
  EXPECT_EQ(theory_.input(), input);
}

TEST_F(RandomTheoryTest, ResponseAndThinkChangeNeitherInputNorSurety) {
  AddWords(10);
  theory_.Consider(S("w1 w2 w3"));
  const int32_t surety = theory_.surety();
  for (int i = 0; i < 30; ++i) theory_.Response();
  theory_.Think();
  EXPECT_EQ(theory_.surety(), surety);
  EXPECT_EQ(theory_.input(), S("w1 w2 w3"));
  EXPECT_FALSE(dir_.Exists("orvanel.ars"));
}

// Inputs and alternates longer than any fresh sentence let a test tell the
// four kinds of response apart by their length.
class RandomTheoryModesTest : public RandomTheoryTest {
 protected:
  enum Kind { kFresh, kMutatedInput, kMutatedAlternate, kPronounSwap };

  void SetUp() override {
    RandomTheoryTest::SetUp();
    AddWords(60);
    std::string input = "you like me";
    for (int i = 1; i <= 22; ++i) input += " w" + std::to_string(i);
    input_ = S(input);  // 25 words
    swapped_ = input_;
    S("i");
    swapped_.SetWord(1, static_cast<int16_t>(brain_.WordId("i")));
    swapped_.SetWord(3, static_cast<int16_t>(brain_.WordId("you")));
    std::string alternate;
    for (int i = 30; i < 52; ++i) alternate += " w" + std::to_string(i);
    brain_.AddHistory(
        MakeHistoryRecord(S("w1"), S("w2"), kGood, S(alternate)));  // 22 words
    theory_.Consider(input_);
  }

  Kind KindOf(const Sentence& response) {
    if (response.count == 22) return kMutatedAlternate;
    if (response.count >= 1 && response.count <= 20) return kFresh;
    EXPECT_EQ(response.count, 25);
    return response == swapped_ ? kPronounSwap : kMutatedInput;
  }

  Sentence input_;
  Sentence swapped_;
};

TEST_F(RandomTheoryModesTest, EachModeDrawMakesItsKindOfResponse) {
  const Kind kExpected[11] = {kFresh,
                              kFresh,
                              kFresh,
                              kMutatedInput,
                              kMutatedInput,
                              kMutatedInput,
                              kMutatedAlternate,
                              kMutatedAlternate,
                              kMutatedAlternate,
                              kMutatedAlternate,
                              kPronounSwap};
  for (int mode = 0; mode <= 10; ++mode) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(KindOf(ResponseInMode(mode)), kExpected[mode]);
  }
}

TEST_F(RandomTheoryModesTest, AllFourKindsOccurAtTheirRates) {
  SeedRandom(99);
  int seen[4] = {};
  constexpr int kRuns = 2200;
  for (int run = 0; run < kRuns; ++run) ++seen[KindOf(theory_.Response())];
  // Expected: 3, 3, 4 and 1 in 11, that is 600, 600, 800 and 200.
  EXPECT_GT(seen[kFresh], 450);
  EXPECT_LT(seen[kFresh], 750);
  EXPECT_GT(seen[kMutatedInput], 450);
  EXPECT_LT(seen[kMutatedInput], 750);
  EXPECT_GT(seen[kMutatedAlternate], 650);
  EXPECT_LT(seen[kMutatedAlternate], 950);
  EXPECT_GT(seen[kPronounSwap], 130);
  EXPECT_LT(seen[kPronounSwap], 270);
}

TEST_F(RandomTheoryModesTest, AMutatedInputKeepsItsLengthAndChangesSomeWords) {
  uint64_t seed = 1;
  int changed_some = 0;
  for (int run = 0; run < 50; ++run) {
    const Sentence s = ResponseInMode(kMutatedInputMode, seed);
    ASSERT_EQ(s.count, input_.count);
    EXPECT_TRUE(AllIdsInDictionary(s));
    int differing = 0;
    for (int p = 1; p <= s.count; ++p) differing += s.Word(p) != input_.Word(p);
    if (differing > 0) ++changed_some;
  }
  EXPECT_GT(changed_some, 40);
}

TEST_F(RandomTheoryTest, AFreshSentenceHasOneToTwentyDictionaryWords) {
  AddWords(30);
  uint64_t seed = 1;
  int shortest = 100;
  int longest = 0;
  for (int run = 0; run < 300; ++run) {
    const Sentence s = ResponseInMode(kFreshMode, seed);
    ASSERT_GE(s.count, 1);
    ASSERT_LE(s.count, 20);
    EXPECT_TRUE(AllIdsInDictionary(s));
    shortest = std::min<int>(shortest, s.count);
    longest = std::max<int>(longest, s.count);
  }
  EXPECT_EQ(shortest, 1);
  EXPECT_EQ(longest, 20);
}

TEST_F(RandomTheoryTest, WithAnEmptyDictionaryEveryRandomWordIsIdOne) {
  uint64_t seed = 1;
  for (int run = 0; run < 20; ++run) {
    const Sentence s = ResponseInMode(kFreshMode, seed);
    for (int p = 1; p <= s.count; ++p) EXPECT_EQ(s.Word(p), 1);
  }
}

TEST_F(RandomTheoryTest, AnEmptyInputMutatesAndSwapsToAnEmptySentence) {
  AddWords(5);
  theory_.Consider(Sentence{});
  EXPECT_EQ(ResponseInMode(kMutatedInputMode).count, 0);
  EXPECT_EQ(ResponseInMode(kPronounSwapMode).count, 0);
  EXPECT_GE(ResponseInMode(kFreshMode).count, 1);
  EXPECT_GE(ResponseInMode(kMutatedAlternateMode).count, 1);
}

TEST(RandomTheoryPronounSwapTest, SwapsEachPositionOnceByTheTable) {
  const struct {
    const char* dictionary;  // words known before the swap
    const char* input;
    const char* swapped;
  } kCases[] = {
      {"i", "you like me", "i like you"},
      {"am i", "are you ok", "am i ok"},
      {"i you", "are you ok", "are i ok"},  // "am" is not known
      {"you", "i am", "you am"},            // "are" is not known
      {"you i", "me", "you"},               // never "i"
      {"me i", "you", "i"},                 // never "me"
      {"you are", "am i are", "are you am"},
      {"", "i", "i"},  // "you" is not known: the word stays
      {"you me", "hello, world!", "hello , world!"},
      {"you me", "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.input) + " with known: " + c.dictionary);
    TempDir dir;
    Brain brain(dir.path(), {});
    RandomTheory theory(brain.theory_context());
    brain.TextToSentence(c.dictionary);
    theory.Consider(brain.TextToSentence(c.input));
    SeedRandom(SeedForMode(kPronounSwapMode));
    EXPECT_EQ(brain.SentenceToText(theory.Response()), c.swapped);
  }
}

TEST_F(RandomTheoryTest, TheAlternateSearchGivesUpAfter100Draws) {
  AddWords(10);
  // More records than tries: each try reads the record it draws.
  for (int i = 0; i < 101; ++i) {
    brain_.AddHistory(
        MakeHistoryRecord(S("w1 w2"), S("w3"), kGood));  // no alternate
  }
  IoOperationCounter io;
  const Sentence s = ResponseInMode(kMutatedAlternateMode);
  EXPECT_EQ(io.Count("orvanel.hst", "read"), 100);
  // The answer is the fresh sentence drawn before the search.
  EXPECT_GE(s.count, 1);
  EXPECT_LE(s.count, 20);
  EXPECT_TRUE(AllIdsInDictionary(s));
}

TEST_F(RandomTheoryTest, AHistoryOfAtMost100RecordsIsReadOnceForAllTries) {
  AddWords(10);
  const Sentence alternate = S("w5 w6 w7");
  // 100 records, one alternate among them at record 57.
  for (int i = 0; i < 100; ++i) {
    brain_.AddHistory(MakeHistoryRecord(S("w1 w2"), S("w3"), kGood,
                                        i == 57 ? alternate : Sentence{}));
  }
  uint64_t seed = 1;
  int found = 0;
  for (int run = 0; run < 30; ++run) {
    IoOperationCounter io;
    const Sentence s = ResponseInMode(kMutatedAlternateMode, seed);
    EXPECT_EQ(io.Count("orvanel.hst", "read"), 1);
    EXPECT_TRUE(AllIdsInDictionary(s));
    // A mutation of the alternate keeps its length, and one of its words
    // unless every place was drawn anew.
    if (s.count == 3 &&
        (s.Word(1) == alternate.Word(1) || s.Word(2) == alternate.Word(2) ||
         s.Word(3) == alternate.Word(3))) {
      ++found;
    }
  }
  // Each search of 100 tries misses record 57 with a chance of 37%.
  EXPECT_GT(found, 5);
}

TEST_F(RandomTheoryTest, AnEmptyHistoryIsNotSearched) {
  AddWords(10);
  IoOperationCounter io;
  const Sentence s = ResponseInMode(kMutatedAlternateMode);
  EXPECT_EQ(io.Count("orvanel.hst", "read"), 0);
  EXPECT_GE(s.count, 1);
  EXPECT_LE(s.count, 20);
}

TEST_F(RandomTheoryTest, AOneWordAlternateIsFoundAtOnceAndReplacedOnce) {
  AddWords(4);
  const Sentence alternate = S("w3");
  brain_.AddHistory(MakeHistoryRecord(S("w1"), S("w2"), kBad, alternate));
  uint64_t seed = 1;
  int kept = 0;
  for (int run = 0; run < 60; ++run) {
    IoOperationCounter io;
    const Sentence s = ResponseInMode(kMutatedAlternateMode, seed);
    EXPECT_EQ(io.Count("orvanel.hst", "read"), 1);
    ASSERT_EQ(s.count, 1);
    EXPECT_TRUE(AllIdsInDictionary(s));
    kept += s == alternate;
  }
  // The one replacement draws any of the 4 words, the old one included.
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 60);
}

TEST_F(RandomTheoryTest, AnAlternateAddedToTheHistoryIsUsedByTheNextCall) {
  AddWords(30);
  EXPECT_LE(ResponseInMode(kMutatedAlternateMode).count, 20);
  std::string alternate;
  for (int i = 1; i <= 25; ++i) alternate += " w" + std::to_string(i);
  brain_.AddHistory(MakeHistoryRecord(S("w1"), S("w2"), kGood, S(alternate)));
  EXPECT_EQ(ResponseInMode(kMutatedAlternateMode).count, 25);
}

TEST_F(RandomTheoryTest, ADamagedAlternateEndsWithRangeErrorNotACrash) {
  AddWords(10);
  // An alternate that claims 31 words: a mutation may draw position 31.
  brain_.AddHistory(
      MakeHistoryRecord(S("w1"), S("w2"), kGood, DamagedSentence(31, 2)));
  uint64_t seed = 1;
  int raised = 0;
  for (int run = 0; run < 40; ++run) {
    try {
      const Sentence s = ResponseInMode(kMutatedAlternateMode, seed);
      EXPECT_EQ(s.count, 31);  // written only inside the record
    } catch (const RangeError&) {
      ++raised;
    }
  }
  EXPECT_GT(raised, 0);
}

TEST_F(RandomTheoryTest, ASwapOfAnIdOutsideTheDictionaryRaisesRangeError) {
  AddWords(3);
  S("you i");
  const struct {
    const char* name;
    Sentence input;
  } kCases[] = {
      {"id 0 in use", Sentence::Of({1, 0})},
      {"a negative id", Sentence::Of({-2})},
      {"id 6000", Sentence::Of({1, 6000})},
      {"count 31", DamagedSentence(31, 1)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    theory_.Consider(c.input);
    EXPECT_THROW(ResponseInMode(kPronounSwapMode), RangeError);
  }
}

TEST_F(RandomTheoryTest, TwoAnswersInQuickSuccessionDiffer) {
  // With the clock's own seeding, re-seeding twice within one clock tick
  // must not repeat the previous answer.
  UseClockSeeding();
  AddWords(50);
  std::string input;
  for (int i = 1; i <= 25; ++i) input += " w" + std::to_string(i);
  theory_.Consider(S(input));
  Sentence previous = theory_.Response();
  int repeats = 0;
  for (int i = 0; i < 50; ++i) {
    const Sentence next = theory_.Response();
    repeats += next == previous;
    previous = next;
  }
  // Only two pronoun swaps in a row repeat (1 in 121 per pair).
  EXPECT_LT(repeats, 8);
}

}  // namespace
}  // namespace orvanel
