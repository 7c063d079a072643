// The brain's registry, Best Response, Wild Response and the Think driver,
// run on test theorizers whose sureties are fixed and whose calls are
// counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "brain.h"
#include "rules/rules_theory.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "theories/fuzzy_matcher_theory.h"
#include "theories/random_theory.h"
#include "theory_registry.h"
#include "util/errors.h"
#include "util/random.h"

namespace orvanel {
namespace {

using testing::TempDir;

// A theorizer with a fixed surety. Its n-th Response answers
// [ID, n], so a test can tell which call a response came from.
class FakeTheorizer : public Theorizer {
 public:
  // The log is shared by pointer with the other fakes of the same brain, so one vector records the
  // order in which different theorizers ran. The fake does not own it.
  FakeTheorizer(Brain& brain, int32_t id, int32_t surety,
                std::vector<int32_t>* think_log)
      : Theorizer(brain.theory_context()),
        surety_(surety),
        think_log_(think_log) {
    // Set in the body because a member inherited from the base class cannot appear in this
    // constructor's initializer list.
    id_ = id;
  }

  // The counter goes up before the sentence is built, so the first call answers n = 1: theorizer 2
  // says [2, 1], then [2, 2]. Both words are narrowed to 16 bits, so a test must keep IDs and call
  // counts within 32767.
  Sentence Response() override {
    ++get_response_calls;
    return Sentence::Of(
        {static_cast<int16_t>(id_), static_cast<int16_t>(get_response_calls)});
  }
  int32_t surety() const override {
    ++get_surety_calls;
    return surety_;
  }
  // The call and its input are recorded before the hook runs, so a hook that throws still leaves
  // them to be checked.
  void Consider(Sentence input) override {
    ++consider_calls;
    last_input = input;
    if (on_consider) on_consider();
  }
  // Logging the ID first means a step that throws or requests a stop still shows in the log as
  // having run.
  void Think() override {
    think_log_->push_back(id_);
    if (on_think) on_think();
  }
  std::string_view ShortName() const override { return "fake"; }

  // Lets a test change the surety between two requests to the same brain, keeping the call
  // counters.
  void set_surety(int32_t surety) { surety_ = surety; }

  int consider_calls = 0;
  // Mutable because surety() is const yet counts its calls.
  mutable int get_surety_calls = 0;
  int get_response_calls = 0;
  Sentence last_input;
  // The hooks are empty unless a test sets them. They run last in Consider and Think and may
  // throw, which is how the tests make a theorizer fail.
  std::function<void()> on_consider;
  std::function<void()> on_think;

 private:
  int32_t surety_;
  std::vector<int32_t>* think_log_;
};

// The brain owns the fakes, and the fixture keeps plain pointers to them in registry position
// order. Those pointers are good only until the next MakeBrain replaces the brain.
class BrainSelectionTest : public ::testing::Test {
 protected:
  // Builds a brain whose theorizers have IDs 1, 2, ... and these sureties.
  void MakeBrain(const std::vector<int32_t>& sureties) {
    // Some tests call MakeBrain in a loop, and the old pointers would dangle once the earlier
    // brain is destroyed. The think log is not cleared here, so a test that compares it should
    // build one brain only.
    fakes_.clear();
    // The list is built while the new brain is still being made. At that point brain_ is null or
    // still holds the earlier brain, so the callback must use its own parameter.
    brain_ = std::make_unique<Brain>(dir_.path(), [&](Brain& brain) {
      Brain::TheorizerList list;
      for (size_t i = 0; i < sureties.size(); ++i) {
        // Position i gets ID i + 1, so no fake has ID 0, the value that stands for no answer.
        // Tests go back from ID to position by subtracting 1.
        auto fake = std::make_unique<FakeTheorizer>(
            brain, static_cast<int32_t>(i + 1), sureties[i], &think_log_);
        // The pointer has to be taken before the move, which leaves the local unique_ptr null.
        fakes_.push_back(fake.get());
        list.push_back(std::move(fake));
      }
      return list;
    });
  }

