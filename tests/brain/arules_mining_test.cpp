// TARulesTheory::Think: mining pairs of history records into rules,
// rescoring every rule from the ratings, and stopping with a valid file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "arules_theory.h"
#include "brain.h"
#include "errors.h"
#include "temp_dir.h"
#include "test_util.h"

namespace orvanel {
namespace {

using testing::DamagedSentence;
using testing::EncodeHistory;
using testing::EndsWith;
using testing::MakeHistoryRec;
using testing::MakeRule;
using testing::ReadRulesFile;
using testing::ScopedIoFault;
using testing::ScopedIoFaultHook;
using testing::StopAtWrite;
using testing::TempDir;
using testing::WriteRulesFile;

// One history record as plain text. Each sentence field goes through the brain's dictionary before
// it is stored. An empty alternate means that none was given, and scoring then goes by the
// response and its rating.
struct TextRecord {
  const char* input;
  const char* response;
  uint8_t rating;
  const char* alternate;
};

// The colour history: five records, of which only the pair (0, 1)
// generalises, into "my colour is X" -> "i like X".
const std::vector<TextRecord> kColourHistory = {
    {"my colour is red", "red is nice", kPoor, "i like red"},
    {"my colour is blue", "blue is nice", kBad, "i like blue"},
    {"my colour is green", "i like green", kGood, ""},
    {"my colour is green", "green is nice", kBad, ""},
    {"your colour is blue", "blue is nice", kPoor, "i like blue"},
};

// Runs a rules theory directly on a brain in a temporary directory. A typical test adds history,
// calls Think and reads the rules back from disk, so the file is checked and not state in memory.
// SetUp opens the history because Think treats a closed one as empty.
class ARulesMiningTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(brain_.OpenHistory()); }

  TSentence S(const std::string& text) { return brain_.TextToSentence(text); }
  // The id of a word, added to the dictionary when new.
  int16_t W(const std::string& word) { return S(word).Word(1); }

  // Stores the records in the given order, which gives them their record numbers. The three S
  // calls are arguments of one function call, so C++ leaves their order open, and with it the ids
  // that new words receive. Tests using this helper therefore look ids up with W and do not write
  // them as numbers.
  void Add(const std::vector<TextRecord>& records) {
    for (const TextRecord& r : records) {
      brain_.AddHistory(
          MakeHistoryRec(S(r.input), S(r.response), r.rating, S(r.alternate)));
    }
  }

  // Reads the file again at each call, so a result taken before Think is out of date after it.
  std::vector<TRuleRec> Rules() const { return ReadRulesFile(dir_); }

  // The rule the colour history's pair (0, 1) yields.
  TRuleRec ExampleRule(int32_t strength) {
    // -4 stands for the word at position 4 of the input. In the pattern it accepts whatever word
    // is there; in the template it puts that word into the answer.
    return MakeRule(TSentence::Of({W("my"), W("colour"), W("is"), -4}),
                    TSentence::Of({W("i"), W("like"), -4}), strength);
  }

  // The order of these members matters: the brain is built from the directory's path and the
  // theory from the brain. They are destroyed in reverse, so the directory outlives the brain and
  // the brain outlives the theory.
  TempDir dir_;
  TOrvanelBrain brain_{dir_.path(), {}};
  TARulesTheory theory_{brain_};
};

// Strength 4 is a sum over the five records. The alternates of records 0 and 1 fit "i like X": +1
// each. Record 2 has no alternate, but its response fits and is rated Good: +2. Record 3's
// response does not fit, and record 4's input starts with "your", so both add 0.
TEST_F(ARulesMiningTest, TheColourHistoryMinesOneRuleOfStrengthFour) {
  Add(kColourHistory);
  theory_.Think();
  ASSERT_EQ(Rules(), std::vector<TRuleRec>{ExampleRule(4)});
  // One rule takes 126 bytes. Later tests use multiples of this size to show that the file holds
  // whole records.
  EXPECT_EQ(dir_.Size("orvanel.ars"), 126u);
  EXPECT_FALSE(brain_.RulesFile().IsOpen());

  // No history record contains "pink", so this answer needs the mined rule, with the word at
  // position 4 copied into the template.
  theory_.Consider(S("my colour is pink"));
  EXPECT_EQ(brain_.SentenceToText(theory_.GetResponse()), "i like pink");
  EXPECT_EQ(theory_.GetSurety(), 160);
  EXPECT_EQ(theory_.ID, 4000);

  // Thinking again on the same history appends nothing and changes nothing.
  const std::vector<unsigned char> before = dir_.ReadBytes("orvanel.ars");
  // The pattern is in the file by now, so the pair is not appended again, and the sum starts from
  // zero: adding to the stored 4 would give 8.
  theory_.Think();
  EXPECT_EQ(dir_.ReadBytes("orvanel.ars"), before);
}

