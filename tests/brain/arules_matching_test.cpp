// RulesTheory's answers: pattern matching, template instantiation and the
// choice of rule in Consider.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brain.h"
#include "rules/rules_theory.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::DamagedSentence;
using testing::MakeRule;
using testing::ReadRulesFile;
using testing::ScopedIoFault;
using testing::TempDir;
using testing::WriteRulesFile;

// Checks how RulesTheory finds an answer to a sentence in the rules file. A test writes rules with
// WriteRulesFile and calls Consider, which reads the file, picks the strongest rule whose pattern
// fits and fills in its template; Response, surety and id then tell the result. The id is 4000
// plus the rule's index in the file, and the surety is 120 plus ten times its strength. A second
// group of tests calls the static PatternMatches and InstantiateTemplate directly, without files.
class ARulesMatchingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixed ids for the words of the example: my 1, colour 2, is 3,
    // green 4, i 5, like 6, was 7, dark 8.
    brain_.TextToSentence("my colour is green i like was dark");
  }

  // Unknown words join the dictionary and take the next free id, so a new word in a test does not
  // disturb ids 1 to 8.
  Sentence S(const std::string& text) { return brain_.TextToSentence(text); }
  std::string Text(const Sentence& s) { return brain_.SentenceToText(s); }

  void Consider(const std::string& text) { theory_.Consider(S(text)); }

  // The example rule: [my, colour, is, -4] -> [i, like, -4].
  RuleRecord ExampleRule(int32_t strength) {
    // Positions count from 1. For the input [1, 2, 3, 4] the reference -4 picks the word at
    // position 4, so the answer is [5, 6, 4], "i like green".
    return MakeRule(Sentence::Of({1, 2, 3, -4}), Sentence::Of({5, 6, -4}),
                    strength);
  }

  TempDir dir_;
  Brain brain_{dir_.path(), {}};
  // Must stay last: it is built from the context of brain_, which in turn needs the folder of
  // dir_.
  RulesTheory theory_{brain_.theory_context()};
};

TEST_F(ARulesMatchingTest, TheExampleRuleAnswersWithTheInputsOwnWord) {
  WriteRulesFile(dir_, {ExampleRule(2)});
  Consider("my colour is green");
  EXPECT_EQ(Text(theory_.Response()), "i like green");
  // 120 + 10 * 2 for the rule's strength of 2.
  EXPECT_EQ(theory_.surety(), 140);
  EXPECT_EQ(theory_.id(), 4000);
}

TEST_F(ARulesMatchingTest, InputsThatDoNotFitThePatternGetNoAnswer) {
  WriteRulesFile(dir_, {ExampleRule(2)});
  // The first input differs at the literal "is"; the others have five, three and no words against
  // the pattern's four.
  for (const char* input :
       {"my colour was green", "my colour is dark green", "my colour is", ""}) {
    SCOPED_TRACE(input);
    Consider(input);
    EXPECT_EQ(theory_.surety(), 0);
    EXPECT_EQ(theory_.Response(), Sentence{});
    // 4000 is also the id before any match, so here only the zero surety and the empty response
    // show that no rule answered.
    EXPECT_EQ(theory_.id(), 4000);
  }
}

TEST_F(ARulesMatchingTest, WithoutARulesFileConsiderCreatesAnEmptyOne) {
  Consider("my colour is green");
  EXPECT_EQ(theory_.surety(), 0);
  EXPECT_EQ(theory_.Response(), Sentence{});
  EXPECT_EQ(theory_.id(), 4000);
  ASSERT_TRUE(dir_.Exists("orvanel.ars"));
  EXPECT_EQ(dir_.Size("orvanel.ars"), 0u);
  EXPECT_FALSE(theory_.rules_file().IsOpen());
}

