// RulesTheory::Think: mining pairs of history records into rules,
// rescoring every rule from the ratings, and stopping with a valid file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "brain.h"
#include "history_brain_test.h"
#include "rules/rules_theory.h"
#include "support/temp_dir.h"
#include "support/text_history.h"
#include "test_util.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::AddTextRecords;
using testing::DamagedSentence;
using testing::EncodeHistory;
using testing::EndsWith;
using testing::MakeHistoryRecord;
using testing::MakeRule;
using testing::ReadRulesFile;
using testing::ScopedIoFault;
using testing::ScopedIoFaultHook;
using testing::StopAtWrite;
using testing::TempDir;
using testing::TextRecord;
using testing::WriteRulesFile;

// The colour history: five records, of which only the pair (0, 1)
// generalises, into "my colour is X" -> "i like X".
const std::vector<TextRecord> kColourHistory = {
    {"my colour is red", "red is nice", kPoor, "i like red"},
    {"my colour is blue", "blue is nice", kBad, "i like blue"},
    {"my colour is green", "i like green", kGood, ""},
    {"my colour is green", "green is nice", kBad, ""},
    {"your colour is blue", "blue is nice", kPoor, "i like blue"},
};

// Runs Think on real history and rules files and checks the rules it leaves in orvanel.ars. Think
// first mines pairs of history records: when two inputs of equal length differ only in words that
// their alternates repeat, the pair becomes a rule, appended with strength 1. It then works out
// the strength of each rule in the file again, as a sum over the records whose input fits the
// pattern. A test fills the history with Add, may store rules beforehand, calls Think and reads
// the file back with Rules.
class ARulesMiningTest : public testing::HistoryBrainTest {
 protected:
  // The id of a word, added to the dictionary when new.
  int16_t W(const std::string& word) { return S(word).Word(1); }

  void Add(const std::vector<TextRecord>& records) {
    AddTextRecords(brain_, records);
  }

  std::vector<RuleRecord> Rules() const { return ReadRulesFile(dir_); }

  // The rule the colour history's pair (0, 1) yields.
  RuleRecord ExampleRule(int32_t strength) {
    // The words are looked up by their text because ids here depend on which texts the test added
    // first.
    return MakeRule(Sentence::Of({W("my"), W("colour"), W("is"), -4}),
                    Sentence::Of({W("i"), W("like"), -4}), strength);
  }

  RulesTheory theory_{brain_.theory_context()};
};

TEST_F(ARulesMiningTest, TheColourHistoryMinesOneRuleOfStrengthFour) {
  Add(kColourHistory);
  theory_.Think();
  // Records 0 and 1 add 1 each, as their alternates fit "i like X". Record 2 has no alternate, but
  // its fitting response is rated Good and adds 2. Record 3's response does not fit, and record 4
  // starts with "your". The sum is 4.
  ASSERT_EQ(Rules(), std::vector<RuleRecord>{ExampleRule(4)});
  EXPECT_EQ(dir_.Size("orvanel.ars"), 126u);
  EXPECT_FALSE(theory_.rules_file().IsOpen());

  // "pink" occurs nowhere in the history; the variable takes it all the same, with surety 120 + 10
  // * 4.
  theory_.Consider(S("my colour is pink"));
  EXPECT_EQ(brain_.SentenceToText(theory_.Response()), "i like pink");
  EXPECT_EQ(theory_.surety(), 160);
  EXPECT_EQ(theory_.id(), 4000);

  // Thinking again on the same history appends nothing and changes nothing.
  const std::vector<unsigned char> before = dir_.ReadBytes("orvanel.ars");
  // The pair (0, 1) gives its pattern again, finds it in the file and adds nothing, and the same
  // records give the same strength.
  theory_.Think();
  EXPECT_EQ(dir_.ReadBytes("orvanel.ars"), before);
}