// The words that count are those of one input that the other input lacks, found by membership and
// not by position. A pair passes when both inputs have equally many of them, at least one, and
// each alternate holds all those of its own input. The lengths of the alternates play no part
// here: a passing case has one word against two.
TEST(ARulesPairTest, CanGeneraliseNeedsDifferingWordsRepeatedByTheAlternates) {
  constexpr int16_t a = 1, b = 2, x = 3, y = 4, z = 5, c = 6;
  // In [a,x,b,x] against [a,y,b,z], x counts once for each place it stands in, so two words face
  // two. Counted as distinct words it would be one against two. In [x,x,b] against [y,b,b] both
  // alternates hold the words they need, so the counts, two against one, are the sole reason for
  // false.
  const struct {
    const char* name;
    TSentence later_input, earlier_input, later_alternate, earlier_alternate;
    bool passes;
  } kCases[] = {
      {"one differing word each", TSentence::Of({a, y}), TSentence::Of({a, x}),
       TSentence::Of({y}), TSentence::Of({x}), true},
      {"identical inputs", TSentence::Of({a, x}), TSentence::Of({a, x}),
       TSentence::Of({x}), TSentence::Of({x}), false},
      {"the same words in another order", TSentence::Of({x, a}),
       TSentence::Of({a, x}), TSentence::Of({x, a}), TSentence::Of({a, x}),
       false},
      {"the later word missing from the later alternate", TSentence::Of({a, y}),
       TSentence::Of({a, x}), TSentence::Of({c}), TSentence::Of({x}), false},
      {"the earlier word missing from the earlier alternate",
       TSentence::Of({a, y}), TSentence::Of({a, x}), TSentence::Of({y}),
       TSentence::Of({c}), false},
      {"repeats counted: [a,x,b,x] against [a,y,b,z]",
       TSentence::Of({a, x, b, x}), TSentence::Of({a, y, b, z}),
       TSentence::Of({x}), TSentence::Of({y, z}), true},
      {"repeats, but z missing from the earlier alternate",
       TSentence::Of({a, x, b, x}), TSentence::Of({a, y, b, z}),
       TSentence::Of({x}), TSentence::Of({y}), false},
      {"two later words against one earlier word", TSentence::Of({x, x, b}),
       TSentence::Of({y, b, b}), TSentence::Of({x}), TSentence::Of({y}), false},
      {"one of two differing words missing", TSentence::Of({x, y}),
       TSentence::Of({b, c}), TSentence::Of({x}), TSentence::Of({b, c}), false},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(
        TARulesTheory::CanGeneralise(k.later_input, k.earlier_input,
                                     k.later_alternate, k.earlier_alternate),
        k.passes);
  }
}

// The pattern is the later input with each word that the earlier one lacks replaced by minus its
// position: x at positions 2 and 4 becomes -2 and -4, while a and b stay. The earlier input's own
// words y and z do not appear in the result.
TEST(ARulesPairTest, DifferingWordsBecomeVariablesAndReferences) {
  constexpr int16_t a = 1, b = 2, x = 3, y = 4, z = 5, c = 6;
  const TSentence later = TSentence::Of({a, x, b, x});
  const TSentence earlier = TSentence::Of({a, y, b, z});
  EXPECT_EQ(TARulesTheory::GeneralisePattern(later, earlier),
            TSentence::Of({a, -2, b, -4}));
  // Every x refers to the last position of x in the later input; a word of
  // both inputs, and a word of neither, stays as it is.
  EXPECT_EQ(
      TARulesTheory::BuildTemplate(later, earlier, TSentence::Of({x, c, x, a})),
      TSentence::Of({-4, c, -4, a}));
}

