// The contract every theory meets, run once per theory: construction,
// initial state, a surety that stands until the next Consider, and
// responses handed out as copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "arules_theory.h"
#include "brain.h"
#include "fuzzy_matcher_theory.h"
#include "random.h"
#include "random_theory.h"
#include "temp_dir.h"
#include "test_util.h"

namespace orvanel {
namespace {

using testing::MakeHistoryRec;
using testing::MakeRule;
using testing::TempDir;
using testing::WriteRulesFile;

// What sets one theory apart from the others in this suite.
template <typename Theory>
struct Traits;
// The primary template is only declared, so a theory added to the type list without its own
// specialization fails to compile.
template <>
struct Traits<TRandomTheory> {
  static constexpr int32_t kID = 100;
  static constexpr bool kKeepsItsResponse = false;  // makes one per call
  static constexpr bool kLearns = false;
};
template <>
struct Traits<TFuzzyMatcherTheory> {
  static constexpr int32_t kID = 200;
  static constexpr bool kKeepsItsResponse = true;
  static constexpr bool kLearns = false;
};
template <>
struct Traits<TFuzzyMatcher2Theory> {
  static constexpr int32_t kID = 300;
  static constexpr bool kKeepsItsResponse = true;
  static constexpr bool kLearns = false;
};
template <>
struct Traits<TARulesTheory> {
  static constexpr int32_t kID = 4000;
  static constexpr bool kKeepsItsResponse = true;
  // Think may rewrite the rules file for this theory, so the check that the file stays the same
  // byte for byte leaves it out.
  static constexpr bool kLearns = true;
};

template <typename Theory>
class TheorizerContractTest : public ::testing::Test {
 protected:
  using T = Traits<Theory>;

  // A history and a rules file that every theory can answer from.
  void GiveSomethingToAnswerFrom() {
    // A failed ASSERT returns from this helper alone, which must therefore be void; the calling
    // test goes on.
    ASSERT_TRUE(brain_.OpenHistory());
    brain_.AddHistory(MakeHistoryRec(S("my colour is red"), S("red is nice"),
                                     kGood, S("i like red")));
    brain_.AddHistory(
        MakeHistoryRec(S("my colour is blue"), S("blue is nice"), kFair));
    // These ids exist only once the history texts above have been tokenized: "i" and "like" come
    // from the alternate "i like red". Looked up earlier they would be 0, the result for an
    // unknown word.
    const int16_t my = Id("my"), colour = Id("colour"), is = Id("is"),
                  i = Id("i"), like = Id("like");
    // A negative id refers to a position of the input: with -4, "my colour is green" fits the
    // pattern and the template gives "i like green".
    WriteRulesFile(dir_, {MakeRule(TSentence::Of({my, colour, is, -4}),
                                   TSentence::Of({i, like, -4}), 3)});
  }

  // Tokenizing adds unknown words to the dictionary, so a query word that no record holds, such as
  // "green", still gets an id.
  TSentence S(const std::string& text) { return brain_.TextToSentence(text); }
  int16_t Id(const std::string& word) {
    return static_cast<int16_t>(brain_.WordId(word));
  }