// A word differs when the other input does not hold it at any position. Each differing word must
// occur in the alternate of its own record, and both inputs must have the same number of differing
// positions, at least one. Repeats count: [x, x, b] has two such positions against one in [y, b,
// b], so that pair fails.
TEST(ARulesPairTest, CanGeneraliseNeedsDifferingWordsRepeatedByTheAlternates) {
  constexpr int16_t a = 1, b = 2, x = 3, y = 4, z = 5, c = 6;
  const struct {
    const char* name;
    Sentence later_input, earlier_input, later_alternate, earlier_alternate;
    bool passes;
  } kCases[] = {
      {"one differing word each", Sentence::Of({a, y}), Sentence::Of({a, x}),
       Sentence::Of({y}), Sentence::Of({x}), true},
      {"identical inputs", Sentence::Of({a, x}), Sentence::Of({a, x}),
       Sentence::Of({x}), Sentence::Of({x}), false},
      {"the same words in another order", Sentence::Of({x, a}),
       Sentence::Of({a, x}), Sentence::Of({x, a}), Sentence::Of({a, x}), false},
      {"the later word missing from the later alternate", Sentence::Of({a, y}),
       Sentence::Of({a, x}), Sentence::Of({c}), Sentence::Of({x}), false},
      {"the earlier word missing from the earlier alternate",
       Sentence::Of({a, y}), Sentence::Of({a, x}), Sentence::Of({y}),
       Sentence::Of({c}), false},
      {"repeats counted: [a,x,b,x] against [a,y,b,z]",
       Sentence::Of({a, x, b, x}), Sentence::Of({a, y, b, z}),
       Sentence::Of({x}), Sentence::Of({y, z}), true},
      {"repeats, but z missing from the earlier alternate",
       Sentence::Of({a, x, b, x}), Sentence::Of({a, y, b, z}),
       Sentence::Of({x}), Sentence::Of({y}), false},
      {"two later words against one earlier word", Sentence::Of({x, x, b}),
       Sentence::Of({y, b, b}), Sentence::Of({x}), Sentence::Of({y}), false},
      {"one of two differing words missing", Sentence::Of({x, y}),
       Sentence::Of({b, c}), Sentence::Of({x}), Sentence::Of({b, c}), false},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    // The later record's sentences come first in each pair of arguments; swapping them changes
    // which words are checked against which alternate.
    EXPECT_EQ(
        RulesTheory::CanGeneralise(k.later_input, k.earlier_input,
                                   k.later_alternate, k.earlier_alternate),
        k.passes);
  }
}

TEST(ARulesPairTest, DifferingWordsBecomeVariablesAndReferences) {
  constexpr int16_t a = 1, b = 2, x = 3, y = 4, z = 5, c = 6;
  const Sentence later = Sentence::Of({a, x, b, x});
  const Sentence earlier = Sentence::Of({a, y, b, z});
  // x at positions 2 and 4 is not in the earlier input, so each position becomes a variable
  // numbered after itself. a and b are in both inputs and stay literals.
  EXPECT_EQ(RulesTheory::GeneralisePattern(later, earlier),
            Sentence::Of({a, -2, b, -4}));
  // Every x refers to the last position of x in the later input; a word of
  // both inputs, and a word of neither, stays as it is.
  EXPECT_EQ(
      RulesTheory::BuildTemplate(later, earlier, Sentence::Of({x, c, x, a})),
      Sentence::Of({-4, c, -4, a}));
}

