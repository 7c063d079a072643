// The contract every theory meets, run once per theory: construction,
// initial state, a surety that stands until the next Consider, and
// responses handed out as copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "brain.h"
#include "rules/rules_theory.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "theories/random_theory.h"
#include "theory_registry.h"
#include "util/random.h"

namespace orvanel {
namespace {

using testing::MakeHistoryRecord;
using testing::MakeRule;
using testing::TempDir;
using testing::WriteRulesFile;

// What sets one theory apart from the others in this suite; the theory is
// the one the registry makes under kID.
struct RandomTraits {
  // Handed to MakeTheory and later compared with the theory's id(), so it must be a number the
  // registry knows.
  static constexpr int32_t kID = 100;
  static constexpr bool kKeepsItsResponse = false;  // makes one per call
  static constexpr bool kLearns = false;
};
struct FuzzyMatcherTraits {
  static constexpr int32_t kID = 200;
  static constexpr bool kKeepsItsResponse = true;
  static constexpr bool kLearns = false;
};
struct FuzzyMatcher2Traits {
  static constexpr int32_t kID = 300;
  static constexpr bool kKeepsItsResponse = true;
  static constexpr bool kLearns = false;
};
struct RulesTraits {
  static constexpr int32_t kID = 4000;
  static constexpr bool kKeepsItsResponse = true;
  // Think may rewrite the rules file for this theory, so the check that the file stays unchanged
  // leaves it out.
  static constexpr bool kLearns = true;
};

// Each test runs once per traits type with a new directory, brain and theory. The base class
// depends on the template argument, so test bodies reach members through this-> and the traits
// through TestFixture::T.
template <typename Traits>
class TheorizerContractTest : public ::testing::Test {
 protected:
  using T = Traits;

  // A history and a rules file that every theory can answer from.
  void GiveSomethingToAnswerFrom() {
    // A failed ASSERT_TRUE returns from this helper only, and it needs a function that returns
    // void.
    ASSERT_TRUE(brain_.OpenHistory());
    brain_.AddHistory(MakeHistoryRecord(S("my colour is red"), S("red is nice"),
                                        kGood, S("i like red")));
    brain_.AddHistory(
        MakeHistoryRecord(S("my colour is blue"), S("blue is nice"), kFair));
    // All five words occur in the texts stored above, so the dictionary has met them before the
    // rule is built.
    const int16_t my = Id("my"), colour = Id("colour"), is = Id("is"),
                  i = Id("i"), like = Id("like");
    // The -4 is a variable: for "my colour is green" it takes "green", and the template turns that
    // into "i like green".
    WriteRulesFile(dir_, {MakeRule(Sentence::Of({my, colour, is, -4}),
                                   Sentence::Of({i, like, -4}), 3)});
  }

  Sentence S(const std::string& text) { return brain_.TextToSentence(text); }
  int16_t Id(const std::string& word) {
    return static_cast<int16_t>(brain_.WordId(word));
  }