// Each case holds at most one pair. The case with alternates of three and four words would satisfy
// CanGeneralise, because "red" and "blue" are both repeated, so mining has to compare the lengths
// of the alternates itself.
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
    // A new directory and brain for each case, so that no history, dictionary or rule carries over
    // from the case before.
    TempDir dir;
    TOrvanelBrain brain(dir.path(), {});
    TARulesTheory theory(brain);
    ASSERT_TRUE(brain.OpenHistory());
    for (const TextRecord& r : k.records) {
      brain.AddHistory(MakeHistoryRec(
          brain.TextToSentence(r.input), brain.TextToSentence(r.response),
          r.rating, brain.TextToSentence(r.alternate)));
    }
    theory.Think();
    // Think creates the file even when it has nothing to append. This differs from a stop
    // requested before Think, after which no file exists.
    EXPECT_TRUE(dir.Exists("orvanel.ars"));
    EXPECT_EQ(dir.Size("orvanel.ars"), 0u);
  }
}

// The first record is the earlier one, so the pattern and template come from "a x b x" and "x c
// x". Both alternates have three words, which lets the pair through. Record 0's alternate "y z c"
// fails at its second word, where the template requires c.
TEST_F(ARulesMiningTest, RepeatedDifferingWordsGiveOneVariableEach) {
  Add({{"a y b z", "no", kBad, "y z c"}, {"a x b x", "no", kBad, "x c x"}});
  theory_.Think();
  const std::vector<TRuleRec> rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].Pattern, TSentence::Of({W("a"), -2, W("b"), -4}));
  EXPECT_EQ(rules[0].Template, TSentence::Of({-4, W("c"), -4}));
  // Record 1's alternate fits the template: +1; record 0's does not.
  EXPECT_EQ(rules[0].Strength, 1);
}

// Ordered by their later record, (1, 2) would come before (0, 3) and "your hat" would be rule 0.
// The order also decides whose template survives when several pairs give one pattern, so changing
// the loops can change the rules and not just their sequence.
TEST_F(ARulesMiningTest, PairsAreTakenInTheOrderOfTheirEarlierRecord) {
  // (0, 3) generalises before (1, 2), so "my colour" is rule 0.
  Add({{"my colour is red", "x", kPoor, "i like red"},
       {"your hat is big", "x", kPoor, "i like big"},
       {"your hat is small", "x", kPoor, "i like small"},
       {"my colour is blue", "x", kPoor, "i like blue"}});
  theory_.Think();
  const std::vector<TRuleRec> rules = Rules();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].Pattern.Word(1), W("my"));
  EXPECT_EQ(rules[1].Pattern.Word(1), W("your"));
}

// The duplicate check compares patterns alone, so the pair (0, 1) adds nothing and its template "i
// like X" is dropped. The stored rule is still rescored like any other, which replaces its 9.
TEST_F(ARulesMiningTest, AStoredPatternIsNeverAppendedAgain) {
  // Same pattern as the example's rule, another template.
  const TRuleRec stored =
      MakeRule(TSentence::Of({W("my"), W("colour"), W("is"), -4}),
               TSentence::Of({-4, W("rocks")}), 9);
  WriteRulesFile(dir_, {stored});
  Add(kColourHistory);
  theory_.Think();
  const std::vector<TRuleRec> rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].Template, stored.Template);
  EXPECT_EQ(rules[0].Strength, 0);  // no record agrees with "<word> rocks"
}

// The pair (0, 1) gives "i like X". The pairs (0, 2) and (1, 2) generalise too, into "X is best",
// but their pattern is already there. Strength 2 comes from the alternates of records 0 and 1;
// "green is best" does not fit the kept template.
TEST_F(ARulesMiningTest, WhenTwoPairsGiveOnePatternTheFirstTemplateIsKept) {
  Add({{"my colour is red", "x", kPoor, "i like red"},
       {"my colour is blue", "x", kPoor, "i like blue"},
       {"my colour is green", "x", kPoor, "green is best"}});
  theory_.Think();
  const std::vector<TRuleRec> rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0], ExampleRule(2));
}

// Strength is computed anew and not adjusted, so positive and negative values alike become 0. The
// three rules share one pattern and still stay three: the duplicate check guards appending and
// does not merge what is stored.
TEST_F(ARulesMiningTest, AnEmptyHistoryRescoresEveryRuleToZero) {
  WriteRulesFile(dir_, {ExampleRule(7), ExampleRule(-3), ExampleRule(1)});
  theory_.Think();
  EXPECT_EQ(Rules(), (std::vector<TRuleRec>{ExampleRule(0), ExampleRule(0),
                                            ExampleRule(0)}));
}