  // at() throws on an index past the last fake instead of reading beyond the vector.
  FakeTheorizer& Fake(size_t index) { return *fakes_.at(index); }

  // The three values go together. Checking them all catches a request that clears one but leaves
  // another standing from an earlier answer.
  void ExpectNoAnswer() {
    EXPECT_EQ(brain_->response(), Sentence{});
    EXPECT_EQ(brain_->surety(), kNoSurety);
    EXPECT_EQ(brain_->response_id(), 0);
  }

  const Sentence kInput = Sentence::Of({3, 1, 4});
  // Declared before brain_, so it is destroyed after it and the directory outlasts the brain that
  // was given its path.
  TempDir dir_;
  std::unique_ptr<Brain> brain_;
  std::vector<FakeTheorizer*> fakes_;
  std::vector<int32_t> think_log_;
};

TEST(BrainRegistryTest, AFreshBrainHoldsTheFourTheoriesInRegistryOrder) {
  TempDir dir;
  Brain brain(dir.path());
  const auto& theorizers = brain.theorizers();
  // An ASSERT, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(theorizers.size(), 4u);
  // dynamic_cast gives null for any other class, so this pins the concrete type at the position
  // and not just the count.
  EXPECT_NE(dynamic_cast<RandomTheory*>(theorizers[0].get()), nullptr);
  // The one matcher class, once for each scan order.
  const auto* first = dynamic_cast<FuzzyMatcherTheory*>(theorizers[1].get());
  const auto* last = dynamic_cast<FuzzyMatcherTheory*>(theorizers[2].get());
  EXPECT_NE(first, nullptr);
  EXPECT_NE(last, nullptr);
  // EXPECT_NE does not end the test, so the pointer needs its own check before it is used.
  if (first != nullptr) {
    EXPECT_EQ(first->order(), ScanOrder::kFirstToLast);
  }
  if (last != nullptr) {
    EXPECT_EQ(last->order(), ScanOrder::kLastToFirst);
  }
  EXPECT_NE(dynamic_cast<RulesTheory*>(theorizers[3].get()), nullptr);
  EXPECT_EQ(theorizers[0]->id(), 100);
  EXPECT_EQ(theorizers[1]->id(), 200);
  EXPECT_EQ(theorizers[2]->id(), 300);
  EXPECT_EQ(theorizers[3]->id(), 4000);
  EXPECT_EQ(theorizers[0]->ShortName(), "random");
  EXPECT_EQ(theorizers[1]->ShortName(), "fuzzy matcher");
  EXPECT_EQ(theorizers[2]->ShortName(), "fuzzy matcher 2");
  EXPECT_EQ(theorizers[3]->ShortName(), "rules");
  EXPECT_EQ(brain.explanation().kind, ResponseExplanation::Kind::kNone);
  EXPECT_FALSE(brain.last_think().has_value());
  for (const auto& theorizer : theorizers) {
    // Each theory sees this brain: its context, and through it the history.
    EXPECT_EQ(&theorizer->context(), &brain.theory_context());
    // Addresses are compared, so an equal but separate object would not pass.
    EXPECT_EQ(&theorizer->context().history(), &brain);
  }

  EXPECT_EQ(brain.response(), Sentence{});
  // Before any request the surety is 0, whereas a request that finds no answer is checked against
  // kNoSurety in ExpectNoAnswer.
  EXPECT_EQ(brain.surety(), 0);
  EXPECT_EQ(brain.response_id(), 0);
  EXPECT_FALSE(brain.stop_flag());
  EXPECT_EQ(brain.word_count(), 0);
  EXPECT_FALSE(brain.history_open());
  EXPECT_EQ(brain.files().dictionary, dir.File("orvanel.dic"));
  EXPECT_EQ(brain.files().history, dir.File("orvanel.hst"));
  EXPECT_EQ(brain.files().rules, dir.File("orvanel.ars"));
  // Creating the brain touches no file.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BrainRegistryTest, TheBrainIsMadeFromTheRegistryTable) {
  TempDir dir;
  Brain brain(dir.path());
  const std::span<const TheoryEntry> registry = TheoryRegistry();
  // The loop uses one index for both lists, so their sizes must agree first.
  ASSERT_EQ(registry.size(), brain.theorizers().size());
  for (size_t i = 0; i < registry.size(); ++i) {
    SCOPED_TRACE(registry[i].short_name);
    EXPECT_EQ(brain.theorizers()[i]->id(), registry[i].id);
    EXPECT_EQ(brain.theorizers()[i]->ShortName(), registry[i].short_name);
    // The lookup must return the table's own entry, not a copy, hence the comparison of addresses.
    EXPECT_EQ(FindTheory(registry[i].id), &registry[i]);
  }
  // An ID with no entry gives null from both the lookup and the maker, with no exception.
  EXPECT_EQ(FindTheory(4001), nullptr);
  EXPECT_EQ(MakeTheory(4001, brain.theory_context()), nullptr);
  // A display shows the same counters before any Think as the brain does.
  EXPECT_EQ(RegisteredThinkCounts(), brain.progress().Read().counts);
  // Without this, two empty lists would satisfy the comparison above.
  EXPECT_FALSE(RegisteredThinkCounts().empty());
}

TEST(BrainRegistryTest, WithoutADirectoryTheFilesAreFoundByBareName) {
  Brain brain;
  EXPECT_EQ(brain.files().dictionary, "orvanel.dic");
  EXPECT_EQ(brain.files().history, "orvanel.hst");
  EXPECT_EQ(brain.files().rules, "orvanel.ars");
}

TEST_F(BrainSelectionTest, EqualBestSuretiesAreDrawnEvenly) {
  MakeBrain({5, 9, 9, 2});
  // A fixed seed makes the split between the tied theorizers the same on every run of the test.
  SeedRandom(2024);
  constexpr int kRuns = 2000;
  int chose_second = 0;
  int chose_third = 0;
  for (int run = 0; run < kRuns; ++run) {
    brain_->BestResponse(kInput);
    ASSERT_EQ(brain_->surety(), 9);
    const int32_t id = brain_->response_id();
    ASSERT_TRUE(id == 2 || id == 3) << id;
    // Word positions count from 1, and a fake's first word is its ID, so this ties the stored
    // response to the stored ID.
    EXPECT_EQ(brain_->response().Word(1), id);
    (id == 2 ? chose_second : chose_third) += 1;
  }
  // The band is 800 to 1200 out of 2000, wide enough for chance but not for a draw that favours
  // the first or the last of the tied.
  EXPECT_GE(chose_second, kRuns * 40 / 100);
  EXPECT_LE(chose_second, kRuns * 60 / 100);
  EXPECT_GE(chose_third, kRuns * 40 / 100);
  EXPECT_LE(chose_third, kRuns * 60 / 100);

  // In the first pass the first and then the second take the lead, each
  // answering once; the third only equals the best and the fourth is lower.
  // The draw asks the winner once more.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Fake(i).consider_calls, kRuns) << i;
  EXPECT_EQ(Fake(0).get_response_calls, kRuns);
  // Per request, surety 5 leads and answers, then 9 beats it and answers. If the second theorizer
  // were drawn 1010 times, it would have 2000 + 1010 = 3010 calls and the third 990.
  EXPECT_EQ(Fake(1).get_response_calls, kRuns + chose_second);
  EXPECT_EQ(Fake(2).get_response_calls, chose_third);
  EXPECT_EQ(Fake(3).get_response_calls, 0);
}

// The limit itself does not count as an answer: -100000 has to be exceeded. INT32_MIN covers the
// lowest surety that can be given.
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
  // Seeding again replays the same sequence. The two numbers agree only if BestResponse took
  // nothing from the generator in between.
  SeedRandom(11);
  EXPECT_EQ(Random(1000000), next);
}

TEST_F(BrainSelectionTest, ASingleBestIsAskedForItsResponseTwice) {
  // Surety 3 leads and answers, 7 takes over and answers, and neither -5 nor 6 beats it. The final
  // step then asks the one remaining candidate again, just as after a tie.
  MakeBrain({3, 7, -5, 6});
  brain_->BestResponse(kInput);
  EXPECT_EQ(brain_->surety(), 7);
  EXPECT_EQ(brain_->response_id(), 2);
  EXPECT_EQ(Fake(1).get_response_calls, 2);
  // The response kept is the one made by the second call.
  EXPECT_EQ(brain_->response(), Sentence::Of({2, 2}));
  EXPECT_EQ(Fake(0).get_response_calls, 1);  // led until the second came
  EXPECT_EQ(Fake(2).get_response_calls, 0);
  EXPECT_EQ(Fake(3).get_response_calls, 0);
}

TEST_F(BrainSelectionTest, EveryTheorizerConsidersTheSameInputInOrder) {
  MakeBrain({1, 2, 3});
  std::vector<int32_t> order;
  for (size_t i = 0; i < 3; ++i) {
    // The index is captured by value because the loop variable changes before the hooks run; the
    // vector is captured by reference so that all three hooks append to one list.
    Fake(i).on_consider = [&order, i, this] { order.push_back(Fake(i).id()); };
  }
  brain_->BestResponse(kInput);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3}));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Fake(i).last_input, kInput) << i;
}