TEST_F(ARulesMatchingTest, AnEmptyOrPartialRulesFileIsLikeNoRulesAndIsKept) {
  // A rule takes 126 bytes, so 125 is the largest size that still holds no whole rule.
  for (const size_t size : {0u, 1u, 50u, 125u}) {
    SCOPED_TRACE(size);
    const std::vector<unsigned char> bytes(size, 0x01);
    dir_.WriteBytes("orvanel.ars", bytes);
    Consider("my colour is green");
    EXPECT_EQ(theory_.surety(), 0);
    EXPECT_EQ(theory_.Response(), Sentence{});
    // Consider only reads, so it must not cut off or complete the stray bytes.
    EXPECT_EQ(dir_.ReadBytes("orvanel.ars"), bytes);
    EXPECT_FALSE(theory_.rules_file().IsOpen());
  }
}

TEST_F(ARulesMatchingTest, APartialRecordAfterTheRulesIsNeverRead) {
  // The 100 extra bytes are fewer than one record, so the file counts as holding a single rule.
  WriteRulesFile(dir_, {ExampleRule(2)}, std::vector<unsigned char>(100, 0));
  Consider("my colour is green");
  EXPECT_EQ(theory_.surety(), 140);
  EXPECT_EQ(theory_.id(), 4000);
}

TEST_F(ARulesMatchingTest,
       TheStrongestMatchingRuleAnswersAndTheEarliestOfEqual) {
  // "my is" is [1, 3]. Rule 0 fits with strength 3, rule 1 replaces it with 5, and rule 2 fits
  // with 5 too but does not replace an equal. Rule 3 wants word 2 first and drops out despite its
  // 99. The answer is rule 1: id 4001, surety 120 + 50.
  std::vector<RuleRecord> rules = {
      MakeRule(Sentence::Of({1, -2}), S("was"), 3),
      MakeRule(Sentence::Of({-1, -2}), S("i"), 5),
      MakeRule(Sentence::Of({1, -2}), S("like"), 5),
      MakeRule(Sentence::Of({2, -2}), S("green"), 99),  // never fits "my is"
  };
  WriteRulesFile(dir_, rules);
  Consider("my is");
  EXPECT_EQ(Text(theory_.Response()), "i");
  EXPECT_EQ(theory_.id(), 4001);
  EXPECT_EQ(theory_.surety(), 170);

  // Index 4 and strength 9 give id 4004 and surety 120 + 90; a later rule wins when it is strictly
  // stronger.
  rules.push_back(MakeRule(Sentence::Of({1, -2}), S("dark"), 9));
  WriteRulesFile(dir_, rules);
  Consider("my is");
  EXPECT_EQ(Text(theory_.Response()), "dark");
  EXPECT_EQ(theory_.id(), 4004);
  EXPECT_EQ(theory_.surety(), 210);
}

TEST_F(ARulesMatchingTest, TheSuretyIsTenPerPointOfStrengthAbove120) {
  // -99999 still answers, with 120 - 999990 = -999870, while -100000 and below count as no match.
  // At the other end 214748352 gives 2147483640, just 7 below the largest int32_t.
  const struct {
    int32_t strength;
    bool answers;
    int32_t surety;
  } kCases[] = {
      {0, true, 120},
      {2, true, 140},
      {-13, true, -10},
      {-99999, true, -999870},
      {-100000, false, 0},
      {-2000000, false, 0},
      {214748352, true, 2147483640},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.strength);
    // A Consider without a match keeps the old id, so without this reset the 4001 of an earlier
    // case would carry over into the cases that expect 4000.
    theory_.set_id(4000);
    // Rule 0 never fits a four-word input, so an ID of 4001 shows that
    // rule 1 answered.
    WriteRulesFile(dir_, {MakeRule(Sentence::Of({8}), Sentence::Of({8}), 7),
                          ExampleRule(c.strength)});
    Consider("my colour is green");
    EXPECT_EQ(theory_.surety(), c.surety);
    EXPECT_EQ(theory_.id(), c.answers ? 4001 : 4000);
    EXPECT_EQ(Text(theory_.Response()), c.answers ? "i like green" : "");
  }
}