// If Think opened the history again, the colour records would bring this rule to 4. The 0 shows
// that records on disk do not count while the history is closed.
TEST_F(ARulesMiningTest, AClosedHistoryCountsAsEmpty) {
  Add(kColourHistory);
  brain_.CloseHistory();
  WriteRulesFile(dir_, {ExampleRule(7)});
  theory_.Think();
  EXPECT_EQ(Rules(), std::vector<TRuleRec>{ExampleRule(0)});
}

// With one record and one rule, the strength after Think is exactly what that record contributes,
// and the old 77 plays no part. Rating values outside the five named ones, here 5 and 200, add 0
// and raise no error.
TEST(ARulesRescoringTest, AResponseWithoutAlternateCountsByItsRating) {
  const struct {
    uint8_t rating;
    int32_t strength;
  } kCases[] = {{kBad, -2}, {kPoor, -1}, {kNeutral, 1}, {kFair, 1},
                {kGood, 2}, {5, 0},      {200, 0}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(static_cast<int>(k.rating));
    TempDir dir;
    TOrvanelBrain brain(dir.path(), {});
    TARulesTheory theory(brain);
    ASSERT_TRUE(brain.OpenHistory());
    // Two separate statements fix the order in which new words get their ids: my 1, x 2, i 3, like
    // 4. The rule below is written with these numbers, so swapping the two lines would make it fit
    // nothing.
    const TSentence input = brain.TextToSentence("my x");         // 1 2
    const TSentence response = brain.TextToSentence("i like x");  // 3 4 2
    brain.AddHistory(MakeHistoryRec(input, response, k.rating));
    WriteRulesFile(
        dir, {MakeRule(TSentence::Of({1, -2}), TSentence::Of({3, 4, -2}), 77)});
    theory.Think();
    EXPECT_EQ(ReadRulesFile(dir).at(0).Strength, k.strength);
  }
}

// Once a record has an alternate, neither its response nor its rating is used for scoring. Mining
// adds no rule here: records 0 and 1 are the ones with alternates, and these have three words and
// one.
TEST_F(ARulesMiningTest, AnAlternateContributesOneOrNothingWhateverItsRating) {
  const TRuleRec rule = MakeRule(TSentence::Of({W("my"), -2}),
                                 TSentence::Of({W("i"), W("like"), -2}), 77);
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
  ASSERT_EQ(Rules().size(), 1u);
  EXPECT_EQ(Rules()[0].Strength, 1 + 0 + 0 + 1);
}

// The history holds a pair that could be mined, yet not even an empty rules file appears, so the
// request has to be noticed before the file is opened.
TEST_F(ARulesMiningTest, AStopRequestedBeforeThinkTouchesNothing) {
  Add(kColourHistory);
  brain_.StopThinking = true;
  theory_.Think();
  EXPECT_FALSE(dir_.Exists("orvanel.ars"));
  EXPECT_TRUE(brain_.StopThinking);  // the theory leaves the flag alone
}

// Starts from stored strengths of 50 and 60, which scoring cannot produce here: five records add
// at most 2 each. A strength still at its stored value therefore marks a rule that rescoring did
// not reach.
class ARulesMiningStopTest : public ARulesMiningTest {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so it has to be called by hand. It opens the history
    // that Add fills below.
    ARulesMiningTest::SetUp();
    // Two stored rules that mining cannot make again, then the example
    // history, whose pair (0, 1) appends a third rule.
    stored_ = {
        MakeRule(TSentence::Of({W("your"), W("colour"), W("is"), -4}),
                 TSentence::Of({W("i"), W("like"), -4}), 50),
        MakeRule(TSentence::Of({-1, W("colour"), W("is"), -4}),
                 TSentence::Of({-4, W("is"), W("nice")}), 60),
    };
    WriteRulesFile(dir_, stored_);
    Add(kColourHistory);
  }

  // The strengths come in file order, so index 2 is the rule that mining appended.
  std::vector<int32_t> Strengths() const {
    std::vector<int32_t> strengths;
    for (const TRuleRec& rule : Rules()) strengths.push_back(rule.Strength);
    return strengths;
  }

  std::vector<TRuleRec> stored_;
};

// Rule 0 fits record 4, whose alternate fits: +1. Rule 1 accepts all five inputs, but records 0, 1
// and 4 are judged by their alternates, which do not fit. Of the other two, "green is nice" fits
// and is rated Bad: -2. Rule 2 gets the 4 of the plain colour history.
TEST_F(ARulesMiningStopTest, AFullThinkRescoresEveryRule) {
  theory_.Think();
  EXPECT_EQ(Strengths(), (std::vector<int32_t>{1, -2, 4}));
}