TEST_F(BrainSelectionTest, EachRequestStartsFromNoAnswer) {
  MakeBrain({40});
  brain_->BestResponse(kInput);
  EXPECT_EQ(brain_->surety(), 40);
  // A surety of -100000 can never take the lead, so if the 40 from the first request were not
  // cleared it would still be standing after the second.
  Fake(0).set_surety(-100000);
  brain_->BestResponse(kInput);
  ExpectNoAnswer();
}

TEST_F(BrainSelectionTest, AnErrorInATheorizerKeepsTheAnswerReachedSoFar) {
  MakeBrain({5, 8, 9});
  Fake(1).on_consider = [] { throw RangeError("sentence position 31"); };
  EXPECT_THROW(brain_->BestResponse(kInput), RangeError);
  // The first theorizer's answer was stored as soon as it took the lead, so it survives the
  // exception. The third, whose 9 would have won, was never reached.
  EXPECT_EQ(brain_->surety(), 5);
  EXPECT_EQ(brain_->response_id(), 1);
  EXPECT_EQ(Fake(2).consider_calls, 0);
}

// Sureties play no part in this draw: all three theorizers have the same chance, though they range
// from -200000 to 20.
TEST_F(BrainSelectionTest, WildResponseTakesAStandingAnswerWithoutConsider) {
  MakeBrain({-200000, 10, 20});
  SeedRandom(5);
  std::vector<int> chosen(3, 0);
  for (int run = 0; run < 300; ++run) {
    brain_->WildResponse();
    const int32_t id = brain_->response_id();
    ASSERT_GE(id, 1);
    ASSERT_LE(id, 3);
    ++chosen[static_cast<size_t>(id - 1)];
    // The chosen one's surety stands as it is, even below -100000.
    const int32_t expected_surety[] = {-200000, 10, 20};
    EXPECT_EQ(brain_->surety(), expected_surety[id - 1]);
    EXPECT_EQ(brain_->response().Word(1), id);
  }
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GT(chosen[i], 60) << i;  // 100 expected
    EXPECT_EQ(Fake(i).consider_calls, 0) << i;
    // One Response call for each draw, unlike BestResponse, which asks a leader once and the
    // chosen one again.
    EXPECT_EQ(Fake(i).get_response_calls, chosen[i]) << i;
  }
}

