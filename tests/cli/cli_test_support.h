// Running the built orvanel-cli from tests.
//
// CliTest gives each test a fresh data directory and runs the tool on it
// with "--dir", feeding standard input from a string and capturing standard
// output, standard error and the exit status. Nothing runs through a shell,
// so arguments reach the tool exactly as written.
//
// The tool's path comes from the build (ORVANEL_CLI_PATH).
#ifndef ORVANEL_TESTS_CLI_CLI_TEST_SUPPORT_H_
#define ORVANEL_TESTS_CLI_CLI_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "records/records.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace orvanel::testing {

struct CliResult {
  int status = -1;    // the exit status, or 128 + the signal that ended it
  int signal = 0;     // the signal that ended it, 0 when it exited
  bool hung = false;  // still running at its deadline, so it was killed
  std::string out;
  std::string err;
};

// A tool run started in the background (see CliTest::Start).
struct RunningCli {
  pid_t pid = -1;
  std::string out_path;
  std::string err_path;
  int input_fd = -1;  // the write end of its standard input, when kept open
  // The master side of the terminal its standard error is on, when it runs
  // on one (StartOnTerminal), and what it wrote there so far.
  int terminal_fd = -1;
  std::string terminal_text;
};

// How long a test waits for a state a run must reach before it calls the
// state missing. Passing tests never wait this long: it only bounds a
// failure, generously, for a sanitizer build on a loaded machine.
inline constexpr std::chrono::seconds kStateWait{120};

class CliTest : public ::testing::Test {
 protected:
  // Runs the tool with `args` on data(), "--dir" first.
  CliResult Run(const std::vector<std::string>& args,
                const std::string& input = "");

  // Runs the tool with `args` on data() under `wrapper`: a program and its
  // arguments that come before the tool's path (strace and its options).
  CliResult RunUnder(const std::vector<std::string>& wrapper,
                     const std::vector<std::string>& args);

  // Runs the tool with exactly `args` (no "--dir").
  CliResult RunBare(const std::vector<std::string>& args,
                    const std::string& input = "");

  // Starts the tool with `args` on data() and returns at once.
  RunningCli Start(const std::vector<std::string>& args);
  // Starts the tool with exactly `args` (no "--dir").
  RunningCli StartBare(const std::vector<std::string>& args);
  // Starts the tool with `args` on data() as `user` (see RunAs).
  RunningCli StartAs(const std::string& user,
                     const std::vector<std::string>& args);
  // Waits for a started run to end (closing its standard input first when
  // the test kept it open).
  CliResult Wait(RunningCli& run);

  // Like Start, but with standard error on a terminal (a pseudo-terminal),
  // as a user at a terminal runs the tool, so that think draws its progress
  // bar. WaitForTerminalText reads what the tool writes there, and Wait
  // returns all of it as `err` (with the terminal's "\r\n" line ends).
  RunningCli StartOnTerminal(const std::vector<std::string>& args);

  // Waits until `reached()` holds, asking every `every`, and returns true.
  // When `run` ends first, or kStateWait passes first, fails the test with
  // `state` (what was waited for: "the waiter at the lock"), how the run
  // ended or that it is still going, and the end of its standard error,
  // and returns false.
  bool WaitForState(
      RunningCli& run, const std::string& state,
      const std::function<bool()>& reached,
      std::chrono::microseconds every = std::chrono::milliseconds(1));

  // Waits until what a StartOnTerminal run wrote on its terminal contains
  // a match of `pattern`.
  bool WaitForTerminalText(RunningCli& run, const std::string& state,
                           const std::regex& pattern);

  // Waits until `run` has data() open for reading, which DataDirectoryLock
  // does (the handle of the data directory is a bare O_PATH one, which does
  // not count): it is taking the lock, or waiting for it while another
  // process holds it. A command has made Ctrl-C a request before it asks
  // for the lock.
  bool WaitUntilAtTheLock(RunningCli& run);

  // Waits until `run` holds the lock of data() (the kernel's table of
  // locks shows its flock on the directory), or has ended with status 0,
  // having taken it and let it go.
  bool WaitUntilItTookTheLock(RunningCli& run);
  // Waits until `run` holds the lock of `directory` right now.
  bool WaitUntilItHoldsTheLockOf(RunningCli& run, const std::string& directory);

  // Like Run, but a run still going after `limit` is killed with SIGKILL
  // and reported with `hung` set, so that a tool that blocks cannot hang
  // the suite.
  CliResult RunWithin(std::chrono::milliseconds limit,
                      const std::vector<std::string>& args,
                      const std::string& input = "");

  // Runs the tool with `args` on data() as `user`, through "runuser -u
  // USER --". Standard input and output are opened before the switch, so
  // the user needs no right on the test's own files.
  CliResult RunAs(const std::string& user, const std::vector<std::string>& args,
                  const std::string& input = "");

  // Returns why `user` cannot run the tool here (empty when it can): the
  // test is not root, there is no runuser or no such user, or the user
  // cannot reach the tool's binary.
  std::string CannotRunAs(const std::string& user);

  // Starts the tool with `args` on data() with standard input a pipe that
  // stays open until Wait, so that a "chat" keeps running (and holds the
  // data directory's lock) until the test lets it go. Returns once the run
  // holds the lock and waits for its first line, its start done (or with a
  // failure that says which of the two never came).
  RunningCli StartHolder(const std::vector<std::string>& args = {"chat"});

  // Waits until `run` is blocked reading its standard input.
  bool WaitUntilReadingInput(RunningCli& run);

  // Runs `args` and parses standard output as one JSON document; fails the
  // test when the run fails.
  nlohmann::json RunJson(const std::vector<std::string>& args);

  // Imports tab-separated `lines` through standard input and expects
  // success.
  void Import(const std::string& lines);

  // The records of the history file, decoded.
  std::vector<HistoryRecord> HistoryRecords() const;

  // The history of `dir` (data() when not named) as "input<TAB>response"
  // lines, through export, which must succeed.
  std::multiset<std::string> Exported(const std::string& dir);
  std::multiset<std::string> Exported() { return Exported(data_.path()); }

  // Expects "check" to find the files of `dir` (data()) clean.
  void ExpectClean(const std::string& dir);
  void ExpectClean() { ExpectClean(data_.path()); }

  const TempDir& data() const { return data_; }

 private:
  RunningCli Spawn(const std::vector<std::string>& argv,
                   const std::string& input, bool keep_input_open = false,
                   bool error_on_terminal = false);
  // Starts `command` (the program first) with standard input and output as
  // Spawn sets them up.
  RunningCli SpawnCommand(const std::vector<std::string>& command,
                          const std::string& input,
                          bool keep_input_open = false,
                          bool error_on_terminal = false);
  // Waits for `run`; a non-negative `limit` kills it at that deadline.
  CliResult Reap(RunningCli& run, std::chrono::milliseconds limit);

  TempDir data_;  // the three files live here
  TempDir io_;    // standard input and output of the runs
  int runs_ = 0;
};

// The history of the mining worked example: rule 0 comes out as
// "my colour is *4 => i like <4>" with strength 4.
extern const char kMiningHistory[];

// The history of the fuzzy matcher worked example: "hi" is answered with
// "hello friend", surety 40.
extern const char kFuzzyHistory[];

// Whether process `pid` has `path` open other than as a bare O_PATH handle
// (which cannot be read or locked).
bool HasOpenForReading(pid_t pid, const std::string& path);

// Whether process `pid` holds a flock on `path`, as the kernel's table of
// locks (/proc/locks) says.
bool HoldsFlock(pid_t pid, const std::string& path);

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_CLI_CLI_TEST_SUPPORT_H_
