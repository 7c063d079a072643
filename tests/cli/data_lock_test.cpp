// One writer at a time: while another process holds the data directory's
// lock, every command that writes refuses and changes nothing, the
// commands that only look still work, and the lock comes free the moment
// its holder ends, however it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace orvanel::testing {
namespace {

using std::chrono::milliseconds;

// Plays a second orvanel-cli process, started by StartHolder, against commands run on the same
// data directory. Snapshot takes the bytes of the data files, so two equal snapshots show that the
// commands between them left those files as they were. The lock is held until the holder ends,
// which Wait(holder) waits for, so whatever must meet a held lock has to run before that call.
const char* const kDataFiles[] = {"orvanel.dic", "orvanel.hst", "orvanel.ars"};

class DataLockTest : public CliTest {
 protected:
  void SetUp() override {
    Import(kMiningHistory);
    ASSERT_EQ(Run({"think", "--quiet"}).status, 0);
    lessons_ = io_files_.File("more.tsv");
    std::ofstream(lessons_) << "good night\tsleep well\tgood\n";
  }

  // Whole contents are compared, so a rewrite that keeps a file's size still shows. The lock file
  // is not among the names, since its content changes with the process that takes the lock.
  std::map<std::string, std::vector<unsigned char>> Snapshot() const {
    std::map<std::string, std::vector<unsigned char>> files;
    for (const char* name : kDataFiles) files[name] = data().ReadBytes(name);
    return files;
  }

  // Every command that writes, as a user would type it.
  std::vector<std::vector<std::string>> Writers() const {
    return {{"add", "--input", "new words here", "--response", "fine"},
            {"import", lessons_},
            {"forget", "0"},
            {"think", "--quiet"},
            {"chat"}};
  }

  TempDir io_files_;
  std::string lessons_;
};

TEST_F(DataLockTest, WhileHeldWritersRefuseAndLookersStillWork) {
  const auto before = Snapshot();
  RunningCli holder = StartHolder();
  const std::string in_use = "is in use by orvanel-cli (pid " +
                             std::to_string(holder.pid) +
                             "); nothing was changed";

  for (const auto& command : Writers()) {
    SCOPED_TRACE(command[0]);
    // Five refusals at 0.2 seconds cost about one second of waiting; the default of two seconds
    // each would cost ten.
    std::vector<std::string> args = {"--wait=0.2"};
    args.insert(args.end(), command.begin(), command.end());
    const CliResult result = Run(args, "hello\n\n\n");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find(in_use), std::string::npos) << result.err;
    EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    EXPECT_EQ(Snapshot(), before);
  }

  const std::vector<std::vector<std::string>> lookers = {
      {"ask", "my", "colour", "is", "mauve"},  // a new word: not saved
      {"explain", "my", "colour", "is", "teal"},
      {"dump", "dict"},
      {"dump", "history"},
      {"dump", "rules"},
      {"check"},
      {"export"}};
  for (const auto& command : lookers) {
    SCOPED_TRACE(command[0]);
    const CliResult result = Run(command);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Snapshot(), before);
  }
  // The new word is used for the answer, though it is not saved.
  const CliResult answer = Run({"explain", "my", "colour", "is", "mauve"});
  // The mined rule turns "my colour is *4" into "i like <4>", so the fourth input word, mauve,
  // must come back in the answer.
  EXPECT_NE(answer.out.find("i like mauve"), std::string::npos) << answer.out;
  const CliResult verbose =
      Run({"--verbose", "ask", "my", "colour", "is", "mauve"});
  EXPECT_NE(verbose.err.find("answering without saving new words"),
            std::string::npos)
      << verbose.err;

  EXPECT_EQ(Wait(holder).status, 0);
  // The same commands now succeed, which ties the refusals above to the held lock.
  for (const auto& command : Writers()) {
    SCOPED_TRACE(command[0]);
    const CliResult result = Run(command, "hello\n\n\n");
    EXPECT_EQ(result.status, 0) << result.err;
  }
  EXPECT_EQ(Run({"check"}).status, 0);
}

