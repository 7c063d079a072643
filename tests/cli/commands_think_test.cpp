// think.

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "cli_test_support.h"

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
  RunningCli run = Start({"think", "--quiet"});
  // Think creates the rules file when it starts, after Ctrl-C is handled.
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!data().Exists("orvanel.ars") &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(data().Exists("orvanel.ars"));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(kill(run.pid, SIGINT), 0);
  const CliResult result = Wait(run);

  EXPECT_EQ(result.status, 130) << result.out << result.err;
  EXPECT_NE(result.err.find("think stopped while mining pairs, after "),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("of 4498500 pairs"), std::string::npos)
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

}  // namespace
}  // namespace orvanel::testing