TEST_F(ARulesMatchingTest, ASuretyBeyond32BitsRaisesOverflowError) {
  // The first strength past the limit: 2147483530 + 120 = 2147483650, which is above 2147483647.
  // With INT32_MAX below, the product alone is already too large.
  WriteRulesFile(dir_, {ExampleRule(214748353)});
  EXPECT_THROW(Consider("my colour is green"), OverflowError);
  WriteRulesFile(dir_, {ExampleRule(INT32_MAX)});
  EXPECT_THROW(Consider("my colour is green"), OverflowError);
  // The file must be closed on the way out of an exception as well.
  EXPECT_FALSE(theory_.rules_file().IsOpen());
}

TEST_F(ARulesMatchingTest, ANoMatchAfterAMatchKeepsTheIdButNotTheAnswer) {
  // The one-word pattern cannot fit four words, so rule 1 answers with 120 + 10 * -50 = -380.
  WriteRulesFile(dir_, {MakeRule(S("was"), S("was"), 0), ExampleRule(-50)});
  Consider("my colour is green");
  EXPECT_EQ(theory_.id(), 4001);
  EXPECT_EQ(theory_.surety(), -380);  // a negative strength still answers
  Consider("my colour was green");
  // The id goes on naming the last rule that answered; only surety and response are cleared.
  EXPECT_EQ(theory_.id(), 4001);
  EXPECT_EQ(theory_.surety(), 0);
  EXPECT_EQ(theory_.Response(), Sentence{});
}

TEST_F(ARulesMatchingTest, ResponseAndSuretyRepeatTheLastConsider) {
  WriteRulesFile(dir_, {ExampleRule(1)});
  Consider("my colour is dark");
  dir_.WriteBytes("orvanel.ars", {});  // the file changes afterwards
  // The file is empty by now, so these values must come from what Consider stored and not from a
  // second look at the rules.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Text(theory_.Response()), "i like dark");
    EXPECT_EQ(theory_.surety(), 130);
  }
}

// The counts must be equal first. Then each pattern entry above 0 must equal the word at its
// position, while 0 and negative entries accept any word.
TEST(ARulesPatternTest, PatternMatchesComparesOnlyLiteralsAtTheirPositions) {
  const struct {
    const char* name;
    Sentence pattern;
    Sentence sentence;
    bool matches;
  } kCases[] = {
      {"two empty sentences", Sentence{}, Sentence{}, true},
      {"equal literals", Sentence::Of({1, 2}), Sentence::Of({1, 2}), true},
      {"a literal differs", Sentence::Of({1, 2}), Sentence::Of({1, 3}), false},
      {"longer sentence", Sentence::Of({1, -2}), Sentence::Of({1, 2, 3}),
       false},
      {"shorter sentence", Sentence::Of({1, -2}), Sentence::Of({1}), false},
      {"a variable takes any word", Sentence::Of({-1, 5}),
       Sentence::Of({77, 5}), true},
      {"0 is a variable too", Sentence::Of({0, 5}), Sentence::Of({9, 5}), true},
      {"the variable's number plays no part", Sentence::Of({-9, -9}),
       Sentence::Of({3, 4}), true},
      {"all variables match any sentence of that length",
       Sentence::Of({-1, -2, -3}), Sentence::Of({7, 8, 9}), true},
      {"a literal is not a variable in the sentence", Sentence::Of({4}),
       Sentence::Of({-4}), false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RulesTheory::PatternMatches(c.pattern, c.sentence), c.matches);
  }
}