// The write during which the stop arrives is still completed, hence three whole records. Rescoring
// has not begun, so 50 and 60 remain, and the new rule shows the strength 1 with which rules are
// appended.
TEST_F(ARulesMiningStopTest, AStopWhileMiningKeepsTheAppendedRuleWhole) {
  {
    StopAtWrite stop(brain_, 1);  // the append
    theory_.Think();
  }
  EXPECT_EQ(dir_.Size("orvanel.ars"), 3 * 126u);
  EXPECT_EQ(Strengths(), (std::vector<int32_t>{50, 60, 1}));
  EXPECT_EQ(Rules()[2], ExampleRule(1));
  EXPECT_FALSE(brain_.RulesFile().IsOpen());
}

// The append is the first write of this Think, so the second is the first rewrite. Rescoring goes
// through the file in order and writes rule by rule, so a stop leaves new strengths at the front
// and old ones behind them.
TEST_F(ARulesMiningStopTest, AStopWhileRescoringKeepsTheRulesAlreadyPassed) {
  {
    StopAtWrite stop(brain_, 2);  // the rewrite of rule 0
    theory_.Think();
  }
  // Rule 0 is rescored; rule 1 keeps its old strength and the new rule 2
  // keeps 1.
  EXPECT_EQ(Strengths(), (std::vector<int32_t>{1, 60, 1}));
  // Rewriting rule 0 must not spill into the record that follows it.
  EXPECT_EQ(Rules()[1].Pattern, stored_[1].Pattern);
  EXPECT_EQ(Rules()[1].Template, stored_[1].Template);
  EXPECT_FALSE(brain_.RulesFile().IsOpen());
  EXPECT_TRUE(brain_.StopThinking);
}

// The file starts with 126 + 50 = 176 bytes. The append goes to offset 126, the end of the last
// whole record, and covers the stray bytes, which gives 252. Appending at the physical end would
// give 302 bytes and put the new rule off the record boundary.
TEST_F(ARulesMiningTest, APartialRecordAtTheEndIsOverwrittenByTheFirstAppend) {
  const TRuleRec stored =
      MakeRule(TSentence::Of({W("your"), W("colour"), W("is"), -4}),
               TSentence::Of({W("i"), W("like"), -4}), 50);
  WriteRulesFile(dir_, {stored}, std::vector<unsigned char>(50, 0xEE));
  Add(kColourHistory);
  theory_.Think();
  EXPECT_EQ(dir_.Size("orvanel.ars"), 2 * 126u);
  const std::vector<TRuleRec> rules = Rules();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].Strength, 1);
  EXPECT_EQ(rules[1], ExampleRule(4));
}

// Both inputs claim the same length and both alternates have one word, so the pair is not turned
// away for unequal lengths and its words are compared. The error leaves Think, but the file must
// be closed and hold no torn record.
TEST_F(ARulesMiningTest, InputsClaiming31WordsRaiseRangeErrorWhileMining) {
  const int16_t a = W("a");
  const int16_t b = W("b");
  brain_.AddHistory(MakeHistoryRec(DamagedSentence(31, a), TSentence{}, kGood,
                                   TSentence::Of({a})));
  brain_.AddHistory(MakeHistoryRec(DamagedSentence(31, b), TSentence{}, kGood,
                                   TSentence::Of({b})));
  EXPECT_THROW(theory_.Think(), RangeError);
  EXPECT_FALSE(brain_.RulesFile().IsOpen());
  EXPECT_EQ(dir_.Size("orvanel.ars") % 126, 0u);
}

// A single record makes no pair, so the error has to come from rescoring. The pattern and the
// input claim equal lengths, so a length check cannot end the comparison early.
TEST_F(ARulesMiningTest,
       SentencesClaiming31WordsRaiseRangeErrorWhileRescoring) {
  WriteRulesFile(
      dir_, {MakeRule(DamagedSentence(31, -1), TSentence::Of({W("a")}), 5)});
  brain_.AddHistory(MakeHistoryRec(DamagedSentence(31, W("b")),
                                   TSentence::Of({W("a")}), kGood));
  EXPECT_THROW(theory_.Think(), RangeError);
  EXPECT_FALSE(brain_.RulesFile().IsOpen());
  EXPECT_EQ(dir_.Size("orvanel.ars"), 126u);
}

