// End-to-end checks of the brain through the worked examples.
#include <gtest/gtest.h>

#include "brain.h"
#include "rules/rules_theory.h"
#include "support/temp_dir.h"
#include "support/text_history.h"
#include "theories/fuzzy_matcher_theory.h"

namespace orvanel {
namespace {

using testing::AddTextRecords;
using testing::TempDir;
using testing::TextRecord;

// Runs whole brains in temporary directories, first from text to word ids and back, then from
// recorded conversation to a mined rule and its answer. The second path has a fixed order: open
// the history, add the records, let Think write the rules file, and only then ask the rules
// theory.
TEST(BrainSmokeTest, TokenizerTableEndsWithNineteenWords) {
  TempDir dir;
  Brain brain(dir.path());
  const struct {
    const char* text;
    const char* rendered;
  } kCases[] = {
      {"Hello, World!", "hello , world!"},
      {"  what's UP?? ", "what's up??"},
      {"Price: 3.50 (approx)", "price : 3. 50 approx"},
      {"HELLO hello", "hello hello"},
      {"Caf\xc3\xa9 au lait", "caf au lait"},
      {"well-known x+y", "well-known x y"},
      {"   ", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(brain.SentenceToText(brain.TextToSentence(c.text)), c.rendered);
  }
  // All rows share one brain and its dictionary, so changing any row can change this total.
  EXPECT_EQ(brain.word_count(), 19);
}

TEST(BrainSmokeTest, MiningExampleYieldsOneRuleOfStrengthFour) {
  TempDir dir;
  Brain brain(dir.path());
  ASSERT_TRUE(brain.OpenHistory());
  auto s = [&](const char* text) { return brain.TextToSentence(text); };
  const TextRecord kHistory[] = {
      {"my colour is red", "red is nice", kPoor, "i like red"},
      {"my colour is blue", "blue is nice", kBad, "i like blue"},
      {"my colour is green", "i like green", kGood, ""},
      {"my colour is green", "green is nice", kBad, ""},
      {"your colour is blue", "blue is nice", kPoor, "i like blue"},
  };
  AddTextRecords(brain, kHistory);
  brain.Think();
  // One rule takes 126 bytes: two sentences of 61 and a strength of 4.
  EXPECT_EQ(dir.Size("orvanel.ars"), 126u);
  // Fuzzy matcher 2 reaches 160 as well here, so ask the rules theory
  // itself rather than the race.
  Theorizer& rules = *brain.theorizers()[3];
  // "pink" occurs in no record, so the answer must come from a rule whose variable takes it over.
  rules.Consider(s("my colour is pink"));
  EXPECT_EQ(rules.surety(), 160);
  // Confirms that index 3 really was the rules theory.
  EXPECT_EQ(rules.id(), 4000);
  EXPECT_EQ(brain.SentenceToText(rules.Response()), "i like pink");
  // Thinking again over the same history must not append the rule a second time.
  brain.Think();
  EXPECT_EQ(dir.Size("orvanel.ars"), 126u);
}

}  // namespace
}  // namespace orvanel