TEST_F(BrainSelectionTest, AnEmptyRegistryGivesNoAnswerAndDrawsNothing) {
  MakeBrain({});
  brain_->BestResponse(kInput);
  ExpectNoAnswer();

  // Seeded afresh so that the comparison below covers WildResponse alone.
  SeedRandom(3);
  brain_->WildResponse();
  ExpectNoAnswer();
  const int32_t next = Random(1000000);
  SeedRandom(3);
  EXPECT_EQ(Random(1000000), next);  // not re-seeded

  // With no step to skip, Think still takes back a stop requested beforehand.
  brain_->stop_flag() = true;
  brain_->Think();
  EXPECT_FALSE(brain_->stop_flag());
}

TEST(BrainWildResponseTest, AFreshBrainAnswersFromTheInitialState) {
  TempDir dir;
  Brain brain(dir.path());
  SeedRandom(8);
  for (int run = 0; run < 40; ++run) {
    brain.WildResponse();
    EXPECT_EQ(brain.surety(), 0);
    const int32_t id = brain.response_id();
    EXPECT_TRUE(id == 100 || id == 200 || id == 300 || id == 4000) << id;
    // Of the four real theories only the random one may have words to offer before it has
    // considered an input.
    if (id != 100) {
      EXPECT_EQ(brain.response(), Sentence{});
    }
  }
  // No theory considered anything, so the rules file was not even looked at.
  EXPECT_FALSE(dir.Exists("orvanel.ars"));
}