// The file is created before the first append, and the refused write leaves it at 0 bytes. Think
// must close it even though it ends by an exception.
TEST_F(ARulesMiningTest, AFailingWriteRaisesIoErrorAndClosesTheFile) {
  Add(kColourHistory);
  {
    ScopedIoFault fault("orvanel.ars", "write");
    EXPECT_THROW(theory_.Think(), IoError);
  }
  EXPECT_FALSE(brain_.RulesFile().IsOpen());
  EXPECT_EQ(dir_.Size("orvanel.ars"), 0u);
}

TEST(ARulesMiningThreadTest, AStopFromAnotherThreadEndsThinkWithWholeRules) {
  // 3000 records in 40 interleaved groups: inputs [group, word] with
  // alternates [word]. Every pair inside a group generalises to the rule
  // [group, -2] -> [-2]; no pair across groups does. The history is big
  // enough that Think runs for a while after its first rule.
  constexpr int kRecords = 3000;
  // Each group gets 75 records. Group ids run from 1 to 40 and word ids from 100 to 3099, so the
  // two cannot collide. A pair across groups fails because its differing group id is missing from
  // the alternate.
  constexpr int kGroups = 40;
  std::vector<THistoryRec> records;
  for (int i = 0; i < kRecords; ++i) {
    const auto group = static_cast<int16_t>(1 + i % kGroups);
    const auto word = static_cast<int16_t>(100 + i);
    records.push_back(MakeHistoryRec(TSentence::Of({group, word}), TSentence{},
                                     kGood, TSentence::Of({word})));
  }
  TempDir dir;
  // The records hold ids that no dictionary knows, and they are written as a file before the brain
  // opens it.
  dir.WriteBytes("orvanel.hst", EncodeHistory(records));
  TOrvanelBrain brain(dir.path());
  ASSERT_TRUE(brain.OpenHistory());

  // The first write of a rule waits until the stop has been requested, so
  // the request always reaches a running Think that has a rule on its way.
  std::atomic<bool> writing{false};
  ScopedIoFaultHook hold(
      [&brain, &writing](const std::string& path, const std::string& op) {
        // Holds back the first write alone: once writing is set, later ones pass straight through.
        // The deadline keeps the test from hanging if no stop arrives. Returning false lets the
        // write itself go ahead.
        if (op == "write" && EndsWith(path, "orvanel.ars") && !writing) {
          writing = true;
          const auto deadline =
              std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (!brain.StopThinking &&
                 std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
          }
        }
        return false;
      });

  // An exception that leaves a thread's function ends the whole process, so it is kept here. It is
  // read after the join, so the plain pointer needs no lock.
  std::exception_ptr error;
  std::atomic<bool> returned{false};
  std::thread thinker([&] {
    try {
      brain.Think();
    } catch (...) {
      error = std::current_exception();
    }
    // Reached on both paths, so the main thread stops waiting even if Think returns or throws
    // before it writes a rule.
    returned = true;
  });
  while (!writing && !returned) std::this_thread::yield();
  brain.StopThinking = true;
  thinker.join();
  ASSERT_FALSE(error);

  // Think ended early: it never finished rescoring.
  EXPECT_TRUE(brain.Progress().Read().InPhase());
  EXPECT_TRUE(brain.StopThinking);  // set during the last theorizer's step
  ASSERT_TRUE(brain.LastThink().has_value());
  EXPECT_EQ(brain.LastThink()->end, ThinkReport::End::kStopped);
  EXPECT_FALSE(brain.RulesFile().IsOpen());

  const uintmax_t size = dir.Size("orvanel.ars");
  EXPECT_EQ(size % 126, 0u);
  const std::vector<TRuleRec> rules = ReadRulesFile(dir);
  ASSERT_GE(rules.size(), 1u);
  // Complete mining would give 40 rules, one for each group.
  EXPECT_LT(rules.size(), static_cast<size_t>(kGroups));
  for (const TRuleRec& rule : rules) {
    ASSERT_EQ(rule.Pattern.Count, 2);
    EXPECT_GE(rule.Pattern.Word(1), 1);
    EXPECT_LE(rule.Pattern.Word(1), kGroups);
    EXPECT_EQ(rule.Pattern.Word(2), -2);
    EXPECT_EQ(rule.Template, TSentence::Of({-2}));
    // A rule is appended with strength 1. After rescoring it would have 75, one for each fitting
    // alternate in its group.
    EXPECT_EQ(rule.Strength, 1);
  }
}

}  // namespace
}  // namespace orvanel
