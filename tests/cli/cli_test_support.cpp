/*
 * Runs the tool as a child process and collects its exit status and output. The runners build an
 * argument list and pass it to SpawnCommand, which connects the child's standard streams; Reap
 * then waits for the end and reads the output files back. Start and StartHolder stop between those
 * two steps, so the test must call Wait itself. All runs of one test share its data directory, so
 * each finds what earlier ones stored, while the counter runs_ keeps their stream files apart.
 */
#include "cli_test_support.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the test's environment.
extern char** environ;

namespace orvanel::testing {

// The tab-separated fields are input, response, rating and an alternate that may be left off, as
// in the two "green" rows.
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

// A file that cannot be opened reads as an empty string. StartHolder relies on this while the lock
// file does not exist yet.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final line break adds no empty line: "a\n" gives one line, "a\n\n" gives two and an empty
  // text gives none.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

RunningCli CliTest::Spawn(const std::vector<std::string>& argv,
                          const std::string& input, bool keep_input_open) {
  std::vector<std::string> command = {ORVANEL_CLI_PATH};
  command.insert(command.end(), argv.begin(), argv.end());
  return SpawnCommand(command, input, keep_input_open);
}

RunningCli CliTest::SpawnCommand(const std::vector<std::string>& command,
                                 const std::string& input,
                                 bool keep_input_open) {
  // Runs may overlap, for instance a holder and a second command, so each needs its own stream
  // files: run0, run1 and so on.
  const std::string name = "run" + std::to_string(runs_++);
  RunningCli run;
  const std::string in_path = io_.File(name + ".in");
  run.out_path = io_.File(name + ".out");
  run.err_path = io_.File(name + ".err");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child opens it.
  std::ofstream(in_path, std::ios::binary) << input;

  std::vector<char*> args;
  // The pointers borrow from `command`, which must stay unchanged until posix_spawn returns. The
  // cast only satisfies the function's signature.
  for (const std::string& arg : command)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  int pipe_fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (keep_input_open) {
    // Without O_CLOEXEC the child would keep its own copy of the write end and would not see the
    // end of input when the test closes its copy. The duplicate on descriptor 0 does not carry the
    // flag and survives the exec.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  }
  // Output goes to files because a child writing to a pipe that nobody reads would block once the
  // pipe was full.
  posix_spawn_file_actions_addopen(&actions, 1, run.out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, run.err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // posix_spawn returns the error number itself instead of setting errno.
  const int error =
      posix_spawn(&run.pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) ADD_FAILURE() << "cannot start " << args[0];
  if (keep_input_open) {
    ::close(pipe_fds[0]);
    run.input_fd = pipe_fds[1];
  }
  return run;
}

CliResult CliTest::Wait(RunningCli& run) {
  return Reap(run, std::chrono::milliseconds(-1));
}

CliResult CliTest::Reap(RunningCli& run, std::chrono::milliseconds limit) {
  CliResult result;
  // Closing comes before waiting: a chat reads until its input ends, so waiting first would block
  // forever. The reset to -1 keeps a second call from closing a descriptor number that has been
  // reused.
  if (run.input_fd >= 0) {
    ::close(run.input_fd);
    run.input_fd = -1;
  }
  if (run.pid < 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // A negative limit blocks here until the child ends. Otherwise WNOHANG returns 0 while it
    // still runs, and the loop polls every 2 ms up to the deadline.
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
      // A killed child still has to be collected, so the loop goes round once more, now blocking.
      // The status is then normally 128 + 9 = 137.
      result.hung = true;
      ::kill(run.pid, SIGKILL);
      limit = std::chrono::milliseconds(-1);  // now reap it
    }
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.status = 128 + result.signal;
  }
  // The files are read only after the child has ended, when all it wrote is in them.
  result.out = ReadText(run.out_path);
  result.err = ReadText(run.err_path);
  return result;
}

CliResult CliTest::RunBare(const std::vector<std::string>& args,
                           const std::string& input) {
  RunningCli run = Spawn(args, input);
  return Wait(run);
}

CliResult CliTest::Run(const std::vector<std::string>& args,
                       const std::string& input) {
  std::vector<std::string> with_dir = {"--dir", data_.path()};
  with_dir.insert(with_dir.end(), args.begin(), args.end());
  return RunBare(with_dir, input);
}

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

CliResult CliTest::RunAs(const std::string& user,
                         const std::vector<std::string>& args,
                         const std::string& input) {
  // The "--" ends runuser's own options, so "--dir" reaches the tool. Callers check CannotRunAs
  // first, since without runuser the program name here would be empty.
  std::vector<std::string> command = {
      RunuserPath(), "-u", user, "--", ORVANEL_CLI_PATH, "--dir", data_.path()};
  command.insert(command.end(), args.begin(), args.end());
  RunningCli run = SpawnCommand(command, input);
  return Reap(run, std::chrono::milliseconds(-1));
}

std::string CliTest::CannotRunAs(const std::string& user) {
  if (::geteuid() != 0) return "the test does not run as root";
  if (RunuserPath().empty()) return "runuser is not installed";
  if (::getpwnam(user.c_str()) == nullptr) return "no user " + user;
  const std::vector<std::string> command = {
      RunuserPath(), "-u", user, "--", ORVANEL_CLI_PATH, "--help"};
  RunningCli run = SpawnCommand(command, "");
  // Only a real run shows whether the user can reach and execute the binary.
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

RunningCli CliTest::StartHolder(const std::vector<std::string>& args) {
  std::vector<std::string> with_dir = {"--dir", data_.path()};
  with_dir.insert(with_dir.end(), args.begin(), args.end());
  RunningCli run = Spawn(with_dir, "", /*keep_input_open=*/true);
  // The holder notes its pid in the lock file once it has the lock.
  const std::string note = std::to_string(run.pid) + " orvanel-cli\n";
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ReadText(data_.File("orvanel.lock")) != note) {
    if (std::chrono::steady_clock::now() > deadline) {
      // ADD_FAILURE does not stop the test. The run is still returned, so that Wait can end and
      // collect it.
      ADD_FAILURE() << "the holder never took the lock";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return run;
}

nlohmann::json CliTest::RunJson(const std::vector<std::string>& args) {
  const CliResult result = Run(args);
  // ASSERT works only in functions returning void, so a failed run is recorded here and its output
  // is still parsed.
  EXPECT_EQ(result.status, 0) << result.err;
  try {
    return nlohmann::json::parse(result.out);
  } catch (const nlohmann::json::parse_error& error) {
    ADD_FAILURE() << "not JSON: " << result.out << "\n" << error.what();
    // A null JSON value has size 0, so a caller's size check fails instead of throwing.
    return nullptr;
  }
}

void CliTest::Import(const std::string& lines) {
  const CliResult result = Run({"import", "-"}, lines);
  ASSERT_EQ(result.status, 0) << result.err;
}

std::vector<THistoryRec> CliTest::HistoryRecords() const {
  std::vector<THistoryRec> records;
  if (!data_.Exists("orvanel.hst")) return records;
  const std::vector<unsigned char> bytes = data_.ReadBytes("orvanel.hst");
  // The bound stops before a trailing partial record, so only whole records are decoded.
  for (size_t at = 0; at + kHistoryRecSize <= bytes.size();
       at += kHistoryRecSize) {
    records.push_back(DecodeHistoryRec(bytes.data() + at));
  }
  return records;
}

}  // namespace orvanel::testing
