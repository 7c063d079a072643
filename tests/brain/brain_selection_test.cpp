// The brain's registry, Best Response, Wild Response and the Think driver,
// run on test theorizers whose sureties are fixed and whose calls are
// counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arules_theory.h"
#include "brain.h"
#include "errors.h"
#include "fuzzy_matcher_theory.h"
#include "random.h"
#include "random_theory.h"
#include "temp_dir.h"
#include "test_util.h"

namespace orvanel {
namespace {

using testing::TempDir;

// A theorizer with a fixed surety. Its n-th GetResponse answers
// [ID, n], so a test can tell which call a response came from.
class FakeTheorizer : public TTheorizer {
 public:
  FakeTheorizer(TOrvanelBrain& brain, int32_t id, int32_t surety,
                std::vector<int32_t>* think_log)
      : TTheorizer(brain), surety_(surety), think_log_(think_log) {
    ID = id;
  }

  TSentence GetResponse() override {
    ++get_response_calls;
    return TSentence::Of(
        {static_cast<int16_t>(ID), static_cast<int16_t>(get_response_calls)});
  }
  int32_t GetSurety() const override {
    ++get_surety_calls;
    return surety_;
  }
  void Consider(TSentence input) override {
    ++consider_calls;
    last_input = input;
    if (on_consider) on_consider();
  }
  void Think() override {
    think_log_->push_back(ID);
    if (on_think) on_think();
  }

  void set_surety(int32_t surety) { surety_ = surety; }

  int consider_calls = 0;
  mutable int get_surety_calls = 0;
  int get_response_calls = 0;
  TSentence last_input;
  std::function<void()> on_consider;
  std::function<void()> on_think;

 private:
  int32_t surety_;
  std::vector<int32_t>* think_log_;
};

class BrainSelectionTest : public ::testing::Test {
 protected:
  // Builds a brain whose theorizers have IDs 1, 2, ... and these sureties.
  void MakeBrain(const std::vector<int32_t>& sureties) {
    fakes_.clear();
    brain_ = std::make_unique<TOrvanelBrain>(
        dir_.path(), [&](TOrvanelBrain& brain) {
          TOrvanelBrain::TheorizerList list;
          for (size_t i = 0; i < sureties.size(); ++i) {
            auto fake = std::make_unique<FakeTheorizer>(
                brain, static_cast<int32_t>(i + 1), sureties[i], &think_log_);
            fakes_.push_back(fake.get());
            list.push_back(std::move(fake));
          }
          return list;
        });
  }

  FakeTheorizer& Fake(size_t index) { return *fakes_.at(index); }

  void ExpectNoAnswer() {
    EXPECT_EQ(brain_->Response(), TSentence{});
    EXPECT_EQ(brain_->Surety(), kNoSurety);
    EXPECT_EQ(brain_->ResponseID(), 0);
  }

