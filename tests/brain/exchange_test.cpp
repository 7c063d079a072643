// One exchange of a conversation: it keeps its own sentence and answer, is
// stored at most once, can be skipped, and the last one added can be undone
// the way forget removes records; and the lines a conversation shows.
#include "operations/exchange.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "brain.h"
#include "operations/conversation_text.h"
#include "operations/history_forget.h"
#include "rules/rules_theory.h"
#include "support/temp_dir.h"
#include "test_util.h"

namespace orvanel {
namespace {

using testing::TempDir;

// Answers every input with the words "echo <id>" under a fixed name, ID
// and surety, so the answer line is known in advance.
class ScriptedTheory : public Theorizer {
 public:
  // The name is kept as a view, so the text passed in has to outlive the theory. The string
  // literals used here do; a temporary std::string would leave name_ dangling.
  ScriptedTheory(Brain& brain, std::string_view name, int32_t id,
                 int32_t surety)
      : Theorizer(brain.theory_context()),
        brain_(brain),
        name_(name),
        surety_(surety) {
    // id_ is inherited from Theorizer, so it is assigned in the body; a constructor's initializer
    // list can't name a base class's member.
    id_ = id;
  }
  // The text goes through the brain's own TextToSentence, so the answer is made of that brain's
  // words. A theory built with kNoSurety gives an empty sentence instead, which is how a test gets
  // an exchange that no theory answered.
  Sentence Response() override {
    return surety_ > kNoSurety ? brain_.TextToSentence("echo reply")
                               : Sentence{};
  }
  int32_t surety() const override { return surety_; }
  // Ignoring the input here and in Think keeps the answer independent of what the brain has been
  // asked or taught.
  void Consider(Sentence) override {}
  void Think() override {}
  std::string_view ShortName() const override { return name_; }

 private:
  Brain& brain_;
  std::string_view name_;
  int32_t surety_;
};

// Builds a factory whose list holds a single theory, so no other theory can compete with it for
// the answer.
Brain::TheorizerFactory OneTheory(std::string_view name, int32_t id,
                                  int32_t surety) {
  // The captures are copies because the factory is called after OneTheory has returned; references
  // to its parameters would dangle. For name the copy is still just a view of the caller's text.
  return [=](Brain& brain) {
    Brain::TheorizerList list;
    list.push_back(std::make_unique<ScriptedTheory>(brain, name, id, surety));
    return list;
  };
}

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    brain_.LoadDictionary();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a history
    // that failed to open.
    ASSERT_TRUE(brain_.OpenHistory());
  }

  // Declared before brain_, because members are built in order and destroyed in reverse: the
  // directory exists before the brain gets its path and outlives the brain.
  TempDir dir_;
  Brain brain_{dir_.path(), OneTheory("fuzzy matcher", 200, 150)};
};

TEST_F(ExchangeTest, KeepsItsOwnSentenceAndAnswer) {
  Exchange first(brain_, "My cat is Tom", Exchange::Ask::kBest);
  EXPECT_EQ(first.sentence(), "My cat is Tom");
  EXPECT_EQ(first.response(), "echo reply");
  EXPECT_EQ(first.surety(), 150);
  EXPECT_EQ(first.response_id(), 200);
  EXPECT_TRUE(first.waiting());
  // A later question changes the brain's answer, not this exchange's.
  Exchange second(brain_, "something else", Exchange::Ask::kWild);
  // Added after the second question on purpose: if the exchange read the brain's current input at
  // this point, "something else" would be stored instead of the cat sentence.
  const AddOutcome outcome = first.Add(kGood, "hello tom");
  ASSERT_TRUE(outcome.added()) << outcome.Message();
  const HistoryRecord stored = brain_.ReadHistory(outcome.index);
  // The exchange shows the sentence as it was typed, but the record holds dictionary words, which
  // come back in lower case.
  EXPECT_EQ(brain_.SentenceToText(stored.input), "my cat is tom");
  EXPECT_EQ(brain_.SentenceToText(stored.response), "echo reply");
  EXPECT_EQ(brain_.SentenceToText(stored.alternate), "hello tom");
  EXPECT_EQ(stored.rating, kGood);
  EXPECT_EQ(stored.response_id, 200);
  EXPECT_EQ(first.state(), Exchange::State::kAdded);
  EXPECT_EQ(first.index(), 0);
  EXPECT_TRUE(second.waiting());
}

TEST_F(ExchangeTest, IsStoredAtMostOnce) {
  Exchange exchange(brain_, "hello", Exchange::Ask::kBest);
  ASSERT_TRUE(exchange.Add(kNeutral, "").added());
  // The second call differs in both rating and alternate, so an overwrite of record #0 would show
  // up in the rating check below as well as a second record would in the count.
  const AddOutcome again = exchange.Add(kBad, "other");
  EXPECT_FALSE(again.added());
  EXPECT_EQ(AddMessage(again),
            "already added as record #0; nothing more was added");
  EXPECT_EQ(brain_.HistoryCount(), 1);
  EXPECT_EQ(brain_.ReadHistory(0).rating, kNeutral);
  EXPECT_FALSE(exchange.Skip());
}

