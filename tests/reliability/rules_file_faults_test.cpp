// The rules file under faults. Unlike the dictionary and the history, the
// rules file's errors are not absorbed: Consider and Think raise IoError
// naming the file. What was on disk stays: a failing Think leaves only
// whole records, the rules it had written intact, and the next Think
// finishes the job as if nothing had happened.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "brain.h"
#include "fault_injection.h"
#include "records/records.h"
#include "support/record_images.h"
#include "support/temp_dir.h"
#include "support/text_history.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::AddTextRecords;
using testing::DecodeRules;
using testing::ScopedIoFault;
using testing::TempDir;
using testing::TextRecord;

// Three pairs of records that mining generalises, one rule each:
//   my colour is -4  -> i like -4
//   your name is -4  -> hello -4
//   i feel -3        -> why -3
const TextRecord kMinedHistory[] = {
    {"my colour is red", "red is nice", kPoor, "i like red"},
    {"my colour is blue", "blue is nice", kBad, "i like blue"},
    {"your name is bob", "hi", kNeutral, "hello bob"},
    {"your name is tom", "hi", kNeutral, "hello tom"},
    {"i feel sad", "ok", kFair, "why sad"},
    {"i feel happy", "ok", kFair, "why happy"},
    {"my colour is green", "i like green", kGood, ""},
};
constexpr size_t kMinedRules = 3;

// Returns the message of the IoError that `operation` raises, or "" when
// it raises none.
std::string IoErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const IoError& error) {
    return error.what();
  }
  return "";
}

class RulesFileFaultsTest : public ::testing::Test {
 protected:
  // Writes the history (and its dictionary) into `dir`, and a rules file
  // holding one rule that no input matches, of strength 99.
  static void WriteFiles(const TempDir& dir) {
    Brain brain(dir.path());
    ASSERT_TRUE(brain.OpenHistory());
    AddTextRecords(brain, kMinedHistory);
    brain.CloseHistory();
    RuleRecord stored;
    stored.pattern = brain.TextToSentence("nobody says this");
    stored.response_template = brain.TextToSentence("never");
    stored.strength = 99;
    brain.SaveDictionary();
    std::vector<unsigned char> image(kRuleRecordSize);
    EncodeRuleRecord(stored, image.data());
    dir.WriteBytes("orvanel.ars", image);
  }

  void SetUp() override {
    WriteFiles(dir_);
    history_ = dir_.ReadBytes("orvanel.hst");
    rules_ = dir_.ReadBytes("orvanel.ars");
    // The rules file as a Think without faults leaves it.
    TempDir reference;
    WriteFiles(reference);
    Brain brain(reference.path());
    ASSERT_TRUE(brain.LoadDictionary());
    ASSERT_TRUE(brain.OpenHistory());
    brain.Think();
    brain.CloseHistory();
    thought_ = reference.ReadBytes("orvanel.ars");
    ASSERT_EQ(thought_.size(), (1 + kMinedRules) * kRuleRecordSize);
  }

  TempDir dir_;
  std::vector<unsigned char> history_;
  std::vector<unsigned char> rules_;
  std::vector<unsigned char> thought_;
};

TEST_F(RulesFileFaultsTest,
       ADirectoryInPlaceOfTheRulesFileRaisesIoErrorNamingIt) {
  std::filesystem::remove(dir_.File("orvanel.ars"));
  std::filesystem::create_directory(dir_.File("orvanel.ars"));
  dir_.WriteBytes("orvanel.ars/keep", {9});

  Brain brain(dir_.path());
  ASSERT_TRUE(brain.LoadDictionary());
  ASSERT_TRUE(brain.OpenHistory());
  const Sentence input = brain.TextToSentence("my colour is pink");
  EXPECT_NE(IoErrorOf([&] { brain.BestResponse(input); }).find("orvanel.ars"),
            std::string::npos);
  EXPECT_NE(IoErrorOf([&] { brain.Think(); }).find("orvanel.ars"),
            std::string::npos);
  // The brain goes on working without its rules.
  EXPECT_NO_THROW(brain.WildResponse());
  brain.CloseHistory();

  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("orvanel.ars")));
  EXPECT_EQ(dir_.ReadBytes("orvanel.ars/keep"), std::vector<unsigned char>{9});
  EXPECT_EQ(dir_.ReadBytes("orvanel.hst"), history_);
}