// An entry -n is replaced by the input's word n; 0 and above are copied. A Sentence has 30
// positions, and those past its count hold 0, so -30 is a valid reference even into a three-word
// input.
TEST(ARulesPatternTest, InstantiateTemplateFillsReferencesFromTheInput) {
  const Sentence input = Sentence::Of({11, 12, 13});
  const struct {
    const char* name;
    Sentence templ;
    Sentence result;
  } kCases[] = {
      {"literals are copied", Sentence::Of({5, 6}), Sentence::Of({5, 6})},
      {"0 is copied as 0", Sentence::Of({0, 5}), Sentence::Of({0, 5})},
      {"a reference takes the input's word", Sentence::Of({5, -3}),
       Sentence::Of({5, 13})},
      {"two references to one position repeat it", Sentence::Of({-1, -1}),
       Sentence::Of({11, 11})},
      {"a reference beyond the input's count takes its 0",
       Sentence::Of({-4, -30}), Sentence::Of({0, 0})},
      {"the empty template", Sentence{}, Sentence{}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RulesTheory::InstantiateTemplate(c.templ, input), c.result);
  }
}

TEST(ARulesPatternTest, DamagedSentencesRaiseRangeError) {
  const Sentence input = Sentence::Of({11, 12, 13});
  // -31 is the first reference past the last position; -32768 is the lowest int16_t, whose
  // negation no longer fits that type.
  for (const int16_t reference : {-31, -32768}) {
    SCOPED_TRACE(reference);
    EXPECT_THROW(
        RulesTheory::InstantiateTemplate(Sentence::Of({reference}), input),
        RangeError);
  }
  // Here the count is wrong and not a reference: copying the literals runs on to position 31.
  EXPECT_THROW(RulesTheory::InstantiateTemplate(DamagedSentence(31, 1), input),
               RangeError);
  // Equal counts above 30 walk past position 30; unequal counts stop first.
  EXPECT_THROW(RulesTheory::PatternMatches(DamagedSentence(31, -1),
                                           DamagedSentence(31, 5)),
               RangeError);
  // The counts 31 and 1 differ, so no position is looked at and nothing is raised.
  EXPECT_FALSE(
      RulesTheory::PatternMatches(DamagedSentence(31, -1), Sentence::Of({5})));
}

TEST_F(ARulesMatchingTest, ADamagedRuleThatMatchesEndsConsiderWithRangeError) {
  // Both patterns fit, and rule 1 wins by 5 to 0, so its template is filled in and its reference
  // -31 raises the error.
  WriteRulesFile(dir_, {ExampleRule(0), MakeRule(Sentence::Of({1, 2, 3, -4}),
                                                 Sentence::Of({-31}), 5)});
  EXPECT_THROW(Consider("my colour is green"), RangeError);
  // The better rule had been taken up to the failing template.
  EXPECT_EQ(theory_.id(), 4001);
  EXPECT_FALSE(theory_.rules_file().IsOpen());

  // A damaged rule that does not match is harmless.
  WriteRulesFile(dir_,
                 {MakeRule(DamagedSentence(31, -1), DamagedSentence(31, 1), 50),
                  ExampleRule(0)});
  // The damaged pattern claims 31 words against the input's four, so it is passed over before its
  // strength of 50 counts.
  Consider("my colour is green");
  EXPECT_EQ(theory_.surety(), 120);
}

TEST_F(ARulesMatchingTest, FileErrorsPassOutAsIoErrorAndCloseTheFile) {
  WriteRulesFile(dir_, {ExampleRule(2)});
  // Each fault ends with its round of the loop, so every operation fails on its own.
  for (const char* operation : {"open", "read", "size"}) {
    SCOPED_TRACE(operation);
    ScopedIoFault fault("orvanel.ars", operation);
    EXPECT_THROW(Consider("my colour is green"), IoError);
    EXPECT_FALSE(theory_.rules_file().IsOpen());
  }
  // Read after the faults are gone: the failed attempts left the stored rule in place.
  EXPECT_EQ(ReadRulesFile(dir_).size(), 1u);
}

}  // namespace
}  // namespace orvanel