  const TSentence kInput = TSentence::Of({3, 1, 4});
  TempDir dir_;
  std::unique_ptr<TOrvanelBrain> brain_;
  std::vector<FakeTheorizer*> fakes_;
  std::vector<int32_t> think_log_;
};

TEST(BrainRegistryTest, AFreshBrainHoldsTheFourTheoriesInRegistryOrder) {
  TempDir dir;
  TOrvanelBrain brain(dir.path());
  const auto& theorizers = brain.Theorizers();
  ASSERT_EQ(theorizers.size(), 4u);
  EXPECT_NE(dynamic_cast<TRandomTheory*>(theorizers[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<TFuzzyMatcherTheory*>(theorizers[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<TFuzzyMatcher2Theory*>(theorizers[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<TARulesTheory*>(theorizers[3].get()), nullptr);
  EXPECT_EQ(theorizers[0]->ID, 100);
  EXPECT_EQ(theorizers[1]->ID, 200);
  EXPECT_EQ(theorizers[2]->ID, 300);
  EXPECT_EQ(theorizers[3]->ID, 4000);
  for (const auto& theorizer : theorizers) {
    EXPECT_EQ(&theorizer->Brain, &brain);
  }

  EXPECT_EQ(brain.Response(), TSentence{});
  EXPECT_EQ(brain.Surety(), 0);
  EXPECT_EQ(brain.ResponseID(), 0);
  EXPECT_FALSE(brain.StopThinking);
  EXPECT_EQ(brain.WordCount(), 0);
  EXPECT_FALSE(brain.HistoryOpen());
  EXPECT_EQ(brain.DictFileName(), dir.File("orvanel.dic"));
  EXPECT_EQ(brain.HistoryFileName(), dir.File("orvanel.hst"));
  EXPECT_EQ(brain.RulesFileName(), dir.File("orvanel.ars"));
  // Creating the brain touches no file.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BrainRegistryTest, WithoutADirectoryTheFilesAreFoundByBareName) {
  TOrvanelBrain brain;
  EXPECT_EQ(brain.DictFileName(), "orvanel.dic");
  EXPECT_EQ(brain.HistoryFileName(), "orvanel.hst");
  EXPECT_EQ(brain.RulesFileName(), "orvanel.ars");
}

TEST_F(BrainSelectionTest, EqualBestSuretiesAreDrawnEvenly) {
  MakeBrain({5, 9, 9, 2});
  SeedRandom(2024);
  constexpr int kRuns = 2000;
  int chose_second = 0;
  int chose_third = 0;
  for (int run = 0; run < kRuns; ++run) {
    brain_->BestResponse(kInput);
    ASSERT_EQ(brain_->Surety(), 9);
    const int32_t id = brain_->ResponseID();
    ASSERT_TRUE(id == 2 || id == 3) << id;
    EXPECT_EQ(brain_->Response().Word(1), id);
    (id == 2 ? chose_second : chose_third) += 1;
  }
  EXPECT_GE(chose_second, kRuns * 40 / 100);
  EXPECT_LE(chose_second, kRuns * 60 / 100);
  EXPECT_GE(chose_third, kRuns * 40 / 100);
  EXPECT_LE(chose_third, kRuns * 60 / 100);

  // In the first pass the first and then the second take the lead, each
  // answering once; the third only equals the best and the fourth is lower.
  // The draw asks the winner once more.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Fake(i).consider_calls, kRuns) << i;
  EXPECT_EQ(Fake(0).get_response_calls, kRuns);
  EXPECT_EQ(Fake(1).get_response_calls, kRuns + chose_second);
  EXPECT_EQ(Fake(2).get_response_calls, chose_third);
  EXPECT_EQ(Fake(3).get_response_calls, 0);
}

TEST_F(BrainSelectionTest, NoSuretyAboveMinus100000LeavesNoAnswer) {
  MakeBrain({-100000, -100001, INT32_MIN});
  SeedRandom(11);
  brain_->BestResponse(kInput);
  ExpectNoAnswer();
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Fake(i).consider_calls, 1) << i;
    EXPECT_EQ(Fake(i).get_response_calls, 0) << i;
  }
  // Nothing was drawn: the generator stands where the seed put it.
  const int32_t next = Random(1000000);
  SeedRandom(11);
  EXPECT_EQ(Random(1000000), next);
}

TEST_F(BrainSelectionTest, ASingleBestIsAskedForItsResponseTwice) {
  MakeBrain({3, 7, -5, 6});
  brain_->BestResponse(kInput);
  EXPECT_EQ(brain_->Surety(), 7);
  EXPECT_EQ(brain_->ResponseID(), 2);
  EXPECT_EQ(Fake(1).get_response_calls, 2);
  // The response kept is the one made by the second call.
  EXPECT_EQ(brain_->Response(), TSentence::Of({2, 2}));
  EXPECT_EQ(Fake(0).get_response_calls, 1);  // led until the second came
  EXPECT_EQ(Fake(2).get_response_calls, 0);
  EXPECT_EQ(Fake(3).get_response_calls, 0);
}

TEST_F(BrainSelectionTest, EveryTheorizerConsidersTheSameInputInOrder) {
  MakeBrain({1, 2, 3});
  std::vector<int32_t> order;
  for (size_t i = 0; i < 3; ++i) {
    Fake(i).on_consider = [&order, i, this] { order.push_back(Fake(i).ID); };
  }
  brain_->BestResponse(kInput);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3}));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Fake(i).last_input, kInput) << i;
}

TEST_F(BrainSelectionTest, EachRequestStartsFromNoAnswer) {
  MakeBrain({40});
  brain_->BestResponse(kInput);
  EXPECT_EQ(brain_->Surety(), 40);
  Fake(0).set_surety(-100000);
  brain_->BestResponse(kInput);
  ExpectNoAnswer();
}

TEST_F(BrainSelectionTest, AnErrorInATheorizerKeepsTheAnswerReachedSoFar) {
  MakeBrain({5, 8, 9});
  Fake(1).on_consider = [] { throw RangeError("sentence position 31"); };
  EXPECT_THROW(brain_->BestResponse(kInput), RangeError);
  EXPECT_EQ(brain_->Surety(), 5);
  EXPECT_EQ(brain_->ResponseID(), 1);
  EXPECT_EQ(Fake(2).consider_calls, 0);
}

TEST_F(BrainSelectionTest, WildResponseTakesAStandingAnswerWithoutConsider) {
  MakeBrain({-200000, 10, 20});
  SeedRandom(5);
  std::vector<int> chosen(3, 0);
  for (int run = 0; run < 300; ++run) {
    brain_->WildResponse();
    const int32_t id = brain_->ResponseID();
    ASSERT_GE(id, 1);
    ASSERT_LE(id, 3);
    ++chosen[static_cast<size_t>(id - 1)];
    // The chosen one's surety stands as it is, even below -100000.
    const int32_t expected_surety[] = {-200000, 10, 20};
    EXPECT_EQ(brain_->Surety(), expected_surety[id - 1]);
    EXPECT_EQ(brain_->Response().Word(1), id);
  }
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GT(chosen[i], 60) << i;  // 100 expected
    EXPECT_EQ(Fake(i).consider_calls, 0) << i;
    EXPECT_EQ(Fake(i).get_response_calls, chosen[i]) << i;
  }
}

TEST_F(BrainSelectionTest, AnEmptyRegistryGivesNoAnswerAndDrawsNothing) {
  MakeBrain({});
  brain_->BestResponse(kInput);
  ExpectNoAnswer();

  SeedRandom(3);
  brain_->WildResponse();
  ExpectNoAnswer();
  const int32_t next = Random(1000000);
  SeedRandom(3);
  EXPECT_EQ(Random(1000000), next);  // not re-seeded

  brain_->StopThinking = true;
  brain_->Think();
  EXPECT_FALSE(brain_->StopThinking);
}

TEST(BrainWildResponseTest, AFreshBrainAnswersFromTheInitialState) {
  TempDir dir;
  TOrvanelBrain brain(dir.path());
  SeedRandom(8);
  for (int run = 0; run < 40; ++run) {
    brain.WildResponse();
    EXPECT_EQ(brain.Surety(), 0);
    const int32_t id = brain.ResponseID();
    EXPECT_TRUE(id == 100 || id == 200 || id == 300 || id == 4000) << id;
    if (id != 100) {
      EXPECT_EQ(brain.Response(), TSentence{});
    }
  }
  // No theory considered anything, so the rules file was not even looked at.
  EXPECT_FALSE(dir.Exists("orvanel.ars"));
}

TEST_F(BrainSelectionTest, ThinkRunsEveryStepInRegistryOrder) {
  MakeBrain({0, 0, 0, 0});
  brain_->Think();
  EXPECT_EQ(think_log_, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_FALSE(brain_->StopThinking);
}

TEST_F(BrainSelectionTest, ThinkWithAStopAlreadyRequestedRunsNothing) {
  MakeBrain({0, 0, 0, 0});
  brain_->StopThinking = true;
  brain_->Think();
  EXPECT_TRUE(think_log_.empty());
  EXPECT_FALSE(brain_->StopThinking);
}

TEST_F(BrainSelectionTest, AStopDuringAStepEndsThinkAfterThatStep) {
  MakeBrain({0, 0, 0, 0});
  Fake(1).on_think = [this] { brain_->StopThinking = true; };
  brain_->Think();
  EXPECT_EQ(think_log_, (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(brain_->StopThinking);
}

TEST_F(BrainSelectionTest, AStopDuringTheLastStepStaysRequested) {
  MakeBrain({0, 0, 0, 0});
  Fake(3).on_think = [this] { brain_->StopThinking = true; };
  brain_->Think();
  EXPECT_EQ(think_log_, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(brain_->StopThinking);
}

TEST_F(BrainSelectionTest, AFailingStepSkipsTheRemainingSteps) {
  MakeBrain({0, 0, 0});
  Fake(0).on_think = [] { throw IoError("orvanel.ars: cannot write"); };
  EXPECT_THROW(brain_->Think(), IoError);
  EXPECT_EQ(think_log_, (std::vector<int32_t>{1}));
}

}  // namespace
}  // namespace orvanel