// Each case misses one condition for a pair, such as inputs that differ or alternates of equal
// length that repeat the differing words, so none may leave a rule.
TEST_F(ARulesMiningTest, PairsThatMustNotGeneraliseAddNoRule) {
  const struct {
    const char* name;
    std::vector<TextRecord> records;
  } kCases[] = {
      {"no history", {}},
      {"one record", {{"my colour is red", "x", kPoor, "i like red"}}},
      {"the same input twice",
       {{"my colour is red", "x", kPoor, "i like red"},
        {"my colour is red", "y", kPoor, "i like red"}}},
      {"the same words in another order",
       {{"my colour is red", "x", kPoor, "i like red"},
        {"red colour is my", "x", kPoor, "i like my"}}},
      {"inputs of different lengths",
       {{"my colour is red", "x", kPoor, "i like red"},
        {"my colour is dark blue", "x", kPoor, "i like blue"}}},
      {"alternates of different lengths",
       {{"my colour is red", "x", kPoor, "i like red"},
        {"my colour is blue", "x", kPoor, "i really like blue"}}},
      {"only the later record has an alternate",
       {{"my colour is red", "x", kPoor, ""},
        {"my colour is blue", "x", kPoor, "i like blue"}}},
      {"only the earlier record has an alternate",
       {{"my colour is red", "x", kPoor, "i like red"},
        {"my colour is blue", "i like blue", kGood, ""}}},
      {"a differing word missing from the later alternate",
       {{"my colour is red", "x", kPoor, "i like red"},
        {"my colour is blue", "x", kPoor, "i like it"}}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    // Each case gets its own folder, brain and theory, so no records, word ids or rules carry over
    // from the case before.
    TempDir dir;
    Brain brain(dir.path(), {});
    RulesTheory theory(brain.theory_context());
    ASSERT_TRUE(brain.OpenHistory());
    AddTextRecords(brain, k.records);
    theory.Think();
    // Even when no rule comes out, Think creates the file and leaves it empty.
    EXPECT_TRUE(dir.Exists("orvanel.ars"));
    EXPECT_EQ(dir.Size("orvanel.ars"), 0u);
  }
}

TEST_F(ARulesMiningTest, RepeatedDifferingWordsGiveOneVariableEach) {
  // Record 1 is the later one, so its positions number the variables. Its x stands at 2 and 4,
  // which gives two variables in the pattern, while both x in the alternate refer to 4, the last
  // place of x.
  Add({{"a y b z", "no", kBad, "y z c"}, {"a x b x", "no", kBad, "x c x"}});
  theory_.Think();
  const std::vector<RuleRecord> rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].pattern, Sentence::Of({W("a"), -2, W("b"), -4}));
  EXPECT_EQ(rules[0].response_template, Sentence::Of({-4, W("c"), -4}));
  // Record 1's alternate fits the template: +1; record 0's does not.
  EXPECT_EQ(rules[0].strength, 1);
}

TEST_F(ARulesMiningTest, PairsAreTakenInTheOrderOfTheirEarlierRecord) {
  // (0, 3) generalises before (1, 2), so "my colour" is rule 0.
  Add({{"my colour is red", "x", kPoor, "i like red"},
       {"your hat is big", "x", kPoor, "i like big"},
       {"your hat is small", "x", kPoor, "i like small"},
       {"my colour is blue", "x", kPoor, "i like blue"}});
  theory_.Think();
  const std::vector<RuleRecord> rules = Rules();
  ASSERT_EQ(rules.size(), 2u);
  // Going by the later record instead would reach (1, 2) first and put "your" in front. The order
  // matters because a rule's index decides its id and which of two equally strong rules answers.
  EXPECT_EQ(rules[0].pattern.Word(1), W("my"));
  EXPECT_EQ(rules[1].pattern.Word(1), W("your"));
}

TEST_F(ARulesMiningTest, AStoredPatternIsNeverAppendedAgain) {
  // Same pattern as the example's rule, another template.
  const RuleRecord stored =
      MakeRule(Sentence::Of({W("my"), W("colour"), W("is"), -4}),
               Sentence::Of({-4, W("rocks")}), 9);
  // Mining looks only at the pattern to decide whether a rule is already there, so the different
  // template does not make the mined rule a new one.
  WriteRulesFile(dir_, {stored});
  Add(kColourHistory);
  theory_.Think();
  const std::vector<RuleRecord> rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].response_template, stored.response_template);
  // Rescoring still applies to the stored rule, so its old 9 is replaced.
  EXPECT_EQ(rules[0].strength, 0);  // no record agrees with "<word> rocks"
}