TEST_F(BrainSelectionTest, ThinkRunsEveryStepInRegistryOrder) {
  // Sureties do not matter to Think, so they are all 0 here.
  MakeBrain({0, 0, 0, 0});
  brain_->Think();
  EXPECT_EQ(think_log_, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_FALSE(brain_->stop_flag());
}

TEST_F(BrainSelectionTest, ThinkWithAStopAlreadyRequestedRunsNothing) {
  MakeBrain({0, 0, 0, 0});
  brain_->stop_flag() = true;
  brain_->Think();
  EXPECT_TRUE(think_log_.empty());
  // The request is used up by the Think it stopped: the flag is down again on return.
  EXPECT_FALSE(brain_->stop_flag());
}

TEST_F(BrainSelectionTest, AStopDuringAStepEndsThinkAfterThatStep) {
  MakeBrain({0, 0, 0, 0});
  // The flag is looked at between steps, so the second step runs to its end and the third never
  // starts.
  Fake(1).on_think = [this] { brain_->stop_flag() = true; };
  brain_->Think();
  EXPECT_EQ(think_log_, (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(brain_->stop_flag());
}

TEST_F(BrainSelectionTest, AStopDuringTheLastStepStaysRequested) {
  MakeBrain({0, 0, 0, 0});
  Fake(3).on_think = [this] { brain_->stop_flag() = true; };
  brain_->Think();
  EXPECT_EQ(think_log_, (std::vector<int32_t>{1, 2, 3, 4}));
  // No step follows to notice the request, so it outlives this Think. The next one would then
  // begin with the flag up and run nothing, as when a stop is requested beforehand.
  EXPECT_TRUE(brain_->stop_flag());
}

TEST_F(BrainSelectionTest, AFailingStepSkipsTheRemainingSteps) {
  MakeBrain({0, 0, 0});
  Fake(0).on_think = [] { throw IoError("orvanel.ars: cannot write"); };
  EXPECT_THROW(brain_->Think(), IoError);
  // The failing step is in the log because the fake records its ID before the hook throws.
  EXPECT_EQ(think_log_, (std::vector<int32_t>{1}));
}

// ---- The explanation Best Response and Wild Response leave ----

TEST_F(BrainSelectionTest, BestResponseExplainsEveryTheoryAndTheChoice) {
  // The tied lists hold positions counted from 0, not IDs. In {8, 1, 8, 8} only the first ever
  // leads, yet positions 0, 2 and 3 share the best surety and all enter the draw.
  static const struct {
    const char* name;
    std::vector<int32_t> sureties;
    std::vector<size_t> tied;  // positions at the highest surety
  } kCases[] = {
      {"tie", {5, 9, 9, 2}, {1, 2}},
      {"single best", {3, 7, -5, 6}, {1}},
      {"the first leads throughout", {8, 1, 8, 8}, {0, 2, 3}},
      {"nobody answers", {-100000, -100001}, {}},
      {"no theorizers", {}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeBrain(c.sureties);
    // Different seeds let the draw fall on different members of a tie, so the checks below do not
    // rest on one outcome.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      SeedRandom(seed);
      std::vector<int> calls_before(c.sureties.size());
      for (size_t i = 0; i < c.sureties.size(); ++i) {
        // The brain is kept across the seeds and its counters keep growing, so only the difference
        // made by this request is checked.
        calls_before[i] = Fake(i).get_response_calls;
      }
      brain_->BestResponse(kInput);
      const ResponseExplanation& why = brain_->explanation();
      EXPECT_EQ(why.kind, ResponseExplanation::Kind::kBest);
      EXPECT_TRUE(why.finished);
      EXPECT_EQ(why.tied, c.tied);
      ASSERT_EQ(why.theories.size(), c.sureties.size());
      // The loop replays the first pass on its own: the lead starts at kNoSurety and moves only on
      // a strictly higher surety.
      int32_t lead = kNoSurety;
      for (size_t i = 0; i < c.sureties.size(); ++i) {
        const TheoryAnswer& theory = why.theories[i];
        EXPECT_EQ(theory.position, i);
        EXPECT_EQ(theory.id, static_cast<int32_t>(i + 1));
        EXPECT_EQ(theory.name, "fake");
        EXPECT_EQ(theory.surety, c.sureties[i]);
        // Only those that took the lead or were drawn were asked.
        const bool led = c.sureties[i] > lead;
        lead = std::max(lead, c.sureties[i]);
        // For {5, 9, 9, 2} with position 2 drawn, positions 0, 1 and 2 carry an answer and 3 has
        // none. When nobody answered, kept is empty and equals no position.
        EXPECT_EQ(theory.answer.has_value(), led || why.kept == i) << i;
        // One that led and was also drawn was asked twice. One that only tied was asked once if
        // drawn, otherwise not at all.
        EXPECT_EQ(Fake(i).get_response_calls - calls_before[i],
                  (led ? 1 : 0) + (why.kept == i ? 1 : 0))
            << i;
      }
      if (c.tied.empty()) {
        EXPECT_EQ(why.Kept(), nullptr);
        EXPECT_FALSE(why.Tie());
        // Nothing was kept, so the checks below, which dereference the choice, do not apply.
        continue;
      }
      ASSERT_NE(why.Kept(), nullptr);
      EXPECT_NE(std::find(c.tied.begin(), c.tied.end(), *why.kept),
                c.tied.end());
      // A single entry in the list is the plain winner and does not count as a tie.
      EXPECT_EQ(why.Tie(), c.tied.size() > 1);
      EXPECT_EQ(why.Kept()->id, brain_->response_id());
      EXPECT_EQ(why.Kept()->surety, brain_->surety());
      EXPECT_EQ(why.Kept()->answer, brain_->response());
      // TiedIds turns positions into IDs in the same order: positions {1, 2} become IDs {2, 3}.
      std::vector<int32_t> tied_ids;
      for (const size_t i : c.tied) tied_ids.push_back(Fake(i).id());
      EXPECT_EQ(why.TiedIds(), tied_ids);
    }
  }
}

TEST_F(BrainSelectionTest, CompletingTheExplanationAsksOnlyTheOthersOnce) {
  MakeBrain({5, 9, 9, 2});
  SeedRandom(7);
  brain_->BestResponse(kInput);
  const Sentence response = brain_->response();
  const int32_t id = brain_->response_id();
  // Which theorizers already answered depends on the draw, so it is recorded here and not assumed.
  // Position 3 never led; position 2 has an answer only if it was drawn.
  std::vector<int> calls;
  std::vector<bool> asked;
  for (size_t i = 0; i < 4; ++i) {
    calls.push_back(Fake(i).get_response_calls);
    asked.push_back(brain_->explanation().theories[i].answer.has_value());
  }

  brain_->CompleteExplanation();
  brain_->CompleteExplanation();  // nothing left to ask
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Each theorizer without an answer is asked exactly once over both calls. The others are not
    // asked again, since another call would change the second word of their response.
    EXPECT_EQ(Fake(i).get_response_calls, calls[i] + (asked[i] ? 0 : 1));
    const TheoryAnswer& theory = brain_->explanation().theories[i];
    ASSERT_TRUE(theory.answer.has_value());
    EXPECT_EQ(theory.answer->Word(1), Fake(i).id());
  }
  // The choice stands.
  EXPECT_EQ(brain_->response(), response);
  EXPECT_EQ(brain_->response_id(), id);
  EXPECT_EQ(brain_->surety(), 9);
}

TEST_F(BrainSelectionTest, AFailedBestResponseLeavesAnUnfinishedExplanation) {
  MakeBrain({5, 8, 9});
  Fake(1).on_consider = [] { throw RangeError("sentence position 31"); };
  EXPECT_THROW(brain_->BestResponse(kInput), RangeError);
  const ResponseExplanation& why = brain_->explanation();
  EXPECT_FALSE(why.finished);
  // An entry is added only when a theorizer gets through its turn, so the one that threw is
  // missing along with those after it.
  ASSERT_EQ(why.theories.size(), 1u);  // the one before the failure
  EXPECT_EQ(why.theories[0].surety, 5);
  // The final draw was never reached, so no theory is marked as kept, although the brain still
  // holds the first one's answer.
  EXPECT_EQ(why.Kept(), nullptr);
  const int calls = Fake(2).get_response_calls;
  brain_->CompleteExplanation();  // nothing to complete after a failure
  EXPECT_EQ(Fake(2).get_response_calls, calls);
}

TEST_F(BrainSelectionTest, WildResponseExplainsWhichTheoryWasDrawn) {
  MakeBrain({4, -200000, 15});
  // This leaves an explanation with three theories and one tied position, so the checks below also
  // show that WildResponse replaces it and does not add to it.
  brain_->BestResponse(kInput);
  SeedRandom(9);
  for (int run = 0; run < 30; ++run) {
    brain_->WildResponse();
    const ResponseExplanation& why = brain_->explanation();
    EXPECT_EQ(why.kind, ResponseExplanation::Kind::kWild);
    EXPECT_TRUE(why.finished);
    EXPECT_TRUE(why.tied.empty());
    // Only the theory drawn is listed, so its index in this list is 0 whatever its place in the
    // registry. That place is in the position field.
    ASSERT_EQ(why.theories.size(), 1u);
    ASSERT_NE(why.Kept(), nullptr);
    EXPECT_EQ(why.Kept()->position,
              static_cast<size_t>(brain_->response_id() - 1));
    EXPECT_EQ(why.Kept()->id, brain_->response_id());
    EXPECT_EQ(why.Kept()->surety, brain_->surety());
    EXPECT_EQ(why.Kept()->answer, brain_->response());
  }
  // Only one theory is in the explanation, so completing it must not go and ask the first
  // theorizer.
  const int calls = Fake(0).get_response_calls;
  brain_->CompleteExplanation();  // a wild answer ran no race
  EXPECT_EQ(Fake(0).get_response_calls, calls);
}

// ---- What Think leaves behind ----

constexpr ThinkPhase kTestPhase{"testing", "tests"};

TEST_F(BrainSelectionTest, ThinkReportsHowItEndedAndWhatItDid) {
  // What a fake does during its turn in Think. Each case pairs one action for the first theorizer
  // with one for the last.
  enum class Step {
    kNothing,
    kStop,
    kStopInPhase,
    kFinishPhaseThenStop,
    kFail
  };
  static const struct {
    const char* name;
    Step first;
    Step last;
    ThinkReport::End end;
  } kCases[] = {
      {"finished", Step::kNothing, Step::kNothing, ThinkReport::End::kFinished},
      {"stopped between theorizers", Step::kStop, Step::kNothing,
       ThinkReport::End::kStopped},
      {"stopped inside the last phase", Step::kNothing, Step::kStopInPhase,
       ThinkReport::End::kStopped},
      {"a stop after the last of the work stops nothing", Step::kNothing,
       Step::kFinishPhaseThenStop, ThinkReport::End::kFinished},
      {"failed", Step::kNothing, Step::kFail, ThinkReport::End::kFailed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeBrain({0, 0});
    const auto step = [this](Step what) {
      ThinkProgress& progress = brain_->progress();
      // Counted before the action, so a step that stops or throws has also left something for the
      // report to carry.
      progress.Add(RulesTheory::kRulesAppended);
      switch (what) {
        case Step::kNothing:
          break;
        case Step::kStop:
          brain_->stop_flag() = true;
          break;
        // The phase is left open, which tells Think that work was cut short. The end is therefore
        // kStopped even though no theorizer remains to be skipped.
        case Step::kStopInPhase:
          progress.BeginPhase(kTestPhase, 10);
          progress.Add(RulesTheory::kRulesRescored);
          brain_->stop_flag() = true;
          break;
        // The same work, but the phase is closed before the stop is requested. Nothing was left
        // undone, so Think counts as finished.
        case Step::kFinishPhaseThenStop:
          progress.BeginPhase(kTestPhase, 10);
          progress.Add(RulesTheory::kRulesRescored);
          progress.EndPhase();
          brain_->stop_flag() = true;
          break;
        case Step::kFail:
          throw IoError("orvanel.ars: cannot write");
      }
    };
    // The hooks refer to the loop's locals. That holds because Think runs within the same
    // iteration, and the next MakeBrain brings new fakes without hooks.
    Fake(0).on_think = [&] { step(c.first); };
    Fake(1).on_think = [&] { step(c.last); };
    if (c.end == ThinkReport::End::kFailed) {
      EXPECT_THROW(brain_->Think(), IoError);
    } else {
      brain_->Think();
    }
    // A report must be there after a Think that threw as well, since the failed case reaches this
    // line too.
    ASSERT_TRUE(brain_->last_think().has_value());
    const ThinkReport& report = *brain_->last_think();
    EXPECT_EQ(report.end, c.end);
    // The report's counts are compared with the live counters, so the test needs no fixed numbers
    // for each case.
    const ThinkProgress::Snapshot progress = brain_->progress().Read();
    EXPECT_EQ(report.Count(RulesTheory::kRulesAppended),
              progress.Count(RulesTheory::kRulesAppended));
    EXPECT_EQ(report.Count(RulesTheory::kRulesRescored),
              progress.Count(RulesTheory::kRulesRescored));
    // Elapsed time cannot be predicted, so only its sign is checked.
    EXPECT_GE(report.duration.count(), 0);
  }
}

// The rules theory's counts, as its Think leaves them.
std::vector<ThinkCount> Counts(int64_t appended, int64_t rescored) {
  // Each value is paired with the address of its counter, and the entries stand in the order in
  // which the line of text names them.
  return {{&RulesTheory::kRulesAppended, appended},
          {&RulesTheory::kRulesRescored, rescored}};
}

TEST(ThinkReportTest, DescribesItselfInOneLine) {
  static const struct {
    ThinkReport report;
    const char* text;
  } kCases[] = {
      {{ThinkReport::End::kFinished, Counts(3, 40),
        std::chrono::milliseconds(1234)},
       "finished in 1.2 s: rules appended 3, rescored 40"},
      {{ThinkReport::End::kStopped, Counts(0, 0),
        std::chrono::milliseconds(49)},
       "stopped after 0.0 s: rules appended 0, rescored 0"},
      {{ThinkReport::End::kFailed, Counts(1, 2),
        std::chrono::milliseconds(61950)},
       "failed after 62.0 s: rules appended 1, rescored 2"},
  };
  // The time is shown in seconds with one decimal, rounded: 1234 ms gives 1.2, 49 ms gives 0.0 and
  // 61950 ms gives 62.0, with no change to minutes. A finished Think reads "in", the other two
  // "after".
  for (const auto& c : kCases) EXPECT_EQ(c.report.Describe(), c.text);
}

}  // namespace
}  // namespace orvanel