  // Members are built in this order and destroyed in reverse. The brain needs the directory's path
  // and the theory needs the brain's context, so the declarations must not be reordered.
  TempDir dir_;
  Brain brain_{dir_.path(), {}};
  const std::unique_ptr<Theorizer> made_ =
      MakeTheory(T::kID, brain_.theory_context());
  Theorizer& theory_ = *made_;
};

using Theories = ::testing::Types<RandomTraits, FuzzyMatcherTraits,
                                  FuzzyMatcher2Traits, RulesTraits>;
TYPED_TEST_SUITE(TheorizerContractTest, Theories);

TYPED_TEST(TheorizerContractTest, ConstructionSetsTheIdAndTouchesNoFile) {
  EXPECT_EQ(this->theory_.id(), TestFixture::T::kID);
  EXPECT_EQ(&this->theory_.context(), &this->brain_.theory_context());
  EXPECT_EQ(&this->theory_.context().history(), &this->brain_);
  // No history is opened in this test, so any file here would come from building the brain or the
  // theory.
  EXPECT_TRUE(std::filesystem::is_empty(this->dir_.path()));
}

TYPED_TEST(TheorizerContractTest, BeforeAnyConsiderTheSuretyIsZero) {
  // There is material to answer from, so the zero below means nothing was considered, not that
  // nothing was found.
  this->GiveSomethingToAnswerFrom();
  EXPECT_EQ(this->theory_.surety(), 0);
  if constexpr (TestFixture::T::kKeepsItsResponse) {
    EXPECT_EQ(this->theory_.Response(), Sentence{});
  }
}

TYPED_TEST(TheorizerContractTest, TheSuretyStandsUntilTheNextConsider) {
  this->GiveSomethingToAnswerFrom();
  // A fixed seed makes the random theory's choices repeat from run to run.
  SeedRandom(31);
  this->theory_.Consider(this->S("my colour is green"));
  const int32_t surety = this->theory_.surety();
  EXPECT_NE(surety, 0);  // every theory has an answer here
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(this->theory_.surety(), surety);
    // The random theory makes a new sentence on each call, and even that must not move the surety.
    this->theory_.Response();
    EXPECT_EQ(this->theory_.surety(), surety);
  }
}

TYPED_TEST(TheorizerContractTest, EveryResponseIsTheCallersOwnCopy) {
  this->GiveSomethingToAnswerFrom();
  SeedRandom(32);
  this->theory_.Consider(this->S("my colour is green"));
  const Sentence first = this->theory_.Response();
  Sentence mine = this->theory_.Response();
  // The copy is wiped completely, both count and ids, so any link back to the theory's kept answer
  // would show in the next response.
  mine.count = 0;
  mine.words.fill(-1);
  const Sentence again = this->theory_.Response();
  if constexpr (TestFixture::T::kKeepsItsResponse) {
    EXPECT_EQ(again, first);
    // Without this, two empty responses would also pass as equal.
    EXPECT_GT(first.count, 0);
  } else {
    EXPECT_GT(again.count, 0);  // the theory's own input was not touched
  }
}

TYPED_TEST(TheorizerContractTest, TheAnswerDescribesTheLastConsiderOnly) {
  this->GiveSomethingToAnswerFrom();
  SeedRandom(33);
  this->theory_.Consider(this->S("my colour is red"));
  this->theory_.Consider(this->S("my colour is blue"));

  // The new theory has seen only "blue". Anything the first one carried over from "red" would show
  // as a difference between them.
  const std::unique_ptr<Theorizer> made_fresh =
      MakeTheory(TestFixture::T::kID, this->brain_.theory_context());
  Theorizer& fresh = *made_fresh;
  fresh.Consider(this->S("my colour is blue"));
  if constexpr (TestFixture::T::kKeepsItsResponse) {
    EXPECT_EQ(this->theory_.surety(), fresh.surety());
    EXPECT_EQ(this->theory_.Response(), fresh.Response());
    EXPECT_EQ(this->theory_.id(), fresh.id());
  } else {
    // The two theories draw at different points of the random sequence, so only the range of the
    // surety can be checked.
    EXPECT_GE(this->theory_.surety(), 1);
    EXPECT_LE(this->theory_.surety(), 120);
  }
}

TYPED_TEST(TheorizerContractTest, ThinkLeavesTheCurrentAnswerAlone) {
  this->GiveSomethingToAnswerFrom();
  SeedRandom(34);
  this->theory_.Consider(this->S("my colour is green"));
  const int32_t surety = this->theory_.surety();
  const Sentence response = this->theory_.Response();
  // Read after Consider and before Think, so a difference can only be Think's doing.
  const auto rules_before = this->dir_.ReadBytes("orvanel.ars");
  this->theory_.Think();
  EXPECT_EQ(this->theory_.surety(), surety);
  if constexpr (TestFixture::T::kKeepsItsResponse) {
    EXPECT_EQ(this->theory_.Response(), response);
  }
  if constexpr (!TestFixture::T::kLearns) {
    EXPECT_EQ(this->dir_.ReadBytes("orvanel.ars"), rules_before);
  }
}

}  // namespace
}  // namespace orvanel
