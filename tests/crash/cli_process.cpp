/*
 * Forks a child that redirects its standard streams and execs the tool, while the parent keeps the
 * pid and the start time. Wait, KillAndWait and the destructor all end in Reap, which collects the
 * child, turns its wait status into a CliExit and sets pid_ to -1. So one object allows one call
 * of Wait or KillAndWait, and the destructor then has nothing left to do.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/file_text.h"

namespace orvanel::testing {

namespace {

// Runs in the child between fork and exec, so it calls only functions
// that are safe there, and never returns.
[[noreturn]] void ExecCli(char* const* argv, const char* out_path,
                          const char* err_path) {
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A failed open or dup2 exits with 127, as a failed exec does, so the parent learns of either
  // from the exit status.
  if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
      ::dup2(err, 2) < 0) {
    ::_exit(127);
  }
  ::execv(ORVANEL_CLI_PATH, argv);
  ::_exit(127);
}

}  // namespace

CliProcess::CliProcess(const std::vector<std::string>& args,
                       const std::string& out_path,
                       const std::string& err_path) {
  // Everything the child needs is built before the fork.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(ORVANEL_CLI_PATH));
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);

  started_ = std::chrono::steady_clock::now();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork to start orvanel-cli");
  if (pid_ == 0) ExecCli(argv.data(), out_path.c_str(), err_path.c_str());
}

CliProcess::~CliProcess() {
  if (pid_ > 0) KillAndWait();
}

CliExit CliProcess::Wait() { return Reap(); }

CliExit CliProcess::KillAndWait() {
  ::kill(pid_, SIGKILL);
  return Reap();
}

bool CliProcess::HasEnded() const {
  siginfo_t info = {};
  // WNOWAIT leaves the child for Reap to collect. While it still runs, WNOHANG makes the call
  // succeed with si_pid at 0.
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info,
               WEXITED | WNOHANG | WNOWAIT) != 0) {
    return true;  // no child to wait for
  }
  return info.si_pid != 0;
}

CliExit CliProcess::Reap() {
  CliExit result;
  int status = 0;
  // A signal handler can interrupt the wait, which is then simply repeated.
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for orvanel-cli");
  }
  result.elapsed = std::chrono::steady_clock::now() - started_;
  pid_ = -1;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    // SIGKILL is 9, so a killed child reports 137.
    result.status = 128 + WTERMSIG(status);
    result.killed = WTERMSIG(status) == SIGKILL;
  }
  return result;
}

CliResult RunCli(const std::vector<std::string>& args,
                 const std::string& io_dir) {
  const std::string out_path = io_dir + "/run.out";
  const std::string err_path = io_dir + "/run.err";
  CliProcess process(args, out_path, err_path);
  const CliExit exit = process.Wait();
  return {exit.status, ReadFileText(out_path), ReadFileText(err_path),
          exit.elapsed};
}

}  // namespace orvanel::testing