TEST_F(ExchangeTest, ASkippedExchangeStoresNothing) {
  Exchange exchange(brain_, "hello", Exchange::Ask::kBest);
  EXPECT_TRUE(exchange.Skip());
  EXPECT_EQ(StateLine(exchange), "skipped: nothing stored");
  const AddOutcome outcome = exchange.Add(kGood, "");
  EXPECT_FALSE(outcome.added());
  EXPECT_EQ(AddMessage(outcome),
            "this exchange was skipped; nothing was added");
  EXPECT_EQ(brain_.HistoryCount(), 0);
  EXPECT_FALSE(exchange.Undo().undone);
}

TEST_F(ExchangeTest, AFailedAddLeavesItWaiting) {
  // Blanks hold no words, so there is nothing to store. The refusal isn't final: the exchange
  // stays waiting instead of counting as added or skipped.
  Exchange empty(brain_, "   ", Exchange::Ask::kBest);
  const AddOutcome outcome = empty.Add(kNeutral, "");
  EXPECT_EQ(outcome.status, AddStatus::kNotAddable);
  EXPECT_EQ(AddMessage(outcome), kAddRefusal);
  EXPECT_TRUE(empty.waiting());
  EXPECT_EQ(brain_.HistoryCount(), 0);
}

TEST_F(ExchangeTest, UndoForgetsTheRecordItAdded) {
  // Takes index 0 so that the exchange becomes record #1. Undo then has a neighbour to preserve,
  // and emptying the whole history would not pass.
  ASSERT_TRUE(brain_.AddToHistory("one", "two", "", kFair, 100).added());
  Exchange exchange(brain_, "hello", Exchange::Ask::kBest);
  ASSERT_TRUE(exchange.Add(kPoor, "").added());
  ASSERT_EQ(brain_.HistoryCount(), 2);
  const Exchange::UndoOutcome undo = exchange.Undo();
  ASSERT_TRUE(undo.undone) << undo.reason;
  EXPECT_EQ(exchange.state(), Exchange::State::kUndone);
  EXPECT_EQ(StateLine(exchange), "record #1 forgotten");
  // The history is open again and holds the record before it, unchanged.
  EXPECT_TRUE(brain_.history_open());
  ASSERT_EQ(brain_.HistoryCount(), 1);
  EXPECT_EQ(brain_.SentenceToText(brain_.ReadHistory(0).input), "one");
  // Once only.
  EXPECT_FALSE(exchange.Undo().undone);
  EXPECT_EQ(brain_.HistoryCount(), 1);
  // Adding still works after the undo, and the count goes from 1 back to 2.
  EXPECT_TRUE(brain_.AddToHistory("three", "four", "", kFair, 100).added());
  EXPECT_EQ(brain_.HistoryCount(), 2);
}

TEST_F(ExchangeTest, UndoLeavesARecordThatIsNoLongerItsOwn) {
  Exchange exchange(brain_, "hello", Exchange::Ask::kBest);
  ASSERT_TRUE(exchange.Add(kPoor, "").added());
  // Forgotten elsewhere, and another record took its index.
  brain_.CloseHistory();
  // This works on the file by its path, so the brain closes its history first and opens it again
  // afterwards to see the shortened file.
  ForgetHistoryRecords(brain_.files().history, {0});
  ASSERT_TRUE(brain_.OpenHistory());
  // The history is empty again, so this record lands at index 0, the index the exchange remembers.
  // Undo has to compare more than the index, or it would forget a stranger's record.
  ASSERT_TRUE(brain_.AddToHistory("other", "words", "", kGood, 100).added());
  const Exchange::UndoOutcome undo = exchange.Undo();
  EXPECT_FALSE(undo.undone);
  EXPECT_EQ(undo.reason,
            "record #0 is no longer this exchange's record; nothing was "
            "forgotten");
  ASSERT_EQ(brain_.HistoryCount(), 1);
  EXPECT_EQ(exchange.state(), Exchange::State::kAdded);
}

TEST_F(ExchangeTest, UndoRefusesAHistoryWithTwoNamesAndKeepsItOpen) {
  Exchange exchange(brain_, "hello", Exchange::Ask::kBest);
  ASSERT_TRUE(exchange.Add(kPoor, "").added());
  const std::string link = dir_.path() + "/second-name.hst";
  // A hard link gives the same file a second name. It must be on the same file system, hence the
  // brain's own directory.
  ASSERT_EQ(::link(brain_.files().history.c_str(), link.c_str()), 0);
  const Exchange::UndoOutcome undo = exchange.Undo();
  EXPECT_FALSE(undo.undone);
  EXPECT_NE(undo.reason.find("link"), std::string::npos) << undo.reason;
  EXPECT_TRUE(brain_.history_open());
  EXPECT_EQ(brain_.HistoryCount(), 1);
  EXPECT_EQ(exchange.state(), Exchange::State::kAdded);
}

