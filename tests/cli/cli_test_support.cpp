/*
 * Runs the command-line tool as a real child process and hands tests its output and the way it
 * ended. Every start goes through SpawnCommand, which gives the run its own files, pipe or
 * terminal; the Start functions return while the tool still runs, and the Run functions also
 * collect it through Reap. In between, the WaitUntil functions poll the process, mostly through
 * Linux's /proc, so that a test acts at a known moment instead of after a guessed delay. Reap
 * comes last for a run, since it closes the run's descriptors and takes its exit status.
 */
#include "cli_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "support/record_images.h"

// POSIX leaves it to the program to declare this. It is passed to posix_spawn so that the tool
// inherits the test's environment.
extern char** environ;

namespace orvanel::testing {

// Lines for "import -", with tabs between input, response, rating and an optional fourth field,
// the alternate response. The third line here has none.
const char kMiningHistory[] =
    "my colour is red\tred is nice\tpoor\ti like red\n"
    "my colour is blue\tblue is nice\tbad\ti like blue\n"
    "my colour is green\ti like green\tgood\n"
    "my colour is green\tgreen is nice\tbad\n"
    "your colour is blue\tblue is nice\tpoor\ti like blue\n";

const char kFuzzyHistory[] =
    "hi\thello\tneutral\n"
    "hi there\thello\tbad\n"
    "hi you\tgo away\tbad\thello friend\n";

namespace {

// Opens a pseudo-terminal: returns its master side, non-blocking, and puts
// the other side (the terminal a program writes on) in `*terminal`; -1 when
// there is none.
int OpenTerminal(int* terminal) {
  // O_NOCTTY keeps the new terminal from becoming the test's controlling terminal, and O_CLOEXEC
  // keeps the master out of the programs the test starts.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return -1;
  // The other side can be opened only after grantpt and unlockpt. ptsname returns a buffer that a
  // later call may overwrite, so the name is used at once.
  const char* name = ::grantpt(master) == 0 && ::unlockpt(master) == 0
                         ? ::ptsname(master)
                         : nullptr;
  *terminal =
      name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (*terminal < 0 ||
      ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK) != 0) {
    ::close(master);
    return -1;
  }
  return master;
}

// Appends what the run wrote on its terminal since the last call to
// run.terminal_text. Returns false once the terminal has closed (every
// process that had it open has ended) and all of it has been read.
bool ReadTerminal(RunningCli& run) {
  char buffer[4096];
  for (;;) {
    // The master is non-blocking, so the loop takes all there is and then stops: EAGAIN means
    // nothing more for now, and the terminal is still open.
    const ssize_t got = ::read(run.terminal_fd, buffer, sizeof buffer);
    if (got > 0) {
      run.terminal_text.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // EIO (Linux) or end of file: the other side has closed.
    return got < 0 && errno == EAGAIN;
  }
}

// "ended with status 1", "was ended by signal 9", or empty while `pid` still
// runs. Leaves the child to be reaped.
std::string HowItEnded(pid_t pid) {
  // Zeroed first because, with WNOHANG, a child that still runs is recognised by si_pid being 0.
  siginfo_t info = {};
  // WNOWAIT leaves the ended child waitable; without it the later waitpid in Reap would find no
  // child and the exit status would be lost.
  if (::waitid(P_PID, static_cast<id_t>(pid), &info,
               WEXITED | WNOHANG | WNOWAIT) != 0) {
    return "cannot be waited for";
  }
  if (info.si_pid == 0) return {};
  if (info.si_code == CLD_EXITED) {
    return "ended with status " + std::to_string(info.si_status);
  }
  return "was ended by signal " + std::to_string(info.si_status);
}

}  // namespace

// Whether process `pid` has `path` open other than as a bare handle
// (O_PATH, which cannot be read or locked).
bool HasOpenForReading(pid_t pid, const std::string& path) {
  // Files are matched by device and inode, not by name, so a path spelled differently or reached
  // through a link still counts as the same file.
  struct stat wanted;
  if (::stat(path.c_str(), &wanted) != 0) return false;
  const std::string proc = "/proc/" + std::to_string(pid);
  DIR* dir = ::opendir((proc + "/fd").c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat open_file;
    // Passes over "." and "..", and also any descriptor the process closed between the listing and
    // this stat.
    if (entry->d_name[0] == '.' ||
        ::stat((proc + "/fd/" + entry->d_name).c_str(), &open_file) != 0 ||
        open_file.st_dev != wanted.st_dev ||
        open_file.st_ino != wanted.st_ino) {
      continue;
    }
    std::ifstream info(proc + "/fdinfo/" + entry->d_name);
    std::string field;
    int flags = 0;
    while (info >> field) {
      // The kernel prints the flags in octal; read as decimal, the O_PATH test below would look at
      // the wrong bits.
      if (field == "flags:") info >> std::oct >> flags;
    }
    if ((flags & O_PATH) == 0) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Whether process `pid` holds a flock on `path`, as the kernel's table of
// locks says ("1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF").
bool HoldsFlock(pid_t pid, const std::string& path) {
  struct stat wanted;
  if (::stat(path.c_str(), &wanted) != 0) return false;
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    long holder = 0;
    unsigned major_number = 0;
    unsigned minor_number = 0;
    unsigned long long inode = 0;
    char kind[16];
    // On the sample line above this reads FLOCK, 4242, 8 and 1 from the hexadecimal 08:01, and
    // 1234: five values, as skipped fields are not counted. A process still waiting for a lock is
    // listed with "->" before the kind, so its line does not match. The width 15 leaves room in
    // kind for the closing zero.
    if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %ld %x:%x:%llu", kind,
                    &holder, &major_number, &minor_number, &inode) == 5 &&
        std::string(kind) == "FLOCK" && holder == pid &&
        inode == wanted.st_ino && major_number == major(wanted.st_dev) &&
        minor_number == minor(wanted.st_dev)) {
      return true;
    }
  }
  return false;
}

