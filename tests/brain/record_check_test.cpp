// The checker of history and rule records, and the one surety rule both it
// and the rules theory use.
#include "check/record_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "rules/rules_theory.h"
#include "test_util.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::DamagedSentence;
using testing::EncodeRules;
using testing::MakeHistoryRecord;
using testing::MakeRule;

// Sets count and words directly, so the caller must pass no more ids than a sentence has words. In
// a pattern 0 stands for a variable; in a template -n refers to word n of the pattern.
Sentence Ids(std::vector<int16_t> ids) {
  Sentence s;
  s.count = static_cast<uint8_t>(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) s.words[i] = ids[i];
  return s;
}

// Checks the rule as record 0, which is why the expected places begin with "record 0". By default
// the dictionary holds 10 words, so id 10 is the highest good one.
std::vector<RecordFinding> RuleFindings(const RuleRecord& rule,
                                        std::optional<int> word_count = 10) {
  std::vector<RecordFinding> findings;
  CheckRuleRecord(0, rule, word_count, findings);
  return findings;
}

TEST(SuretyOfTest, IsStrengthTimesTenPlus120WithinThirtyTwoBits) {
  EXPECT_EQ(RulesTheory::SuretyOf(0), 120);
  EXPECT_EQ(RulesTheory::SuretyOf(5), 170);
  EXPECT_EQ(RulesTheory::SuretyOf(-12), 0);
  // The last strength that fits: 214748352 * 10 + 120 = 2147483640, seven below the 32-bit
  // maximum. One more gives 2147483650 and raises.
  EXPECT_EQ(RulesTheory::SuretyOf(214748352), 2147483640);
  EXPECT_THROW(RulesTheory::SuretyOf(214748353), OverflowError);
  EXPECT_THROW(RulesTheory::SuretyOf(std::numeric_limits<int32_t>::min()),
               OverflowError);
}

TEST(RecordCheckTest, FindsEachKindOfDamagedRule) {
  struct Case {
    const char* name;
    RuleRecord rule;
    std::string where;  // empty: a good rule
    std::string what;
  };
  // Each bad row breaks one rule and keeps the rest valid. In the good row -2 refers to the second
  // pattern word, which is a variable; in "at a literal" -1 hits the literal 1 instead.
  const Case cases[] = {
      {"good", MakeRule(Ids({1, 0}), Ids({-2, 3}), 4), "", ""},
      {"count", MakeRule(DamagedSentence(31, 1), Ids({1}), 4),
       "record 0 field Pattern.count", "31 is above 30"},
      {"literal", MakeRule(Ids({1, 11}), Ids({1}), 4),
       "record 0 field Pattern.words[2]",
       "id 11 names no dictionary word (the dictionary holds 10)"},
      {"outside", MakeRule(Ids({0}), Ids({-2}), 4),
       "record 0 field Template.words[1]",
       "reference <2> lies outside the pattern's 1 words"},
      {"at a literal", MakeRule(Ids({1, 0}), Ids({-1}), 4),
       "record 0 field Template.words[1]",
       "reference <1> points at a literal word of the pattern, not a "
       "variable"},
      {"strength", MakeRule(Ids({0}), Ids({-1}), 214748353),
       "record 0 field Strength",
       "214748353 makes the surety (strength * 10 + 120) leave 32 bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RecordFinding> findings = RuleFindings(c.rule);
    if (c.where.empty()) {
      EXPECT_TRUE(findings.empty());
      continue;
    }
    // One fault must give one finding, with no follow-up reports. The assertion also guards the
    // indexing below.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].where, c.where);
    EXPECT_EQ(findings[0].what, c.what);
  }
}

TEST(RecordCheckTest, AnUnknownWordCountSkipsTheIdChecks) {
  EXPECT_TRUE(
      RuleFindings(MakeRule(Ids({99}), Ids({99}), 1), std::nullopt).empty());
  // Zero is a known count, unlike nullopt, so no id can be valid: 99 is reported once for the
  // pattern and once for the template.
  EXPECT_EQ(RuleFindings(MakeRule(Ids({99}), Ids({99}), 1), 0).size(), 2u);
}

// A rules file of two records, the second damaged: only it is named.
TEST(RecordCheckTest, NamesTheDamagedRecordOfARulesFile) {
  // The first rule's -2 refers to its variable. The second rule's -1 refers to the literal 1,
  // which is the fault to be found.
  const std::vector<unsigned char> bytes = EncodeRules(
      {MakeRule(Ids({1, 0}), Ids({-2}), 3), MakeRule(Ids({1}), Ids({-1}), 3)});
  std::vector<RecordFinding> findings;
  for (size_t index = 0; index < 2; ++index) {
    CheckRuleRecord(index,
                    DecodeRuleRecord(bytes.data() + index * kRuleRecordSize), 2,
                    findings);
  }
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].where, "record 1 field Template.words[1]");
}

TEST(RecordCheckTest, FindsDamagedHistoryRecordsInFieldOrder) {
  std::vector<RecordFinding> findings;
  // With three words in the dictionary, id 3 passes and 4 does not. The input therefore adds
  // nothing, and the response, rating and alternate give one finding each.
  CheckHistoryRecord(
      7, MakeHistoryRecord(Ids({3}), Ids({4}), 5, DamagedSentence(40, 1)), 3,
      findings);
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].where, "record 7 field Response.words[1]");
  EXPECT_EQ(findings[0].what,
            "id 4 names no dictionary word (the dictionary holds 3)");
  EXPECT_EQ(findings[1].where, "record 7 field Rating");
  // Finding the text at position 0 tests the start of the message; the rest of it is left open.
  EXPECT_EQ(findings[1].what.rfind("5 is above 4 (", 0), 0u);
  EXPECT_EQ(findings[2].where, "record 7 field Alternate.count");

  // The checks append to the vector, so the earlier findings have to go before the next count.
  findings.clear();
  CheckTrailingBytes(2, 0, findings);
  EXPECT_TRUE(findings.empty());
  CheckTrailingBytes(2, 17, findings);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].where, "record 2");
  EXPECT_EQ(findings[0].what,
            "trailing partial record of 17 bytes (left by an interrupted "
            "write)");
}

}  // namespace
}  // namespace orvanel
