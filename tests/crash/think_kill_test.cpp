// "orvanel-cli think" killed at random moments.
//
// Think appends the mined rules one whole record at a time, with strength
// 1, then rewrites each rule in index order with its new strength. Whenever
// it is killed, the files must be valid, the dictionary and the history
// untouched, and the rules file must hold whole rules only: the first
// rules a complete Think writes, in the same order, each with either its
// new strength or the one it had before (1 for a rule just mined), the
// rescored ones first. The next Think must then finish the job: it writes
// exactly the file a Think that was never killed writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "crash_checks.h"
#include "crash_test.h"
#include "data_snapshot.h"
#include "family_history.h"
#include "kill_run.h"
#include "records/records.h"

namespace orvanel::testing {
namespace {

constexpr int kRecords = 3000;
constexpr uint32_t kHistorySeed = 7;
constexpr int kKillsPerCase = 50;  // two cases: 100 kills
constexpr int kCompleteRuns = 3;   // to measure how long a Think takes
// Kills sent once the rules file grows, until one falls among the writes.
constexpr int kKillsOnceGrown = 8;

size_t RuleCount(const Bytes& rules) { return rules.size() / kRuleRecordSize; }

int32_t StrengthOf(const Bytes& rules, size_t index) {
  return DecodeRuleRecord(&rules[index * kRuleRecordSize]).strength;
}

// The image of rule `index` of `rules` with strength 1, as mining appends
// it.
Bytes AsJustMined(const Bytes& rules, size_t index) {
  RuleRecord rule = DecodeRuleRecord(&rules[index * kRuleRecordSize]);
  rule.strength = 1;
  Bytes image(kRuleRecordSize);
  EncodeRuleRecord(rule, image.data());
  return image;
}

// Where each kill fell, judged by what it left.
struct ThinkTally {
  int untouched = 0;  // the rules file was as before
  int mining = 0;     // some of the new rules were appended
  int rescoring = 0;  // all appended, some rules still to rescore
  int done = 0;       // every rule carries its new strength
  int partial = 0;    // a trailing partial rule was left

  // `count.ended_first`: Think finished before the kill.
  void Print(const char* name, const KillCount& count,
             int kills_once_grown) const {
    std::printf(
        "[ crash ] think %s: %d kills (%d once the rules file grew), %d "
        "ended first; %d left the rules untouched, %d fell in mining, %d in "
        "rescoring, %d after; %d partial records\n",
        name, count.kills, kills_once_grown, count.ended_first, untouched,
        mining, rescoring, done, partial);
  }
};

class ThinkKillTest : public CrashTest {
 protected:
  void Import(size_t first, size_t last) {
    const std::string path = io_.File("import.tsv");
    std::ofstream(path, std::ios::binary) << JoinLines(lines_, first, last);
    const CliResult result = RunCli(Command({"import", path}), io_.path());
    ASSERT_EQ(result.status, 0) << result.err;
  }

  // Checks what a killed Think left, starting from `start`, against what a
  // complete Think from there writes (`complete`).
  void VerifyKilledThink(const DataSnapshot& start,
                         const DataSnapshot& complete, uint64_t watched_size,
                         ThinkTally& tally) {
    const DataSnapshot left = DataSnapshot::Take(work_.path());
    bool partial = false;
    EXPECT_TRUE(CheckAccepts(RunCli(Command({"check"}), io_.path()), kRulesFile,
                             &partial));
    EXPECT_EQ(left.dictionary, start.dictionary) << "think changed the words";
    EXPECT_EQ(left.history, start.history) << "think changed the history";

    const Bytes rules = left.rules.value_or(Bytes{});
    const Bytes old_rules = start.rules.value_or(Bytes{});
    const Bytes& new_rules = *complete.rules;
    const size_t count = RuleCount(rules);
    EXPECT_GE(rules.size(), watched_size)
        << "rules seen in the file before the kill are gone";
    ASSERT_LE(count, RuleCount(new_rules)) << "more rules than Think mines";
    EXPECT_EQ(rules.size() % kRuleRecordSize != 0, partial)
        << "check and the file size disagree about a partial record";
    EXPECT_TRUE(RuleIdsAreValid(rules, StoredWordCount(left.dictionary)));

    // Rule by rule: the same pattern and template as the complete Think
    // writes, and the old strength or the new one, never anything else.
    // Rescoring goes in index order, so no rule that still has its old
    // strength comes before one that already has its new strength.
    size_t first_old = count;  // the first rule surely not rescored yet
    size_t last_new = 0;       // one past the last rule surely rescored
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE("rule " + std::to_string(i));
      const size_t at = i * kRuleRecordSize;
      ASSERT_EQ(std::memcmp(&rules[at], &new_rules[at], rule_layout::kStrength),
                0)
          << "the rule differs from the complete Think's";
      const int32_t strength = StrengthOf(rules, i);
      const int32_t old_strength =
          i < RuleCount(old_rules) ? StrengthOf(old_rules, i) : 1;
      const int32_t new_strength = StrengthOf(new_rules, i);
      ASSERT_TRUE(strength == old_strength || strength == new_strength)
          << "strength " << strength << ", neither the old " << old_strength
          << " nor the new " << new_strength;
      if (strength != new_strength) first_old = std::min(first_old, i);
      if (strength != old_strength) last_new = i + 1;
    }
    EXPECT_LE(last_new, first_old) << "rules were not rescored in order";
    if (count < RuleCount(new_rules)) {
      EXPECT_EQ(last_new, 0u) << "rules were rescored before mining ended";
    }
    if (rules.size() % kRuleRecordSize != 0) {
      // The cut record can only be the next rule being appended.
      ASSERT_LT(count, RuleCount(new_rules)) << "a partial record after all";
      const Bytes next = AsJustMined(new_rules, count);
      EXPECT_TRUE(
          std::equal(rules.begin() + static_cast<long>(count * kRuleRecordSize),
                     rules.end(), next.begin()))
          << "the partial record is not the start of the next rule";
    }