TEST_F(ARulesMiningTest, WhenTwoPairsGiveOnePatternTheFirstTemplateIsKept) {
  Add({{"my colour is red", "x", kPoor, "i like red"},
       {"my colour is blue", "x", kPoor, "i like blue"},
       {"my colour is green", "x", kPoor, "green is best"}});
  theory_.Think();
  const std::vector<RuleRecord> rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  // The pairs (0, 2) and (1, 2) give the same pattern with the template "X is best", but (0, 1)
  // came first. Records 0 and 1 then add 1 each, and the alternate of record 2 does not fit and
  // adds 0, so the strength is 2.
  EXPECT_EQ(rules[0], ExampleRule(2));
}

TEST_F(ARulesMiningTest, AnEmptyHistoryRescoresEveryRuleToZero) {
  // The same pattern three times: rules already in the file are neither merged nor removed, and
  // each gets its own new strength.
  WriteRulesFile(dir_, {ExampleRule(7), ExampleRule(-3), ExampleRule(1)});
  theory_.Think();
  EXPECT_EQ(Rules(), (std::vector<RuleRecord>{ExampleRule(0), ExampleRule(0),
                                              ExampleRule(0)}));
}

TEST_F(ARulesMiningTest, AClosedHistoryCountsAsEmpty) {
  Add(kColourHistory);
  brain_.CloseHistory();
  WriteRulesFile(dir_, {ExampleRule(7)});
  // With the history open these records would give strength 4, as in the colour test; closed, they
  // add nothing.
  theory_.Think();
  EXPECT_EQ(Rules(), std::vector<RuleRecord>{ExampleRule(0)});
}

TEST(ARulesRescoringTest, AResponseWithoutAlternateCountsByItsRating) {
  // Neutral and Fair both add 1, and a rating that is none of the named ones, such as 5 or 200,
  // adds 0.
  const struct {
    uint8_t rating;
    int32_t strength;
  } kCases[] = {{kBad, -2}, {kPoor, -1}, {kNeutral, 1}, {kFair, 1},
                {kGood, 2}, {5, 0},      {200, 0}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(static_cast<int>(k.rating));
    // A new brain for each rating starts the word ids at 1, which the sentences and the rule below
    // rely on.
    TempDir dir;
    Brain brain(dir.path(), {});
    RulesTheory theory(brain.theory_context());
    ASSERT_TRUE(brain.OpenHistory());
    const Sentence input = brain.TextToSentence("my x");         // 1 2
    const Sentence response = brain.TextToSentence("i like x");  // 3 4 2
    brain.AddHistory(MakeHistoryRecord(input, response, k.rating));
    // 77 cannot come out of a single record, so a rule that was not rescored would show at once.
    // One record also means there is no pair to mine.
    WriteRulesFile(
        dir, {MakeRule(Sentence::Of({1, -2}), Sentence::Of({3, 4, -2}), 77)});
    theory.Think();
    EXPECT_EQ(ReadRulesFile(dir).at(0).strength, k.strength);
  }
}

// When a record has an alternate, its response and rating are left aside and only the fit of the
// alternate counts.
TEST_F(ARulesMiningTest, AnAlternateContributesOneOrNothingWhateverItsRating) {
  const RuleRecord rule = MakeRule(Sentence::Of({W("my"), -2}),
                                   Sentence::Of({W("i"), W("like"), -2}), 77);
  WriteRulesFile(dir_, {rule});
  Add({
      // The alternate fits the template: +1, although rated Bad.
      {"my x", "go away", kBad, "i like x"},
      // An alternate that does not fit: 0, although the response fits and
      // is rated Good.
      {"my y", "i like y", kGood, "no"},
      // The pattern does not fit the input: 0.
      {"your x", "i like x", kGood, ""},
      // A reference accepts any word, even one the input does not hold.
      {"my z", "i like q", kFair, ""},
  });
  theory_.Think();
  // Records 0 and 1 alone have alternates, of three words and one, so no pair generalises and the
  // stored rule stays the only one.
  ASSERT_EQ(Rules().size(), 1u);
  EXPECT_EQ(Rules()[0].strength, 1 + 0 + 0 + 1);
}

