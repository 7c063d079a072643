// Ctrl-C and SIGTERM at each phase of an import and a forget: before the
// lock is taken (still checking the import file, a FIFO waiting for its
// writer or for more lines, or waiting for another program's lock) and
// while holding it. Every one ends with the one line "nothing imported" or
// "nothing forgotten", the reason, and exit status 130 or 143, and leaves
// the files as they were.
//
// Each phase is seen from outside: what the tool has open (/proc/PID/fd),
// whether it holds the directory's lock (/proc/locks), the sizes of the history
// and of the temporary file that will replace it. To signal the tool in a
// phase and not just after it, the test pauses it with SIGSTOP, looks, and
// only when the phase is the one wanted sends the signal before SIGCONT, so
// the signal arrives at exactly the point that was looked at. A phase the
// tool ran through between two looks is tried again with a fresh run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_support.h"
#include "file_safety_support.h"

namespace orvanel::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kRecords = 20000;  // imported, or the history forget rewrites
constexpr int kNewWords = 3000;
constexpr int kAttempts = 20;  // fresh runs to catch a phase that is short
constexpr auto kLookEvery = std::chrono::microseconds(200);
constexpr auto kPatience = seconds(60);

enum class Command { kImport, kForget };

enum class Phase {
  kOpeningAFifo,       // import: the file is a FIFO nobody writes to yet
  kReadingAFifo,       // import: it read all there is and waits for more
  kCheckingAFile,      // import: a regular file, still open for the check
  kWaitingForTheLock,  // another program holds it
  kHoldingTheLock,     // import: holds it, before the first record
  kAppendingRecords,   // import: the history is growing
  kReadingTheHistory,  // forget: holds the lock, no new history yet
  kWritingTheHistory,  // forget: the new history is being written
};

// The targets of the descriptors `pid` has open.
std::set<std::string> OpenFiles(pid_t pid) {
  std::set<std::string> open;
  std::error_code error;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (std::filesystem::directory_iterator it(fds, error), end;
       !error && it != end; it.increment(error)) {
    std::error_code unreadable;
    const auto target = std::filesystem::read_symlink(it->path(), unreadable);
    if (!unreadable) open.insert(target.string());
  }
  return open;
}

// Where in the kernel `pid` sleeps ("wait_for_partner": opening a FIFO).
std::string SleepsIn(pid_t pid) {
  return ReadFileText("/proc/" + std::to_string(pid) + "/wchan");
}

// True when `pid` has ended (it is left to be reaped by Wait).
bool Ended(pid_t pid) {
  siginfo_t info = {};
  return ::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid == pid;
}

// Pauses `pid` with SIGSTOP and waits until it is stopped. False when it
// ended instead (it is left to be reaped by Wait).
bool Pause(pid_t pid) {
  if (::kill(pid, SIGSTOP) != 0) return false;
  siginfo_t info = {};
  while (::waitid(P_PID, pid, &info, WSTOPPED | WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return false;
  }
  return info.si_code == CLD_STOPPED;
}

// Lets `pid` run, pausing it every kLookEvery, until `in_phase` holds
// while it is paused; then sends `signal` and lets it go on, so that the
// signal finds it where it was seen. With `pause` false, for a phase the
// tool stays in until the test changes something, it looks without
// pausing.
enum class Seen {
  kSignalled,  // in the phase, and signalled there
  kEnded,      // the tool ended first: it ran through the phase unseen
  kNever,      // still not in the phase after kPatience: killed
};
Seen SignalInPhase(pid_t pid, int signal, bool pause,
                   const std::function<bool()>& in_phase) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pause && !Pause(pid)) return Seen::kEnded;
    const bool there = in_phase();
    if (there) ::kill(pid, signal);
    if (pause) ::kill(pid, SIGCONT);
    if (there) return Seen::kSignalled;
    if (!pause && Ended(pid)) return Seen::kEnded;
    std::this_thread::sleep_for(kLookEvery);
  }
  ::kill(pid, SIGKILL);
  return Seen::kNever;
}