RunningCli CliTest::Spawn(const std::vector<std::string>& argv,
                          const std::string& input, bool keep_input_open,
                          bool error_on_terminal) {
  std::vector<std::string> command = {ORVANEL_CLI_PATH};
  command.insert(command.end(), argv.begin(), argv.end());
  return SpawnCommand(command, input, keep_input_open, error_on_terminal);
}

RunningCli CliTest::SpawnCommand(const std::vector<std::string>& command,
                                 const std::string& input, bool keep_input_open,
                                 bool error_on_terminal) {
  // A number per run keeps the files of several runs in one test apart, even while they run at the
  // same time.
  const std::string name = "run" + std::to_string(runs_++);
  RunningCli run;
  const std::string in_path = io_.File(name + ".in");
  run.out_path = io_.File(name + ".out");
  run.err_path = io_.File(name + ".err");
  // The temporary stream is closed at the end of this statement, so the text is on file before the
  // tool opens it. With keep_input_open the tool reads the pipe instead and this text does not
  // reach it.
  std::ofstream(in_path, std::ios::binary) << input;

  std::vector<char*> args;
  // posix_spawn wants pointers to non-const char but does not alter the strings. They point into
  // `command`, which must stay unchanged until the call, and the list must end with a null
  // pointer.
  for (const std::string& arg : command)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  int pipe_fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (keep_input_open) {
    // Both ends close on exec, so the tool keeps only the copy made as descriptor 0. If it also
    // held the write end, it would never see the end of its input.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, run.out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int terminal_side = -1;
  if (error_on_terminal) {
    run.terminal_fd = OpenTerminal(&terminal_side);
    if (run.terminal_fd < 0) ADD_FAILURE() << "no pseudo-terminal";
    posix_spawn_file_actions_adddup2(&actions, terminal_side, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, run.err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  // posix_spawn returns its error instead of setting errno, and it does not search PATH, so the
  // first word of the command has to be a path to the program.
  const int error =
      posix_spawn(&run.pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) ADD_FAILURE() << "cannot start " << args[0];
  if (keep_input_open) {
    ::close(pipe_fds[0]);
    run.input_fd = pipe_fds[1];
  }
  // Only the tool keeps the terminal open, so that its end shows as the
  // end of the terminal's output.
  if (terminal_side >= 0) ::close(terminal_side);
  return run;
}

CliResult CliTest::Wait(RunningCli& run) {
  return Reap(run, std::chrono::milliseconds(-1));
}

// The order matters. Closing the input first lets a tool that waits for a line see the end and
// finish; the output files are read only after the process is gone, when they are complete. A
// negative limit means waiting without end.
CliResult CliTest::Reap(RunningCli& run, std::chrono::milliseconds limit) {
  CliResult result;
  if (run.input_fd >= 0) {
    ::close(run.input_fd);
    run.input_fd = -1;
  }
  if (run.pid < 0) return result;
  if (run.terminal_fd >= 0) {
    // Read to the end: a tool whose terminal is full stops writing and
    // waits.
    while (ReadTerminal(run)) {
      // Sleeps until there is output, but at most 100 ms before the terminal is tried again.
      pollfd ready = {run.terminal_fd, POLLIN, 0};
      ::poll(&ready, 1, 100);
    }
    ::close(run.terminal_fd);
    run.terminal_fd = -1;
  }
  // For a negative limit this time is already past, but it is not consulted: waitpid then blocks
  // and does not return 0.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done =
        waitpid(run.pid, &status, limit.count() < 0 ? 0 : WNOHANG);
    if (done == run.pid) break;
    if (done < 0 && errno != EINTR) {
      ADD_FAILURE() << "cannot wait for the tool";
      return result;
    }
    if (done == 0) {
      if (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      // Out of time: the tool is killed, and the negative limit set below makes the next waitpid
      // block until it is reaped. Such a run normally reports signal 9 and status 137.
      result.hung = true;
      ::kill(run.pid, SIGKILL);
      limit = std::chrono::milliseconds(-1);  // now reap it
    }
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    // Follows the shell's convention of 128 plus the signal number, so a killed run is not
    // mistaken for one that exited with 0.
    result.status = 128 + result.signal;
  }
  result.out = ReadFileText(run.out_path);
  result.err = run.terminal_text.empty() ? ReadFileText(run.err_path)
                                         : run.terminal_text;
  return result;
}

RunningCli CliTest::StartOnTerminal(const std::vector<std::string>& args) {
  std::vector<std::string> with_dir = {"--dir", data_.path()};
  with_dir.insert(with_dir.end(), args.begin(), args.end());
  return Spawn(with_dir, "", /*keep_input_open=*/false,
               /*error_on_terminal=*/true);
}

// Polls until `reached` holds. If the tool ends first or kStateWait runs out, it fails the test
// with the reason and returns false. It never reaps or kills the tool, so the caller still has to
// Wait for it.
bool CliTest::WaitForState(RunningCli& run, const std::string& state,
                           const std::function<bool()>& reached,
                           std::chrono::microseconds every) {
  const auto deadline = std::chrono::steady_clock::now() + kStateWait;
  for (;;) {
    if (reached()) return true;
    std::string ended = HowItEnded(run.pid);
    // A run may reach the state just before it ends: one last look.
    if (!ended.empty() && reached()) return true;
    if (ended.empty() && std::chrono::steady_clock::now() > deadline) {
      ended =
          "is still running after " + std::to_string(kStateWait.count()) + " s";
    }
    if (!ended.empty()) {
      if (run.terminal_fd >= 0) ReadTerminal(run);
      const std::string err =
          run.terminal_fd >= 0 ? run.terminal_text : ReadFileText(run.err_path);
      // Quotes at most the last 2000 bytes: of 2500, the first 500 are left out.
      ADD_FAILURE() << "never came: " << state << " (the tool " << ended
                    << "); standard error ends:\n"
                    << err.substr(err.size() > 2000 ? err.size() - 2000 : 0);
      return false;
    }
    std::this_thread::sleep_for(every);
  }
}

bool CliTest::WaitForTerminalText(RunningCli& run, const std::string& state,
                                  const std::regex& pattern) {
  // The text gathers in run.terminal_text over all looks, so a pattern is found even when its
  // parts arrived in separate reads.
  return WaitForState(run, state, [&] {
    ReadTerminal(run);
    return std::regex_search(run.terminal_text, pattern);
  });
}

// An open data directory shows that the tool has come as far as locking, not that it holds the
// lock; it may be waiting behind another process.
bool CliTest::WaitUntilAtTheLock(RunningCli& run) {
  return WaitForState(
      run, "the tool at the lock (with the data directory open to lock it)",
      [&] { return HasOpenForReading(run.pid, data_.path()); });
}

bool CliTest::WaitUntilItTookTheLock(RunningCli& run) {
  // A quick command may take the lock and be done before a look finds it
  // holding: one that ended well has taken it.
  return WaitForState(
      run, "the tool holding the lock (its flock in /proc/locks)", [&] {
        // Compared with the exact wording HowItEnded returns, so the two must be changed together.
        return HoldsFlock(run.pid, data_.path()) ||
               HowItEnded(run.pid) == "ended with status 0";
      });
}

bool CliTest::WaitUntilItHoldsTheLockOf(RunningCli& run,
                                        const std::string& directory) {
  return WaitForState(run, "the tool holding the lock of " + directory,
                      [&] { return HoldsFlock(run.pid, directory); });
}

CliResult CliTest::RunBare(const std::vector<std::string>& args,
                           const std::string& input) {
  RunningCli run = Spawn(args, input);
  return Wait(run);
}

// Puts --dir with the test's own data directory before the arguments; RunBare passes them
// untouched.
CliResult CliTest::Run(const std::vector<std::string>& args,
                       const std::string& input) {
  std::vector<std::string> with_dir = {"--dir", data_.path()};
  with_dir.insert(with_dir.end(), args.begin(), args.end());
  return RunBare(with_dir, input);
}

// Like Run, but a tool still going after `limit` is killed and reported as hung instead of
// blocking the test.
CliResult CliTest::RunWithin(std::chrono::milliseconds limit,
                             const std::vector<std::string>& args,
                             const std::string& input) {
  std::vector<std::string> with_dir = {"--dir", data_.path()};
  with_dir.insert(with_dir.end(), args.begin(), args.end());
  RunningCli run = Spawn(with_dir, input);
  return Reap(run, limit);
}

namespace {

// Where util-linux keeps runuser; empty when it is not installed.
std::string RunuserPath() {
  for (const char* path : {"/usr/sbin/runuser", "/sbin/runuser",
                           "/usr/bin/runuser", "/bin/runuser"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return {};
}

}  // namespace

// The wrapper's words come first and the tool follows as its arguments, so the status and output
// are those of the wrapper's process.
CliResult CliTest::RunUnder(const std::vector<std::string>& wrapper,
                            const std::vector<std::string>& args) {
  std::vector<std::string> command = wrapper;
  command.insert(command.end(), {ORVANEL_CLI_PATH, "--dir", data_.path()});
  command.insert(command.end(), args.begin(), args.end());
  RunningCli run = SpawnCommand(command, "");
  return Reap(run, std::chrono::milliseconds(-1));
}

CliResult CliTest::RunAs(const std::string& user,
                         const std::vector<std::string>& args,
                         const std::string& input) {
  // The "--" ends runuser's own options, so that --dir goes to the tool. Tests should ask
  // CannotRunAs first, since without runuser the command starts with an empty path.
  std::vector<std::string> command = {
      RunuserPath(), "-u", user, "--", ORVANEL_CLI_PATH, "--dir", data_.path()};
  command.insert(command.end(), args.begin(), args.end());
  RunningCli run = SpawnCommand(command, input);
  return Reap(run, std::chrono::milliseconds(-1));
}

// Returns why the tool cannot be run as `user`, or an empty string if it can. The last step really
// runs --help as that user, which also catches a binary in a folder the user may not enter.
std::string CliTest::CannotRunAs(const std::string& user) {
  if (::geteuid() != 0) return "the test does not run as root";
  if (RunuserPath().empty()) return "runuser is not installed";
  if (::getpwnam(user.c_str()) == nullptr) return "no user " + user;
  const std::vector<std::string> command = {
      RunuserPath(), "-u", user, "--", ORVANEL_CLI_PATH, "--help"};
  RunningCli run = SpawnCommand(command, "");
  const CliResult help = Reap(run, std::chrono::milliseconds(-1));
  if (help.status != 0) {
    return user + " cannot run " + ORVANEL_CLI_PATH + " (" +
           help.err.substr(0, help.err.find('\n')) + ")";
  }
  return {};
}

RunningCli CliTest::Start(const std::vector<std::string>& args) {
  std::vector<std::string> with_dir = {"--dir", data_.path()};
  with_dir.insert(with_dir.end(), args.begin(), args.end());
  return Spawn(with_dir, "");
}

RunningCli CliTest::StartBare(const std::vector<std::string>& args) {
  return Spawn(args, "");
}

RunningCli CliTest::StartAs(const std::string& user,
                            const std::vector<std::string>& args) {
  std::vector<std::string> command = {
      RunuserPath(), "-u", user, "--", ORVANEL_CLI_PATH, "--dir", data_.path()};
  command.insert(command.end(), args.begin(), args.end());
  return SpawnCommand(command, "");
}

// Starts a command that takes the lock and then reads standard input. Its pipe stays open, so it
// goes on holding the lock until the test closes the input or calls Wait.
RunningCli CliTest::StartHolder(const std::vector<std::string>& args) {
  std::vector<std::string> with_dir = {"--dir", data_.path()};
  with_dir.insert(with_dir.end(), args.begin(), args.end());
  RunningCli run = Spawn(with_dir, "", /*keep_input_open=*/true);
  // Holding the lock is not enough: right after taking it, the holder
  // removes the temporary files that interrupted writes left. Once it
  // waits for its first line it has done all it does at the start.
  if (WaitUntilItTookTheLock(run)) WaitUntilReadingInput(run);
  return run;
}

bool CliTest::WaitUntilReadingInput(RunningCli& run) {
  const std::string syscall = "/proc/" + std::to_string(run.pid) + "/syscall";
  return WaitForState(
      run, "the tool waiting for a line of standard input (in read(0, ...))",
      [&] {
        // "<number> <first argument> ...", for the system call the process
        // is blocked in.
        std::ifstream in(syscall);
        long number = -1;
        std::string first;
        // For a process that is not blocked the file says "running", which does not parse as a
        // number, so the look counts as not there yet. A first argument of 0x0 is descriptor 0,
        // standard input.
        return static_cast<bool>(in >> number >> first) && number == SYS_read &&
               first == "0x0";
      });
}

nlohmann::json CliTest::RunJson(const std::vector<std::string>& args) {
  const CliResult result = Run(args);
  EXPECT_EQ(result.status, 0) << result.err;
  try {
    return nlohmann::json::parse(result.out);
  } catch (const nlohmann::json::parse_error& error) {
    ADD_FAILURE() << "not JSON: " << result.out << "\n" << error.what();
    // A null value has size 0, so a caller that asserts the size stops there.
    return nullptr;
  }
}

void CliTest::Import(const std::string& lines) {
  // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
  // failure itself.
  const CliResult result = Run({"import", "-"}, lines);
  ASSERT_EQ(result.status, 0) << result.err;
}

std::multiset<std::string> CliTest::Exported(const std::string& dir) {
  const CliResult result = RunBare({"--dir", dir, "export"});
  EXPECT_EQ(result.status, 0) << result.err;
  std::multiset<std::string> lines;
  for (const std::string& line : Lines(result.out)) {
    // Keeps input and response and cuts from the second tab on: "hi", "hello", "good" becomes
    // "hi", "hello". A line without a second tab is kept whole. The multiset ignores order but
    // still counts repeated exchanges.
    lines.insert(line.substr(0, line.find('\t', line.find('\t') + 1)));
  }
  return lines;
}

void CliTest::ExpectClean(const std::string& dir) {
  const CliResult check = RunBare({"--dir", dir, "check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

std::vector<HistoryRecord> CliTest::HistoryRecords() const {
  // The tool creates the file only as it learns, so a missing one is read as an empty history.
  if (!data_.Exists("orvanel.hst")) return {};
  return DecodeHistory(data_.ReadBytes("orvanel.hst"));
}

}  // namespace orvanel::testing