TEST_F(ARulesMiningTest, AStopRequestedBeforeThinkTouchesNothing) {
  Add(kColourHistory);
  brain_.stop_flag() = true;
  theory_.Think();
  // The flag is looked at before the file is opened, as opening would create it, even with nothing
  // to mine.
  EXPECT_FALSE(dir_.Exists("orvanel.ars"));
  EXPECT_TRUE(brain_.stop_flag());  // the theory leaves the flag alone
}

// Gives the stop tests a file in which the strengths show how far Think came. The rules start at
// 50 and 60, the mined one joins with 1, and a complete run ends at 1, -2 and 4, so each number
// tells whether rescoring has reached its rule.
class ARulesMiningStopTest : public ARulesMiningTest {
 protected:
  void SetUp() override {
    // Runs first, because the steps below already use the brain and history of the base fixture.
    ARulesMiningTest::SetUp();
    // Two stored rules that mining cannot make again, then the example
    // history, whose pair (0, 1) appends a third rule.
    stored_ = {
        MakeRule(Sentence::Of({W("your"), W("colour"), W("is"), -4}),
                 Sentence::Of({W("i"), W("like"), -4}), 50),
        MakeRule(Sentence::Of({-1, W("colour"), W("is"), -4}),
                 Sentence::Of({-4, W("is"), W("nice")}), 60),
    };
    WriteRulesFile(dir_, stored_);
    Add(kColourHistory);
  }

  std::vector<int32_t> Strengths() const {
    std::vector<int32_t> strengths;
    for (const RuleRecord& rule : Rules()) strengths.push_back(rule.strength);
    return strengths;
  }

  std::vector<RuleRecord> stored_;
};

TEST_F(ARulesMiningStopTest, AFullThinkRescoresEveryRule) {
  theory_.Think();
  // Rule 0 fits only record 4, whose alternate adds 1. Rule 1 fits all the inputs, but only record
  // 3 agrees with "X is nice", in a response rated Bad, so it gets -2. Rule 2 is the mined one
  // with 4.
  EXPECT_EQ(Strengths(), (std::vector<int32_t>{1, -2, 4}));
}

TEST_F(ARulesMiningStopTest, AStopWhileMiningKeepsTheAppendedRuleWhole) {
  {
    StopAtWrite stop(brain_, 1);  // the append
    theory_.Think();
  }
  EXPECT_EQ(dir_.Size("orvanel.ars"), 3 * 126u);
  // 50 and 60 show that rescoring never began, and 1 is the strength a rule is appended with.
  EXPECT_EQ(Strengths(), (std::vector<int32_t>{50, 60, 1}));
  EXPECT_EQ(Rules()[2], ExampleRule(1));
  EXPECT_FALSE(theory_.rules_file().IsOpen());
}

TEST_F(ARulesMiningStopTest, AStopWhileRescoringKeepsTheRulesAlreadyPassed) {
  {
    // The append is the first write, so the second is the first one made by rescoring.
    StopAtWrite stop(brain_, 2);  // the rewrite of rule 0
    theory_.Think();
  }
  // Rule 0 is rescored; rule 1 keeps its old strength and the new rule 2
  // keeps 1.
  EXPECT_EQ(Strengths(), (std::vector<int32_t>{1, 60, 1}));
  // A strength is rewritten in place, so the rule after it must keep its pattern and template as
  // they were.
  EXPECT_EQ(Rules()[1].pattern, stored_[1].pattern);
  EXPECT_EQ(Rules()[1].response_template, stored_[1].response_template);
  EXPECT_FALSE(theory_.rules_file().IsOpen());
  EXPECT_TRUE(brain_.stop_flag());
}