  // Each of these members is built from the one before it, so their order must stay. Destruction
  // runs backwards and removes the directory last.
  TempDir dir_;
  TOrvanelBrain brain_{dir_.path(), {}};
  Theory theory_{brain_};
};

using Theories = ::testing::Types<TRandomTheory, TFuzzyMatcherTheory,
                                  TFuzzyMatcher2Theory, TARulesTheory>;
TYPED_TEST_SUITE(TheorizerContractTest, Theories);

TYPED_TEST(TheorizerContractTest, ConstructionSetsTheIdAndTouchesNoFile) {
  EXPECT_EQ(this->theory_.ID, TestFixture::T::kID);
  EXPECT_EQ(&this->theory_.Brain, &this->brain_);
  EXPECT_TRUE(std::filesystem::is_empty(this->dir_.path()));
}

// History and rules at hand are not enough: the surety stays 0 until Consider has run. The
// response is compared only for theories that keep one, as the random theory makes a new one per
// call.
TYPED_TEST(TheorizerContractTest, BeforeAnyConsiderTheSuretyIsZero) {
  this->GiveSomethingToAnswerFrom();
  EXPECT_EQ(this->theory_.GetSurety(), 0);
  if constexpr (TestFixture::T::kKeepsItsResponse) {
    EXPECT_EQ(this->theory_.GetResponse(), TSentence{});
  }
}

TYPED_TEST(TheorizerContractTest, TheSuretyStandsUntilTheNextConsider) {
  this->GiveSomethingToAnswerFrom();
  // The seed makes the random theory's draws the same from run to run.
  SeedRandom(31);
  this->theory_.Consider(this->S("my colour is green"));
  const int32_t surety = this->theory_.GetSurety();
  EXPECT_NE(surety, 0);  // every theory has an answer here
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(this->theory_.GetSurety(), surety);
    // The result is dropped on purpose. For the random theory this call builds a new response, and
    // doing so must not change the surety.
    this->theory_.GetResponse();
    EXPECT_EQ(this->theory_.GetSurety(), surety);
  }
}

TYPED_TEST(TheorizerContractTest, EveryResponseIsTheCallersOwnCopy) {
  this->GiveSomethingToAnswerFrom();
  SeedRandom(32);
  this->theory_.Consider(this->S("my colour is green"));
  const TSentence first = this->theory_.GetResponse();
  TSentence mine = this->theory_.GetResponse();
  // Overwrites the whole copy. If it shared storage with the theory, the next response would come
  // back with Count 0.
  mine.Count = 0;
  mine.Words.fill(-1);
  const TSentence again = this->theory_.GetResponse();
  if constexpr (TestFixture::T::kKeepsItsResponse) {
    EXPECT_EQ(again, first);
    EXPECT_GT(first.Count, 0);
  } else {
    EXPECT_GT(again.Count, 0);  // the theory's own input was not touched
  }
}

TYPED_TEST(TheorizerContractTest, TheAnswerDescribesTheLastConsiderOnly) {
  this->GiveSomethingToAnswerFrom();
  SeedRandom(33);
  this->theory_.Consider(this->S("my colour is red"));
  this->theory_.Consider(this->S("my colour is blue"));

  // A second theory on the same brain that never saw the "red" input; a difference between the two
  // would be something left over from the first Consider.
  TypeParam fresh(this->brain_);
  fresh.Consider(this->S("my colour is blue"));
  if constexpr (TestFixture::T::kKeepsItsResponse) {
    EXPECT_EQ(this->theory_.GetSurety(), fresh.GetSurety());
    EXPECT_EQ(this->theory_.GetResponse(), fresh.GetResponse());
    EXPECT_EQ(this->theory_.ID, fresh.ID);
  } else {
    // Two random theories need not draw alike, so only the range of the surety is checked.
    EXPECT_GE(this->theory_.GetSurety(), 1);
    EXPECT_LE(this->theory_.GetSurety(), 120);
  }
}

TYPED_TEST(TheorizerContractTest, ThinkLeavesTheCurrentAnswerAlone) {
  this->GiveSomethingToAnswerFrom();
  SeedRandom(34);
  this->theory_.Consider(this->S("my colour is green"));
  const int32_t surety = this->theory_.GetSurety();
  const TSentence response = this->theory_.GetResponse();
  const auto rules_before = this->dir_.ReadBytes("orvanel.ars");
  this->theory_.Think();
  EXPECT_EQ(this->theory_.GetSurety(), surety);
  if constexpr (TestFixture::T::kKeepsItsResponse) {
    EXPECT_EQ(this->theory_.GetResponse(), response);
  }
  if constexpr (!TestFixture::T::kLearns) {
    EXPECT_EQ(this->dir_.ReadBytes("orvanel.ars"), rules_before);
  }
}

}  // namespace
}  // namespace orvanel