    if (left.rules == start.rules) {
      ++tally.untouched;
    } else if (count < RuleCount(new_rules)) {
      ++tally.mining;
    } else if (first_old < count) {
      ++tally.rescoring;
    } else {
      ++tally.done;
    }
    if (partial) ++tally.partial;
  }

  // The next Think overwrites a partial rule, mines what is missing and
  // rescores everything.
  void VerifyNextThink(const std::vector<std::string>& think,
                       const DataSnapshot& complete) {
    const CliResult next = RunCli(think, io_.path());
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(DataSnapshot::Take(work_.path()).rules, complete.rules)
        << "the next Think did not end where a complete one does";
  }

  std::vector<std::string> lines_ = MakeFamilyHistory(kRecords, kHistorySeed);
};

TEST_F(ThinkKillTest, KilledThinkLeavesWholeRulesThatTheNextThinkCompletes) {
  static const struct {
    const char* name;
    size_t thought_over;  // records mined before the history grew to all
  } kCases[] = {
      {"on a history never thought over", 0},
      {"after the history grew", 2 * kRecords / 3},
  };
  const uint32_t seed = ChooseKillSeed();
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    // The state every run starts from: the whole history, and the rules of
    // a Think over its first part (when there was one), whose strengths
    // the new records change.
    DataSnapshot{}.Restore(work_.path());
    if (test_case.thought_over > 0) {
      ASSERT_NO_FATAL_FAILURE(Import(0, test_case.thought_over));
      ASSERT_EQ(RunCli(Command({"think", "--quiet"}), io_.path()).status, 0);
    }
    ASSERT_NO_FATAL_FAILURE(Import(test_case.thought_over, lines_.size()));
    const DataSnapshot start = DataSnapshot::Take(work_.path());
    const std::vector<std::string> think = Command({"think", "--quiet"});

    // Complete Thinks: how long one takes, and what it writes.
    CompleteRuns runs;
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(
        think, start, kCompleteRuns,
        [&](const DataSnapshot& complete) {
          ASSERT_GT(RuleCount(*complete.rules),
                    RuleCount(start.rules.value_or(Bytes{})))
              << "the history should teach new rules";
        },
        [&](const DataSnapshot& written, const DataSnapshot& complete) {
          ASSERT_EQ(written.rules, complete.rules)
              << "two complete Thinks wrote different rules";
        },
        runs));
    const DataSnapshot& complete = runs.written;

    const KillTarget target = {think, start, kRulesFile, "rules file"};
    ThinkTally tally;
    KillCount count;
    ASSERT_NO_FATAL_FAILURE(KillAfterDelays(
        target, seed, runs.span, kKillsPerCase, count,
        [&] {
          EXPECT_EQ(DataSnapshot::Take(work_.path()).rules, complete.rules);
        },
        [&](const KilledRun& run, int) {
          const int untouched_before = tally.untouched;
          VerifyKilledThink(start, complete, run.watched_size, tally);
          if (HasFailure()) return;  // the first broken state tells the story
          // Rules as they were before need no second look: the complete
          // runs above started from them.
          if (tally.untouched > untouched_before) return;
          VerifyNextThink(think, complete);
        }));
    EXPECT_GE(count.kills, kKillsPerCase);
    const int kills_timed = count.kills;

    // The delays above are timed on runs left alone, and a busy machine
    // shifts every run; these kills fall among the rule writes by watching
    // for them.
    const int timed_among_writes = tally.mining + tally.rescoring;
    ASSERT_NO_FATAL_FAILURE(KillOnceGrown(
        target, kKillsOnceGrown,
        [&] { return tally.mining + tally.rescoring == timed_among_writes; },
        count,
        [&](const KilledRun& run, int) {
          VerifyKilledThink(start, complete, run.watched_size, tally);
          if (HasFailure()) return;
          VerifyNextThink(think, complete);
        }));
    tally.Print(test_case.name, count, count.kills - kills_timed);
    // Guards the test itself: a kill fell among the rule writes.
    EXPECT_GT(tally.mining + tally.rescoring, timed_among_writes)
        << "no kill sent once the rules file grew fell among the rule writes";
  }
}

}  // namespace
}  // namespace orvanel::testing