TEST_F(ARulesMiningTest, APartialRecordAtTheEndIsOverwrittenByTheFirstAppend) {
  const RuleRecord stored =
      MakeRule(Sentence::Of({W("your"), W("colour"), W("is"), -4}),
               Sentence::Of({W("i"), W("like"), -4}), 50);
  // The file is 126 + 50 bytes long, so the new rule must start at byte 126, after the last whole
  // rule. Written at byte 176 instead, it would not line up with the records and would not be read
  // as a rule.
  WriteRulesFile(dir_, {stored}, std::vector<unsigned char>(50, 0xEE));
  Add(kColourHistory);
  theory_.Think();
  // The new rule is longer than the 50 stray bytes and covers them all, so no tail is left.
  EXPECT_EQ(dir_.Size("orvanel.ars"), 2 * 126u);
  const std::vector<RuleRecord> rules = Rules();
  ASSERT_EQ(rules.size(), 2u);
  // The stored rule is rescored as usual: record 4 fits it and adds 1.
  EXPECT_EQ(rules[0].strength, 1);
  EXPECT_EQ(rules[1], ExampleRule(4));
}

TEST_F(ARulesMiningTest, InputsClaiming31WordsRaiseRangeErrorWhileMining) {
  // Two different words, so that the two inputs differ and are not passed over as equal.
  const int16_t a = W("a");
  const int16_t b = W("b");
  brain_.AddHistory(MakeHistoryRecord(DamagedSentence(31, a), Sentence{}, kGood,
                                      Sentence::Of({a})));
  brain_.AddHistory(MakeHistoryRecord(DamagedSentence(31, b), Sentence{}, kGood,
                                      Sentence::Of({b})));
  // Both counts are 31, so the lengths agree and comparing the inputs runs past position 30.
  EXPECT_THROW(theory_.Think(), RangeError);
  EXPECT_FALSE(theory_.rules_file().IsOpen());
  // Whatever was written before the error must consist of whole rules.
  EXPECT_EQ(dir_.Size("orvanel.ars") % 126, 0u);
}

TEST_F(ARulesMiningTest,
       SentencesClaiming31WordsRaiseRangeErrorWhileRescoring) {
  WriteRulesFile(
      dir_, {MakeRule(DamagedSentence(31, -1), Sentence::Of({W("a")}), 5)});
  // With a single record there is no pair to mine, so the error can only come from rescoring.
  // Pattern and input both claim 31 words and the pattern holds only variables, so the comparison
  // goes on past position 30.
  brain_.AddHistory(MakeHistoryRecord(DamagedSentence(31, W("b")),
                                      Sentence::Of({W("a")}), kGood));
  EXPECT_THROW(theory_.Think(), RangeError);
  EXPECT_FALSE(theory_.rules_file().IsOpen());
  EXPECT_EQ(dir_.Size("orvanel.ars"), 126u);
}

TEST_F(ARulesMiningTest, AFailingWriteRaisesIoErrorAndClosesTheFile) {
  Add(kColourHistory);
  {
    // The first write is the append of the mined rule, so nothing reaches the file and its size
    // stays 0.
    ScopedIoFault fault("orvanel.ars", "write");
    EXPECT_THROW(theory_.Think(), IoError);
  }
  EXPECT_FALSE(theory_.rules_file().IsOpen());
  EXPECT_EQ(dir_.Size("orvanel.ars"), 0u);
}