class InterruptionPhasesTest : public InterruptedWriteTest {
 protected:
  void SetUp() override {
    // The history forget rewrites, and the one import adds to.
    Import(GeneratedImportLines(kRecords, kNewWords));
    forget_before_ = Take();
    for (const char* name : kDataFileNames) {
      ::unlink(data().File(name).c_str());
    }
    Import(kFuzzyHistory);
    import_before_ = Take();
    WriteFileText(lessons_, GeneratedImportLines(kRecords, kNewWords));
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }

  uintmax_t HistorySize() const {
    std::error_code error;
    const uintmax_t size =
        std::filesystem::file_size(data().File("orvanel.hst"), error);
    return error ? 0 : size;
  }

  // The size of the history's temporary file, when there is one.
  std::optional<uintmax_t> TemporarySize() const {
    for (const std::string& name : TemporaryFilesIn(data().path())) {
      std::error_code error;
      const uintmax_t size =
          std::filesystem::file_size(data().File(name), error);
      if (!error && name.rfind("orvanel.hst.tmp", 0) == 0) return size;
    }
    return std::nullopt;
  }

  // True when `pid` holds the data directory's lock.
  bool HoldsTheLock(pid_t pid) const { return HoldsFlock(pid, data().path()); }

  // True when the paused tool `pid` is in `phase`.
  bool InPhase(Phase phase, pid_t pid) const {
    const std::set<std::string> open = OpenFiles(pid);
    auto has_open = [&open](const std::string& path) {
      return open.count(path) > 0;
    };
    const uintmax_t size = HistorySize();
    switch (phase) {
      case Phase::kOpeningAFifo:
        return !has_open(fifo_) && SleepsIn(pid) == "wait_for_partner";
      case Phase::kReadingAFifo: {
        int unread = -1;
        return has_open(fifo_) && ::ioctl(writer_, FIONREAD, &unread) == 0 &&
               unread == 0;
      }
      case Phase::kCheckingAFile:
        return has_open(lessons_);
      case Phase::kWaitingForTheLock:
        // The lock is tried through a readable opening of the directory.
        return HasOpenForReading(pid, data().path()) && !HoldsTheLock(pid);
      case Phase::kHoldingTheLock:
        return HoldsTheLock(pid) && !has_open(lessons_) &&
               size == import_before_.history.size();
      case Phase::kAppendingRecords:
        return HoldsTheLock(pid) && size > import_before_.history.size() &&
               size < import_before_.history.size() +
                          kRecords * kHistoryRecordSize;
      case Phase::kReadingTheHistory:
        return HoldsTheLock(pid) && !TemporarySize() &&
               size == forget_before_.history.size();
      case Phase::kWritingTheHistory: {
        const std::optional<uintmax_t> written = TemporarySize();
        return HoldsTheLock(pid) && written &&
               *written < forget_before_.history.size() - kHistoryRecordSize;
      }
    }
    return false;
  }

  // Opens the FIFO's write end once the tool has opened its read end, and
  // writes the first lines of the lessons into it.
  void FeedTheFifo() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while ((writer_ = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
      ASSERT_EQ(errno, ENXIO) << "cannot open the FIFO to write";
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the tool never opened the FIFO";
      std::this_thread::sleep_for(kLookEvery);
    }
    const std::string lines = GeneratedImportLines(100, 50);
    ASSERT_EQ(::write(writer_, lines.data(), lines.size()),
              static_cast<ssize_t>(lines.size()));
  }

  void CloseTheFifo() {
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
  }

  TempDir files_;
  const std::string lessons_ = files_.File("lessons.tsv");
  const std::string fifo_ = files_.File("lessons.fifo");
  int writer_ = -1;  // the FIFO's write end while a run reads it
  DataBytes import_before_;
  DataBytes forget_before_;
};

