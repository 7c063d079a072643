// The two fuzzy matchers: scoring history records by shared words and
// ratings, the support of records with the same answer, and scan order.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "brain.h"
#include "history_brain_test.h"
#include "test_util.h"
#include "theories/fuzzy_matcher_theory.h"
#include "theory_registry.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::DamagedSentence;
using testing::MakeHistoryRecord;

// The one matcher class as the registry makes it for `order`.
FuzzyMatcherTheory MatcherFor(const TheoryContext& context, ScanOrder order) {
  if (order == ScanOrder::kFirstToLast) {
    return FuzzyMatcherTheory(context, kFuzzyMatcherID, "fuzzy matcher", order);
  }
  return FuzzyMatcherTheory(context, kFuzzyMatcher2ID, "fuzzy matcher 2",
                            order);
}

template <ScanOrder kOrder>
using Scanning = std::integral_constant<ScanOrder, kOrder>;

template <typename Order>
class FuzzyMatcherTest : public testing::HistoryBrainTest {
 protected:
  void Consider(const char* text) { matcher_.Consider(S(text)); }
  int32_t surety() const { return matcher_.surety(); }
  std::string response() { return brain_.SentenceToText(matcher_.Response()); }

  // The greeting history: a Neutral, a Bad, and a Bad record with an
  // alternate, all sharing the word "hi".
  void AddGreetingHistory(bool with_alternate) {
    Add("hi", "hello", kNeutral);
    Add("hi there", "hello", kBad);
    if (with_alternate) Add("hi you", "go away", kBad, "hello friend");
  }

  FuzzyMatcherTheory matcher_ =
      MatcherFor(brain_.theory_context(), Order::value);
};

using Matchers = ::testing::Types<Scanning<ScanOrder::kFirstToLast>,
                                  Scanning<ScanOrder::kLastToFirst>>;
TYPED_TEST_SUITE(FuzzyMatcherTest, Matchers);

TYPED_TEST(FuzzyMatcherTest,
           TheGreetingHistoryAnswersTheAlternateWithSurety40) {
  this->AddGreetingHistory(true);
  this->Consider("hi");
  EXPECT_EQ(this->response(), "hello friend");
  EXPECT_EQ(this->surety(), 40);
}

TYPED_TEST(FuzzyMatcherTest,
           WithoutItsAlternateTheGreetingHistoryEndsAtMinus18) {
  this->AddGreetingHistory(false);
  this->Consider("hi");
  EXPECT_EQ(this->response(), "hello");
  EXPECT_EQ(this->surety(), -18);
}

TYPED_TEST(FuzzyMatcherTest, NothingToMatchGivesSuretyZeroAndNoResponse) {
  this->Consider("hi");  // empty history
  EXPECT_EQ(this->surety(), 0);
  EXPECT_EQ(this->matcher_.Response(), Sentence{});

  this->AddGreetingHistory(true);
  this->Consider("");  // empty input
  EXPECT_EQ(this->surety(), 0);
  EXPECT_EQ(this->matcher_.Response(), Sentence{});
}

TYPED_TEST(FuzzyMatcherTest, OnlyBadOrPoorMatchesWithoutAlternatesGiveNothing) {
  this->Add("hi", "go away", kBad);
  this->Add("hi there", "whatever", kPoor);
  this->Add("bye", "ok", kGood);  // rated well, but shares no word
  this->Consider("hi");
  EXPECT_EQ(this->surety(), 0);
  EXPECT_EQ(this->matcher_.Response(), Sentence{});
}

TYPED_TEST(FuzzyMatcherTest, AnAlternateWeighsTwentyPerWordWhateverTheRating) {
  this->Add("hi you", "go away", kBad, "hello friend");
  this->Consider("hi you");
  EXPECT_EQ(this->response(), "hello friend");
  EXPECT_EQ(this->surety(), 80);  // 2 x 20, counted again in support
}

TYPED_TEST(FuzzyMatcherTest, EachPositionOfTheRecordCountsOnItsOwn) {
  this->Add("hello hello", "hi there", kGood);
  this->Consider("hello");
  EXPECT_EQ(this->response(), "hi there");
  EXPECT_EQ(this->surety(), 60);  // m = 2: 30, and 30 again
}

TYPED_TEST(FuzzyMatcherTest, AWordRepeatedInTheInputAddsNothingMore) {
  this->Add("hello", "hi there", kGood);
  this->Consider("hello hello");
  EXPECT_EQ(this->surety(), 30);  // m = 1: 15, and 15 again
}

TYPED_TEST(FuzzyMatcherTest, PunctuationMarksAreSharedWords) {
  this->Add("why ?", "because", kNeutral);
  this->Consider("what ?");
  EXPECT_EQ(this->response(), "because");
  EXPECT_EQ(this->surety(), 2);
}

TYPED_TEST(FuzzyMatcherTest, RecordsWithTheSameResponseSupportItByRating) {
  this->Add("hi", "hello", kGood);           // best: 15
  this->Add("hi there", "hello", kFair);     // 5
  this->Add("hi hi", "hello", kPoor);        // 2 x -10
  this->Add("bye", "hello", kGood);          // shares no word: 0
  this->Add("hi", "something else", kFair);  // another answer: 0
  this->Consider("hi");
  EXPECT_EQ(this->response(), "hello");
  EXPECT_EQ(this->surety(), 15 + 15 + 5 - 20);
}