TEST(ARulesMiningThreadTest, AStopFromAnotherThreadEndsThinkWithWholeRules) {
  // 3000 records in 40 interleaved groups: inputs [group, word] with
  // alternates [word]. Every pair inside a group generalises to the rule
  // [group, -2] -> [-2]; no pair across groups does. The history is big
  // enough that Think runs for a while after its first rule.
  constexpr int kRecords = 3000;
  // 3000 records in 40 groups make 75 in each, so a complete Think would leave 40 rules of
  // strength 75.
  constexpr int kGroups = 40;
  std::vector<HistoryRecord> records;
  for (int i = 0; i < kRecords; ++i) {
    const auto group = static_cast<int16_t>(1 + i % kGroups);
    // Starting at 100 keeps the words apart from the group numbers 1 to 40. Records 0 and 40 are
    // [1, 100] and [1, 140] and already give the rule for group 1.
    const auto word = static_cast<int16_t>(100 + i);
    records.push_back(MakeHistoryRecord(Sentence::Of({group, word}), Sentence{},
                                        kGood, Sentence::Of({word})));
  }
  TempDir dir;
  // Must be written before the brain opens the history, which then finds all the records in place.
  dir.WriteBytes("orvanel.hst", EncodeHistory(records));
  Brain brain(dir.path());
  ASSERT_TRUE(brain.OpenHistory());

  // The first write of a rule waits until the stop has been requested, so
  // the request always reaches a running Think that has a rule on its way.
  std::atomic<bool> writing{false};
  // Runs on the thread that does the writing, so waiting in here holds up Think itself while the
  // main thread goes on.
  ScopedIoFaultHook hold(
      [&brain, &writing](const std::string& path, const std::string& op) {
        // Only the first write to the rules file waits; once writing is set, later ones pass
        // straight through.
        if (op == "write" && EndsWith(path, "orvanel.ars") && !writing) {
          writing = true;
          // The deadline keeps the test from hanging forever if the stop request never arrives.
          const auto deadline =
              std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (!brain.stop_flag() &&
                 std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
          }
        }
        // The hook injects no fault, so the delayed write goes through and its rule reaches the
        // file.
        return false;
      });

  std::exception_ptr error;
  std::atomic<bool> returned{false};
  std::thread thinker([&] {
    // An exception that left the thread function would end the whole test program, so it is kept
    // and checked after the join.
    try {
      brain.Think();
    } catch (...) {
      error = std::current_exception();
    }
    // Also set after an exception, so the loop below ends even if Think never writes a rule.
    returned = true;
  });
  while (!writing && !returned) std::this_thread::yield();
  brain.stop_flag() = true;
  // After the join the main thread may read error, which is not atomic, and the files are no
  // longer being written.
  thinker.join();
  ASSERT_FALSE(error);

  // Think ended early: it never finished rescoring.
  EXPECT_TRUE(brain.progress().Read().InPhase());
  EXPECT_TRUE(brain.stop_flag());  // set during the last theorizer's step
  ASSERT_TRUE(brain.last_think().has_value());
  EXPECT_EQ(brain.last_think()->end, ThinkReport::End::kStopped);
  // The cast is unchecked and relies on the rules theory being at index 3 of the brain's
  // theorizers; a change of their order must change this index too.
  EXPECT_FALSE(static_cast<const RulesTheory&>(*brain.theorizers()[3])
                   .rules_file()
                   .IsOpen());

  const uintmax_t size = dir.Size("orvanel.ars");
  EXPECT_EQ(size % 126, 0u);
  const std::vector<RuleRecord> rules = ReadRulesFile(dir);
  // At least the rule whose write was held back must be there.
  ASSERT_GE(rules.size(), 1u);
  // Finished mining would have left one rule for each of the 40 groups, so fewer show that the
  // stop cut it short.
  EXPECT_LT(rules.size(), static_cast<size_t>(kGroups));
  for (const RuleRecord& rule : rules) {
    ASSERT_EQ(rule.pattern.count, 2);
    EXPECT_GE(rule.pattern.Word(1), 1);
    EXPECT_LE(rule.pattern.Word(1), kGroups);
    EXPECT_EQ(rule.pattern.Word(2), -2);
    EXPECT_EQ(rule.response_template, Sentence::Of({-2}));
    // Still the strength of an appended rule; a rescored one would have 75, one for each record of
    // its group.
    EXPECT_EQ(rule.strength, 1);
  }
}

}  // namespace
}  // namespace orvanel
