// think.

#include <signal.h>

#include <cstdint>
#include <regex>
#include <string>

#include "cli_test_support.h"
#include "rules/rules_theory.h"
#include "terminal_think.h"

namespace orvanel::testing {
namespace {

class CommandsThinkTest : public CliTest {};

TEST_F(CommandsThinkTest, ThinkMinesTheWorkedExampleIntoOneRule) {
  Import(kMiningHistory);
  const CliResult result = Run({"think", "--quiet"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "rules appended: 1\nrules rescored: 1\n");
  EXPECT_TRUE(result.err.empty());
  EXPECT_EQ(Run({"dump", "rules"}).out,
            "#0  my colour is *4  =>  i like <4>   strength 4\n");
}

TEST_F(CommandsThinkTest, ASecondThinkAppendsNothingAndRescoresTheSame) {
  Import(kMiningHistory);
  ASSERT_EQ(Run({"think", "--quiet"}).status, 0);
  const CliResult again = Run({"think", "--quiet"});
  EXPECT_EQ(again.out, "rules appended: 0\nrules rescored: 1\n");
  EXPECT_EQ(Run({"dump", "rules"}).out,
            "#0  my colour is *4  =>  i like <4>   strength 4\n");
}

TEST_F(CommandsThinkTest, NoProgressBarWhenStandardErrorIsNotATerminal) {
  Import(kMiningHistory);
  const CliResult result = Run({"think"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST_F(CommandsThinkTest, ThinkAfterForgetRescoresWithoutTheRecord) {
  Import(kMiningHistory);
  ASSERT_EQ(Run({"think", "--quiet"}).status, 0);
  // Record 2 (rated Good, response "i like green") gave the rule +2.
  ASSERT_EQ(Run({"forget", "2"}).status, 0);
  EXPECT_EQ(Run({"dump", "rules"}).out,
            "#0  my colour is *4  =>  i like <4>   strength 4\n");
  ASSERT_EQ(Run({"think", "--quiet"}).status, 0);
  EXPECT_EQ(Run({"dump", "rules"}).out,
            "#0  my colour is *4  =>  i like <4>   strength 2\n");
}

TEST_F(CommandsThinkTest, CtrlCStopsThinkingAndLeavesAValidRulesFile) {
  // Every pair of these records generalises to the same pattern, and each
  // alternate repeats all seven input words, so mining compares the records
  // pair by pair, some 4.5 million pairs: long enough to be interrupted.
  std::string lines;
  for (int i = 0; i < 3000; ++i) {
    const std::string input = "a" + std::to_string(i) + " b c d e f g";
    lines += input + "\tok\tgood\t" + input + "\n";
  }
  Import(lines);
  // On a terminal, think draws its progress bar. Ctrl-C goes once the bar
  // shows mining with its pairs counted, which is when the candidates have
  // been gathered: from there on the stop message says how far it got.
  RunningCli run = StartOnTerminal({"think"});
  ASSERT_TRUE(WaitForTerminalText(
      run, "the progress bar showing the pairs being mined",
      std::regex(R"(mining pairs +\[[#.]{30}\] +\d+%  \d+/4498500)")));
  ASSERT_EQ(kill(run.pid, SIGINT), 0);
  const CliResult result = Wait(run);

  EXPECT_EQ(result.status, 130) << result.out << result.err;
  EXPECT_TRUE(std::regex_search(
      result.err, std::regex("orvanel-cli: think stopped while mining pairs, "
                             "after \\d+ of 4498500 pairs; the rules file is "
                             "valid")))
      << result.err;
  // Mining appends its rules in the order of their first pairs once it
  // knows them, so a stop while it still compares pairs appends none; the
  // rules file stays valid and empty.
  EXPECT_EQ(result.out, "rules appended: 0\nrules rescored: 0\n");
  EXPECT_EQ(data().Size("orvanel.ars"), 0u);
  EXPECT_EQ(Run({"dump", "rules"}).out, "");
  EXPECT_EQ(Run({"check"}).status, 0);
  // The next Think finishes the job.
  EXPECT_EQ(Run({"think", "--quiet"}).out,
            "rules appended: 1\nrules rescored: 1\n");
}

// What an interrupted think says, wherever the stop found it. Mining
// reports its pairs once per group of records, so a stop inside the first
// group says "after 0 of"; a stop while the candidates are gathered comes
// before the pairs are counted at all.
TEST(ThinkStopMessageTest, SaysHowFarThinkGotWhereverItStopped) {
  static const struct {
    const ThinkPhase* phase;
    int64_t done;
    int64_t total;
    const char* said;
  } kCases[] = {
      {nullptr, 0, 0, "stopped before thinking started"},
      {&RulesTheory::kMiningPhase, 0, 0,
       "stopped while mining pairs, before the pairs were counted"},
      {&RulesTheory::kMiningPhase, 0, 4498500,
       "stopped while mining pairs, after 0 of 4498500 pairs"},
      {&RulesTheory::kMiningPhase, 3072, 4498500,
       "stopped while mining pairs, after 3072 of 4498500 pairs"},
      {&RulesTheory::kRescoringPhase, 12, 40,
       "stopped while rescoring rules, after 12 of 40 rules"},
  };
  for (const auto& c : kCases) {
    cli::ThinkOutcome outcome;
    outcome.interrupted = true;
    outcome.progress.phase = c.phase;
    outcome.progress.done = c.done;
    outcome.progress.total = c.total;
    EXPECT_EQ(cli::DescribeStop(outcome), c.said);
  }
}

}  // namespace
}  // namespace orvanel::testing
