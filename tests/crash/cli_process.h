// Running the built orvanel-cli as a child process that may be killed.
//
// CliProcess starts the tool with fork and exec (no shell, so arguments
// reach it exactly as written), with standard input from /dev/null and
// standard output and error in two files that the caller names. The caller
// may let it run to the end (Wait) or kill it with SIGKILL at a moment of
// its choosing (KillAndWait); either way the child is reaped before the
// object is destroyed, so no test leaves a process behind.
//
// The tool's path comes from the build (ORVANEL_CLI_PATH). Failing to start
// the tool raises std::runtime_error. One thread at a time.
#ifndef ORVANEL_TESTS_CRASH_CLI_PROCESS_H_
#define ORVANEL_TESTS_CRASH_CLI_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace orvanel::testing {

// How a run of the tool ended.
struct CliExit {
  int status = -1;      // the exit status, or 128 + the signal that ended it
  bool killed = false;  // ended by our SIGKILL rather than by itself
  std::chrono::steady_clock::duration elapsed{};  // from start to end
};

class CliProcess {
 public:
  // Starts the tool with `args` (without the program name).
  CliProcess(const std::vector<std::string>& args, const std::string& out_path,
             const std::string& err_path);
  // Kills and reaps a child that is still running.
  ~CliProcess();

  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // Waits for the tool to end by itself.
  CliExit Wait();

  // Sends SIGKILL and reaps the child. A child that had already ended by
  // itself is only reaped; `killed` then reports false.
  CliExit KillAndWait();

  // Whether the child has ended (it is left to be reaped).
  bool HasEnded() const;

  std::chrono::steady_clock::time_point started() const { return started_; }

 private:
  CliExit Reap();

  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_;
};

// A run to the end with its output.
struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
  std::chrono::steady_clock::duration elapsed{};
};

// Runs the tool with `args` to the end; its output goes through files in
// `io_dir`.
CliResult RunCli(const std::vector<std::string>& args,
                 const std::string& io_dir);

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_CRASH_CLI_PROCESS_H_