// A rules file that cannot be opened (read-only), sized or read fails
// Consider and Think before they write anything.
TEST_F(RulesFileFaultsTest, AnUnusableRulesFileRaisesIoErrorAndKeepsItsRules) {
  for (const char* operation : {"open", "size", "read"}) {
    SCOPED_TRACE(operation);
    Brain brain(dir_.path());
    ASSERT_TRUE(brain.LoadDictionary());
    ASSERT_TRUE(brain.OpenHistory());
    const Sentence input = brain.TextToSentence("nobody says this");
    ScopedIoFault fault("orvanel.ars", operation);
    EXPECT_NE(IoErrorOf([&] { brain.BestResponse(input); }).find("orvanel.ars"),
              std::string::npos);
    EXPECT_NE(IoErrorOf([&] { brain.Think(); }).find("orvanel.ars"),
              std::string::npos);
    brain.CloseHistory();
    EXPECT_EQ(dir_.ReadBytes("orvanel.ars"), rules_);
    EXPECT_EQ(dir_.ReadBytes("orvanel.hst"), history_);
  }
}

// Think writes first the three new rules, then the strengths of all four:
// seven writes. Whichever fails, the file holds only whole records, every
// rule written before is intact, and a second Think ends where a Think
// without the fault would have.
TEST_F(RulesFileFaultsTest,
       AWriteFailureInThinkKeepsWholeRulesAndTheNextThinkFinishes) {
  const std::vector<RuleRecord> before = DecodeRules(rules_);
  const std::vector<RuleRecord> after = DecodeRules(thought_);
  constexpr int kWrites = kMinedRules + 1 + kMinedRules;
  for (int failing = 1; failing <= kWrites; ++failing) {
    SCOPED_TRACE("failing write " + std::to_string(failing));
    dir_.WriteBytes("orvanel.ars", rules_);
    Brain brain(dir_.path());
    ASSERT_TRUE(brain.LoadDictionary());
    ASSERT_TRUE(brain.OpenHistory());
    {
      ScopedIoFault full_disk("orvanel.ars", "write", failing - 1);
      EXPECT_NE(IoErrorOf([&] { brain.Think(); }).find("orvanel.ars"),
                std::string::npos);
      EXPECT_EQ(full_disk.failed(), 1);
    }
    const std::vector<unsigned char> bytes = dir_.ReadBytes("orvanel.ars");
    EXPECT_EQ(bytes.size() % kRuleRecordSize, 0u);
    const std::vector<RuleRecord> rules = DecodeRules(bytes);
    const int appended = std::min<int>(failing - 1, kMinedRules);
    const int rescored =
        std::max<int>(failing - 1 - static_cast<int>(kMinedRules), 0);
    ASSERT_EQ(rules.size(), before.size() + appended);
    for (size_t r = 0; r < rules.size(); ++r) {
      SCOPED_TRACE("rule " + std::to_string(r));
      EXPECT_EQ(rules[r].pattern, after[r].pattern);
      EXPECT_EQ(rules[r].response_template, after[r].response_template);
      // Rescored rules carry their new strength; the others keep the one
      // they had: 99 for the stored rule, 1 for a rule just mined.
      const int32_t kept = r < before.size() ? before[r].strength : 1;
      EXPECT_EQ(rules[r].strength,
                static_cast<int>(r) < rescored ? after[r].strength : kept);
    }

    EXPECT_NO_THROW(brain.Think());
    brain.CloseHistory();
    EXPECT_EQ(dir_.ReadBytes("orvanel.ars"), thought_);
    EXPECT_EQ(dir_.ReadBytes("orvanel.hst"), history_);
  }
}

TEST_F(RulesFileFaultsTest, AFailedCloseAfterThinkKeepsEveryRule) {
  Brain brain(dir_.path());
  ASSERT_TRUE(brain.LoadDictionary());
  ASSERT_TRUE(brain.OpenHistory());
  {
    ScopedIoFault fault("orvanel.ars", "close");
    EXPECT_NE(IoErrorOf([&] { brain.Think(); }).find("orvanel.ars"),
              std::string::npos);
  }
  brain.CloseHistory();
  EXPECT_EQ(dir_.ReadBytes("orvanel.ars"), thought_);
}

}  // namespace
}  // namespace orvanel