// dump, check and export read without the lock, and an append that
// crosses a page shows in the file's size a page at a time: while a writer
// works, the last record may look cut short for a moment. A partial record
// at the end is damage only when nobody holds the lock.
TEST_F(DataLockTest, APartialLastRecordIsDamageOnlyWhenNobodyWrites) {
  static const struct {
    const char* file;
    std::vector<std::string> lister;
  } kCases[] = {
      {"orvanel.hst", {"dump", "history"}},
      {"orvanel.hst", {"export"}},
      {"orvanel.ars", {"dump", "rules"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.lister[0] + " " + c.file);
    const std::vector<unsigned char> whole = data().ReadBytes(c.file);
    // The first 100 bytes of one more record.
    std::vector<unsigned char> cut = whole;
    cut.insert(cut.end(), whole.begin(), whole.begin() + 100);
    data().WriteBytes(c.file, cut);

    RunningCli holder = StartHolder();
    const CliResult check_held = Run({"check"});
    EXPECT_EQ(check_held.status, 0) << check_held.out;
    const CliResult listed_held = Run(c.lister);
    EXPECT_EQ(listed_held.status, 0);
    EXPECT_EQ(listed_held.err, "");
    EXPECT_EQ(Wait(holder).status, 0);

    const CliResult check = Run({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("trailing partial record of 100 bytes"),
              std::string::npos)
        << check.out;
    const CliResult listed = Run(c.lister);
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.err.find("ignoring a trailing partial record of 100"),
              std::string::npos)
        << listed.err;
    data().WriteBytes(c.file, whole);
  }
}

TEST_F(DataLockTest, WaitTakesTheLockOnceTheHolderEnds) {
  RunningCli holder = StartHolder();
  RunningCli waiter =
      Start({"--wait", "add", "--input", "patient", "--response", "yes"});
  // At the lock while the holder has it, the waiter can only be waiting.
  ASSERT_TRUE(WaitUntilAtTheLock(waiter));
  EXPECT_EQ(::waitpid(waiter.pid, nullptr, WNOHANG), 0) << "did not wait";
  EXPECT_EQ(Wait(holder).status, 0);
  const CliResult result = Wait(waiter);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("patient"), std::string::npos);
}

TEST_F(DataLockTest, AWaitWithALimitGivesUpAfterIt) {
  RunningCli holder = StartHolder();
  const auto start = std::chrono::steady_clock::now();
  RunningCli waiter =
      Start({"--wait=0.5", "add", "--input", "a", "--response", "b"});
  // The tool's clock starts once it has the lock file open, so the time
  // its start-up takes on a busy machine does not count against the limit.
  ASSERT_TRUE(WaitUntilAtTheLock(waiter));
  const auto at_the_lock = std::chrono::steady_clock::now();
  const CliResult result = Wait(waiter);
  const auto end = std::chrono::steady_clock::now();
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("is in use by orvanel-cli"), std::string::npos)
      << result.err;
  EXPECT_GE(end - start, milliseconds(500));
  // Not the default of two seconds.
  EXPECT_LT(end - at_the_lock, milliseconds(1900));
  Wait(holder);
}

TEST_F(DataLockTest, CtrlCEndsTheWaitCleanly) {
  RunningCli holder = StartHolder();
  const auto before = Snapshot();
  RunningCli waiter = Start({"--wait", "import", lessons_});
  // A Ctrl-C that came before the wait would end the tool some other way.
  ASSERT_TRUE(WaitUntilAtTheLock(waiter));
  ASSERT_EQ(::kill(waiter.pid, SIGINT), 0);
  const CliResult result = Wait(waiter);
  EXPECT_EQ(result.status, 130);
  EXPECT_NE(result.err.find("interrupted by Ctrl-C while waiting"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(Snapshot(), before);
  Wait(holder);
}

TEST_F(DataLockTest, AKilledHolderFreesTheLockAtOnce) {
  RunningCli holder = StartHolder();
  ASSERT_EQ(::kill(holder.pid, SIGKILL), 0);
  // kill only sends the signal; Wait returns once the holder is gone, so the next command cannot
  // race with its end. SIGKILL is 9, so the status is 137.
  EXPECT_EQ(Wait(holder).status, 128 + SIGKILL);
  // A wait of 0 leaves no time for a lock that comes free late.
  const CliResult result =
      Run({"--wait=0", "add", "--input", "after", "--response", "kill"});
  EXPECT_EQ(result.status, 0) << result.err;
}

// "--wait" takes a value only as "--wait=SECONDS", so a file name after it
// stays a file name.
TEST_F(DataLockTest, ABareWaitLeavesTheNextArgumentAlone) {
  const CliResult result = Run({"import", "--wait", lessons_});
  EXPECT_EQ(result.status, 0) << result.err;
  // A value that is not a number gives status 2, distinct from the 1 of a refused lock.
  EXPECT_EQ(Run({"--wait=soon", "check"}).status, 2);
}

}  // namespace
}  // namespace orvanel::testing