TEST_F(InterruptionPhasesTest, EverySignalEndsWithOneLineAndNothingChanged) {
  static const struct {
    const char* name;
    Command command;
    Phase phase;
  } kPhases[] = {
      {"import, opening a FIFO with no writer yet", Command::kImport,
       Phase::kOpeningAFifo},
      {"import, checking a FIFO that has no more lines yet", Command::kImport,
       Phase::kReadingAFifo},
      {"import, checking a file", Command::kImport, Phase::kCheckingAFile},
      {"import, waiting for the lock", Command::kImport,
       Phase::kWaitingForTheLock},
      {"import, holding the lock before the first record", Command::kImport,
       Phase::kHoldingTheLock},
      {"import, appending the records", Command::kImport,
       Phase::kAppendingRecords},
      {"forget, waiting for the lock", Command::kForget,
       Phase::kWaitingForTheLock},
      {"forget, holding the lock and reading the history", Command::kForget,
       Phase::kReadingTheHistory},
      {"forget, writing the new history", Command::kForget,
       Phase::kWritingTheHistory},
  };
  static const struct {
    int number;
    const char* name;  // as the tool names it
  } kSignals[] = {{SIGINT, "Ctrl-C"}, {SIGTERM, "SIGTERM"}};

  for (const auto& p : kPhases) {
    for (const auto& s : kSignals) {
      SCOPED_TRACE(std::string(p.name) + ", " + s.name);
      const bool import = p.command == Command::kImport;
      const DataBytes& before = import ? import_before_ : forget_before_;
      const bool waits = p.phase == Phase::kWaitingForTheLock;
      const bool fifo =
          p.phase == Phase::kOpeningAFifo || p.phase == Phase::kReadingAFifo;
      std::vector<std::string> args;
      if (waits) args.push_back("--wait");  // until the holder is gone
      if (import) {
        args.insert(args.end(), {"import", fifo ? fifo_ : lessons_});
      } else {
        args.insert(args.end(), {"forget", "0"});
      }

      Seen seen = Seen::kEnded;
      int attempts = 0;
      CliResult result;
      while (seen == Seen::kEnded && attempts < kAttempts) {
        ++attempts;
        Restore(before);
        RunningCli holder;
        if (waits) holder = StartHolder();
        RunningCli run = Start(args);
        if (p.phase == Phase::kReadingAFifo) FeedTheFifo();
        // Opening a FIFO that nobody writes to lasts until the test opens
        // it, and shows only while the tool runs (wchan).
        const bool pause = p.phase != Phase::kOpeningAFifo;
        seen = SignalInPhase(run.pid, s.number, pause,
                             [&] { return InPhase(p.phase, run.pid); });
        result = Wait(run);
        CloseTheFifo();
        if (waits) {
          EXPECT_EQ(Wait(holder).status, 0);
        }
      }
      if (seen != Seen::kSignalled) {
        ADD_FAILURE() << (seen == Seen::kNever ? "the phase never came"
                                               : "no run was seen in the phase")
                      << " in " << attempts << " attempts";
        continue;
      }
      const std::string expected =
          std::string("orvanel-cli: ") +
          (import ? "import: nothing imported" : "forget: nothing forgotten") +
          ": interrupted by " + s.name;
      EXPECT_EQ(result.signal, 0) << "ended by the signal itself";
      EXPECT_EQ(result.status, 128 + s.number) << result.err;
      const std::vector<std::string> lines = Lines(result.err);
      EXPECT_EQ(lines.size(), 1u) << result.err;
      const std::string line = lines.empty() ? "" : lines[0];
      EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
      if (waits) {
        EXPECT_NE(line.find("while waiting"), std::string::npos) << line;
      }
      EXPECT_EQ(result.out, "");
      EXPECT_TRUE(Take() == before) << "the files changed";
      EXPECT_EQ(TemporaryFilesIn(data().path()), std::vector<std::string>{});
      if (attempts > 1) {
        std::printf("[ phases    ] %s, %s: seen at attempt %d\n", p.name,
                    s.name, attempts);
      }
    }
  }
}

}  // namespace
}  // namespace orvanel::testing