TEST_F(ExchangeTest, UndoIsRefusedWhenTheBrainWritesNothing) {
  Exchange exchange(brain_, "hello", Exchange::Ask::kBest);
  ASSERT_TRUE(exchange.Add(kPoor, "").added());
  // Comes after the Add, which needs to write. The text given here is expected back at the start
  // of the undo's reason.
  brain_.RefuseWrites("the lock cannot be taken");
  const Exchange::UndoOutcome undo = exchange.Undo();
  EXPECT_FALSE(undo.undone);
  EXPECT_EQ(undo.reason, "the lock cannot be taken; record #0 stays");
  EXPECT_EQ(brain_.HistoryCount(), 1);
}

TEST_F(ExchangeTest, LastExchangesAreTheNewestOldestFirst) {
  for (const char* word : {"one", "two", "three", "four"}) {
    ASSERT_TRUE(brain_.AddToHistory(word, "reply", "", kFair, 300).added());
  }
  // Four records have indexes 0 to 3, so the last three start at 4 - 3 = 1, the record "two".
  // Asking for more than there are gives them all, as the request for 10 shows.
  const std::vector<PastExchange> past = LastExchanges(brain_, 3);
  ASSERT_EQ(past.size(), 3u);
  EXPECT_EQ(past[0].index, 1);
  EXPECT_EQ(past[0].sentence, "two");
  EXPECT_EQ(past[2].sentence, "four");
  EXPECT_EQ(past[2].response, "reply");
  EXPECT_EQ(past[2].rating, kFair);
  EXPECT_EQ(past[2].response_id, 300);
  EXPECT_EQ(LastExchanges(brain_, 10).size(), 4u);
}

// ---- The lines ----

TEST(ConversationTextTest, AnswerLineNamesTheTheoryItsIdAndTheSurety) {
  // For rules the line shows the ID's distance from 4000: 4003 is rule #3 and 4000 is rule #0.
  // Other theories appear under their name, and a wild question puts "wild: " in front.
  static const struct {
    std::string_view name;
    int32_t id;
    int32_t surety;
    Exchange::Ask ask;
    const char* line;
  } kCases[] = {
      {"rules", 4003, 200, Exchange::Ask::kBest,
       "rule #3 (id 4003), surety 200"},
      {"rules", 4000, 130, Exchange::Ask::kBest,
       "rule #0 (id 4000), surety 130"},
      {"fuzzy matcher", 200, 150, Exchange::Ask::kBest,
       "fuzzy matcher (id 200), surety 150"},
      {"random", 100, 0, Exchange::Ask::kWild,
       "wild: random (id 100), surety 0"},
      {"random", 100, kNoSurety, Exchange::Ask::kBest, "no theory answered"},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    // The theory is fixed when the brain is built, so each case needs a brain of its own. No
    // history is opened, since asking stores nothing.
    Brain brain(dir.path(), OneTheory(c.name, c.id, c.surety));
    const Exchange exchange(brain, "hello", c.ask);
    EXPECT_EQ(AnswerLine(exchange), c.line);
  }
}

TEST_F(ExchangeTest, StateLineSaysHowItWasStored) {
  static const struct {
    uint8_t rating;
    const char* better;
    const char* line;
  } kCases[] = {
      {kGood, "hello tom", "added as record #0 (good, with a better answer)"},
      {kNeutral, "", "added as record #1 (neutral)"},
      {kBad, "", "added as record #2 (bad)"},
  };
  // The cases share one brain, so their order matters: the record numbers rise from #0 to #2 as
  // the loop adds them.
  for (const auto& c : kCases) {
    Exchange exchange(brain_, "hello", Exchange::Ask::kBest);
    EXPECT_EQ(StateLine(exchange), "");
    ASSERT_TRUE(exchange.Add(c.rating, c.better).added());
    EXPECT_EQ(StateLine(exchange), c.line);
  }
}

TEST(ConversationTextTest, ThinkOutcomeLineSaysHowItEndedAndWhatItCounted) {
  using End = ThinkReport::End;
  // 1450 ms must read 1.5 s. The double nearest to 1.45 lies just below it, so plain one-decimal
  // formatting would give 1.4. The counts also cover the plural: "1 new rule", but "0 new rules"
  // and "3 new rules".
  static const struct {
    End end;
    int ms;
    int64_t appended;
    int64_t rescored;
    const char* line;
  } kCases[] = {
      {End::kFinished, 120, 3, 25,
       "Thought in 0.1 s: 3 new rules, 25 rescored"},
      {End::kStopped, 1450, 1, 0,
       "Stopped after 1.5 s: 1 new rule, 0 rescored"},
      {End::kFailed, 0, 0, 0,
       "Thinking failed after 0.0 s: 0 new rules, 0 rescored"},
  };
  for (const auto& c : kCases) {
    ThinkReport report;
    report.end = c.end;
    report.duration = std::chrono::milliseconds(c.ms);
    report.counts = {{&RulesTheory::kRulesAppended, c.appended},
                     {&RulesTheory::kRulesRescored, c.rescored}};
    EXPECT_EQ(ThinkOutcomeLine(report), c.line);
  }
  // A default report counts as finished with zero duration. Having no counts, it ends after the
  // time, without the colon and the rule figures.
  EXPECT_EQ(ThinkOutcomeLine(ThinkReport{}), "Thought in 0.0 s");
}

}  // namespace
}  // namespace orvanel
