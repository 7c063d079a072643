// Several orvanel-cli processes on one directory at once. Each writing
// command either does its whole work or refuses; nothing is lost or
// relabelled, and "check" finds the files clean afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace orvanel::testing {
namespace {

class ConcurrentWritersTest : public CliTest {
 protected:
  std::string WriteLessons(const std::string& name, const std::string& tag,
                           int count) {
    const std::string path = io_.File(name);
    std::ofstream out(path);
    for (int i = 0; i < count; ++i) {
      out << tag << i << " asks\t" << tag << i << " answers\tgood\n";
    }
    return path;
  }

  TempDir io_;
};

// The race that relabelled records: each process saves a dictionary with
// its own new words over the others'.
TEST_F(ConcurrentWritersTest, ParallelAddsLoseAndRelabelNothing) {
  std::multiset<std::string> expected;
  for (int wave = 0; wave < 3; ++wave) {
    std::vector<RunningCli> runs;
    std::vector<std::string> inputs;
    for (int writer = 0; writer < 6; ++writer) {
      const std::string word =
          "w" + std::to_string(wave) + "x" + std::to_string(writer);
      inputs.push_back(word + " says");
      runs.push_back(Start({"--wait", "add", "--input", word + " says",
                            "--response", word + " hears"}));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      const CliResult result = Wait(runs[i]);
      ASSERT_EQ(result.status, 0) << result.err;
      const std::string word = inputs[i].substr(0, inputs[i].find(' '));
      expected.insert(inputs[i] + "\t" + word + " hears");
    }
  }
  EXPECT_EQ(Exported(), expected);
  ExpectClean();
}

TEST_F(ConcurrentWritersTest, TwoImportsAtOnceEachAddEverything) {
  const std::string first = WriteLessons("a.tsv", "alpha", 60);
  const std::string second = WriteLessons("b.tsv", "beta", 60);
  RunningCli a = Start({"--wait", "import", first});
  RunningCli b = Start({"--wait", "import", second});
  EXPECT_EQ(Wait(a).status, 0);
  EXPECT_EQ(Wait(b).status, 0);
  const std::multiset<std::string> lines = Exported();
  EXPECT_EQ(lines.size(), 120u);
  for (int i = 0; i < 60; ++i) {
    for (const std::string tag : {"alpha", "beta"}) {
      const std::string n = std::to_string(i);
      EXPECT_EQ(lines.count(tag + n + " asks\t" + tag + n + " answers"), 1u);
    }
  }
  ExpectClean();
}

// "forget" replaces the history file; an add that ran meanwhile used to
// write into the file it replaced.
TEST_F(ConcurrentWritersTest, AddsDuringAForgetAreKept) {
  ASSERT_EQ(Run({"import", WriteLessons("old.tsv", "old", 300)}).status, 0);
  std::vector<std::string> doomed = {"forget"};
  for (int i = 0; i < 300; i += 2) doomed.push_back(std::to_string(i));
  RunningCli forget = Start(doomed);
  // The adds come while the forget holds the lock (without --wait it would
  // give up behind eight adds on a slow machine).
  ASSERT_TRUE(WaitUntilItTookTheLock(forget));
  std::vector<RunningCli> adds;
  for (int i = 0; i < 8; ++i) {
    adds.push_back(
        Start({"--wait", "add", "--input", "new" + std::to_string(i) + " asks",
               "--response", "fine"}));
  }
  EXPECT_EQ(Wait(forget).status, 0);
  for (RunningCli& add : adds) EXPECT_EQ(Wait(add).status, 0);
  const std::multiset<std::string> lines = Exported();
  EXPECT_EQ(lines.size(), 150u + 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(lines.count("new" + std::to_string(i) + " asks\tfine"), 1u);
  }
  EXPECT_EQ(lines.count("old1 asks\told1 answers"), 1u);
  EXPECT_EQ(lines.count("old0 asks\told0 answers"), 0u);
  ExpectClean();
}

TEST_F(ConcurrentWritersTest, TwoThinksAtOnceStoreEachRuleOnce) {
  Import(kMiningHistory);
  RunningCli a = Start({"--wait", "think", "--quiet"});
  RunningCli b = Start({"--wait", "think", "--quiet"});
  EXPECT_EQ(Wait(a).status, 0);
  EXPECT_EQ(Wait(b).status, 0);
  const CliResult rules = Run({"dump", "rules"});
  EXPECT_EQ(rules.out, "#0  my colour is *4  =>  i like <4>   strength 4\n");
  ExpectClean();
}

// An ask with new words used to save its dictionary over the one an import
// had just written.
TEST_F(ConcurrentWritersTest, AsksDuringAnImportDoNotOverwriteItsWords) {
  const std::string lessons = WriteLessons("many.tsv", "gamma", 400);
  RunningCli import = Start({"--wait", "import", lessons});
  ASSERT_TRUE(WaitUntilItTookTheLock(import));
  std::vector<RunningCli> asks;
  for (int i = 0; i < 6; ++i) {
    asks.push_back(Start({"ask", "stranger" + std::to_string(i), "words"}));
  }
  for (RunningCli& ask : asks) {
    const CliResult answer = Wait(ask);
    EXPECT_EQ(answer.status, 0) << answer.err;
  }
  EXPECT_EQ(Wait(import).status, 0);
  const std::multiset<std::string> lines = Exported();
  EXPECT_EQ(lines.size(), 400u);
  EXPECT_EQ(lines.count("gamma399 asks\tgamma399 answers"), 1u);
  ExpectClean();
}

// dump, check and export take no lock: words are saved before the records
// that name them and the dictionary is replaced in one step, so whatever
// moment they read at, the files agree. The last record may be one being
// appended (cut short where the append crosses a page), which they leave
// alone while a writer holds the lock.
TEST_F(ConcurrentWritersTest, ReadersSeeConsistentFilesWhileWritersRun) {
  Import(kMiningHistory);
  std::vector<RunningCli> writers;
  for (int i = 0; i < 4; ++i) {
    writers.push_back(
        Start({"--wait", "import",
               WriteLessons("w" + std::to_string(i) + ".tsv",
                            "fresh" + std::to_string(i) + "x", 400)}));
    writers.push_back(Start({"--wait", "think", "--quiet"}));
  }
  int reads = 0;
  const std::vector<std::vector<std::string>> readers = {
      {"check"}, {"export"}, {"dump", "history"}, {"dump", "rules"}};
  for (bool running = true; running;) {
    for (const auto& reader : readers) {
      const CliResult result = Run(reader);
      ASSERT_EQ(result.status, 0) << reader[0] << "\n"
                                  << result.out << result.err;
      EXPECT_EQ(result.err, "") << reader[0];
      ++reads;
    }
    running = false;
    for (const RunningCli& writer : writers) {
      siginfo_t info = {};
      // WNOWAIT: look without reaping, so that Wait still can.
      ::waitid(P_PID, static_cast<id_t>(writer.pid), &info,
               WEXITED | WNOHANG | WNOWAIT);
      if (info.si_pid == 0) running = true;
    }
  }
  for (RunningCli& writer : writers) Wait(writer);
  EXPECT_GE(reads, 4);
  ExpectClean();
}

}  // namespace
}  // namespace orvanel::testing