TYPED_TEST(FuzzyMatcherTest, AResponseEqualToTheAlternateSupportsByRating) {
  // Chosen through the alternate (20), but the record's response is the
  // same sentence, so the support adds its Bad weight: the surety ends at 0
  // although there is an answer.
  this->Add("hi", "hello", kBad, "hello");
  this->Consider("hi");
  EXPECT_EQ(this->response(), "hello");
  EXPECT_EQ(this->surety(), 0);
}

TYPED_TEST(FuzzyMatcherTest, ARecordRatedAboveGoodWeighsNothing) {
  this->Add("hi", "hello", 200);
  this->Consider("hi");
  EXPECT_EQ(this->surety(), 0);
  EXPECT_EQ(this->matcher_.Response(), Sentence{});

  this->Add("hi", "hello", kGood);
  this->Add("hi", "hello", 5);
  this->Consider("hi");
  EXPECT_EQ(this->response(), "hello");
  EXPECT_EQ(this->surety(), 30);  // 15 + 15, and 0 for both damaged ratings
}

TYPED_TEST(FuzzyMatcherTest,
           ARecordRatedAboveGoodScoresNothingWithAnAlternate) {
  this->Add("hi", "go", 200, "hello");
  this->Consider("hi");
  EXPECT_EQ(this->surety(), 0);
  EXPECT_EQ(this->matcher_.Response(), Sentence{});
}

TYPED_TEST(FuzzyMatcherTest, ARecordAddedCountsFromTheNextConsider) {
  this->Consider("hi");
  EXPECT_EQ(this->surety(), 0);
  this->Add("hi", "hello", kFair);
  this->Consider("hi");
  EXPECT_EQ(this->surety(), 10);
}

TYPED_TEST(FuzzyMatcherTest, ARecordInputClaiming31WordsRaisesRangeError) {
  this->Add("hi", "hello", kGood);
  this->brain_.AddHistory(MakeHistoryRecord(
      DamagedSentence(31, this->brain_.WordId("hi")), this->S("x"), kGood));
  EXPECT_THROW(this->Consider("hi"), RangeError);
  // The next Consider starts afresh and meets the same record.
  EXPECT_THROW(this->Consider("hello"), RangeError);
}

TYPED_TEST(FuzzyMatcherTest, AChosenAlternateClaiming31WordsRaisesInSupport) {
  const int16_t hello = this->S("hello").Word(1);
  this->brain_.AddHistory(MakeHistoryRecord(this->S("hi"), this->S("go"), kGood,
                                            DamagedSentence(31, hello)));
  EXPECT_THROW(this->Consider("hi"), RangeError);
  // The answer stands as the first pass left it.
  EXPECT_EQ(this->surety(), 20);
  EXPECT_EQ(this->matcher_.Response().count, 31);
}

class FuzzyMatcherOrderTest
    : public FuzzyMatcherTest<Scanning<ScanOrder::kFirstToLast>> {
 protected:
  // Both matchers on the same history.
  FuzzyMatcherTheory backwards_ =
      MatcherFor(brain_.theory_context(), ScanOrder::kLastToFirst);
};

TEST_F(FuzzyMatcherOrderTest, EqualScoresGoToTheFirstOrTheLastRecord) {
  Add("hi", "hello", kNeutral);
  Add("hi", "hey", kNeutral);
  matcher_.Consider(S("hi"));
  backwards_.Consider(S("hi"));
  EXPECT_EQ(brain_.SentenceToText(matcher_.Response()), "hello");
  EXPECT_EQ(matcher_.surety(), 2);
  EXPECT_EQ(brain_.SentenceToText(backwards_.Response()), "hey");
  EXPECT_EQ(backwards_.surety(), 2);
}

TEST_F(FuzzyMatcherOrderTest, TheScanOrderDecidesWhichAlternateWins) {
  Add("hi", "go", kBad, "hello");          // 20 through its alternate
  Add("hi there", "hello", kPoor, "bye");  // 20 through its alternate
  matcher_.Consider(S("hi"));
  backwards_.Consider(S("hi"));
  // Forwards: "hello", supported by record 0's alternate (20) and by
  // record 1's response, rated Poor (-10).
  EXPECT_EQ(brain_.SentenceToText(matcher_.Response()), "hello");
  EXPECT_EQ(matcher_.surety(), 30);
  // Backwards: "bye", supported only by record 1's own alternate.
  EXPECT_EQ(brain_.SentenceToText(backwards_.Response()), "bye");
  EXPECT_EQ(backwards_.surety(), 40);
}

TEST_F(FuzzyMatcherOrderTest, AnErrorKeepsTheAnswerReachedSoFar) {
  Add("hi", "hello", kGood);
  brain_.AddHistory(MakeHistoryRecord(DamagedSentence(31, brain_.WordId("hi")),
                                      S("x"), kGood));
  // Forwards, record 0 has won before record 1 raises.
  EXPECT_THROW(matcher_.Consider(S("hi")), RangeError);
  EXPECT_EQ(matcher_.surety(), 15);
  EXPECT_EQ(brain_.SentenceToText(matcher_.Response()), "hello");
  // Backwards, the damaged record comes first.
  EXPECT_THROW(backwards_.Consider(S("hi")), RangeError);
  EXPECT_EQ(backwards_.surety(), 0);
  EXPECT_EQ(backwards_.Response(), Sentence{});
}

}  // namespace
}  // namespace orvanel
