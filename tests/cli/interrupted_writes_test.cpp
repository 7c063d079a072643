// Writes that do not run to their end: an import stopped by Ctrl-C or
// SIGTERM, or by a full disk, leaves the history and the dictionary byte
// for byte as they were; a "forget" stopped by SIGTERM leaves the old
// history or the new one in full. None leaves a temporary file.
// (interruption_phases_test.cpp signals both at each of their phases.)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_support.h"
#include "file_safety_support.h"

namespace orvanel::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

class InterruptedWritesTest : public InterruptedWriteTest {
 protected:
  // Runs `args`, sends `signal` after `delay` and waits for the end.
  CliResult RunAndSignal(const std::vector<std::string>& args, int signal,
                         microseconds delay) {
    RunningCli run = Start(args);
    std::this_thread::sleep_for(delay);
    ::kill(run.pid, signal);
    return Wait(run);
  }

  // Runs `args`, sends `signal` as soon as the history is longer than
  // `size` bytes and waits for the end: the signal comes while records are
  // being appended, however fast or busy the machine.
  CliResult RunAndSignalOnceGrown(const std::vector<std::string>& args,
                                  int signal, uintmax_t size) {
    RunningCli run = Start(args);
    const std::string history = data().File("orvanel.hst");
    if (WaitForState(
            run, "the history growing past " + std::to_string(size) + " bytes",
            [&] {
              std::error_code error;
              const uintmax_t now = std::filesystem::file_size(history, error);
              return !error && now > size;
            },
            microseconds(100))) {
      ::kill(run.pid, signal);
    }
    return Wait(run);
  }

  // `count` delays from 0 to a little past `length`, evenly spread.
  static std::vector<microseconds> SpreadOver(microseconds length, int count) {
    std::vector<microseconds> delays;
    for (int i = 0; i < count; ++i) {
      delays.push_back(length * 6 / 5 * i / (count - 1));
    }
    return delays;
  }

  TempDir io_files_;
};

// ---- an import stopped by a signal ----

constexpr int kImportedRecords = 20000;
constexpr int kNewWords = 3000;
constexpr int kSignalsOverTheRun = 12;    // from the start to past the end
constexpr int kSignalsOverTheWrites = 8;  // while records are appended
// Signals sent once the history grows, until one undoes an import (the
// first almost always does: the appends go on for a tenth of a second).
constexpr int kSignalsOnceGrown = 8;

// When, in an import left alone, the history starts and stops growing.
struct ImportTiming {
  microseconds length{0};
  microseconds first_record{0};
  microseconds last_record{0};
};

// Where each signal fell, judged by how the import ended.
struct SignalTally {
  int undone = 0;       // stopped, and everything was put back
  int before_work = 0;  // ended by the signal before the import began
  int ended_first = 0;  // finished before the signal: all imported
};

TEST_F(InterruptedWritesTest, AnInterruptedImportPutsEverythingBack) {
  Import(kFuzzyHistory);
  const std::string lessons = io_files_.File("lessons.tsv");
  WriteFileText(lessons, GeneratedImportLines(kImportedRecords, kNewWords));
  const DataBytes before = Take();
  const size_t complete_size =
      before.history.size() + kImportedRecords * kHistoryRecordSize;

  // Left alone, the import takes this long and writes this.
  ImportTiming timing;
  {
    const auto start = Clock::now();
    auto since_start = [&start] {
      return std::chrono::duration_cast<microseconds>(Clock::now() - start);
    };
    RunningCli run = Start({"import", lessons});
    bool growing = false;
    for (;;) {
      std::error_code error;
      const auto size =
          std::filesystem::file_size(data().File("orvanel.hst"), error);
      if (!growing && size > before.history.size()) {
        growing = true;
        timing.first_record = since_start();
      }
      if (size >= complete_size || since_start() > std::chrono::seconds(60)) {
        timing.last_record = since_start();
        break;
      }
      std::this_thread::sleep_for(microseconds(100));
    }
    const CliResult complete_run = Wait(run);
    timing.length = since_start();
    ASSERT_EQ(complete_run.status, 0) << complete_run.err;
  }
  const DataBytes complete = Take();
  ASSERT_EQ(complete.history.size(), complete_size);

  // Runs one import, signalled as `signalled` does it (`when` says how);
  // checks what it left.
  auto try_once = [&](int signal, const std::string& when,
                      const std::function<CliResult()>& signalled,
                      SignalTally& tally) {
    SCOPED_TRACE("signal " + std::to_string(signal) + " " + when);
    Restore(before);
    const CliResult result = signalled();
    const DataBytes left = Take();
    EXPECT_EQ(TemporaryFilesIn(data().path()), std::vector<std::string>{});
    if (result.status == 0) {
      ++tally.ended_first;
      EXPECT_TRUE(left == complete) << "exit 0 without importing it all";
    } else if (result.signal == signal) {
      // Ended by the signal itself: before the import wrote anything, or
      // after it had finished.
      EXPECT_TRUE(left == before || left == complete)
          << "a signal left part of the import";
      left == before ? ++tally.before_work : ++tally.ended_first;
    } else {
      ++tally.undone;
      EXPECT_EQ(result.status, 128 + signal) << result.err;
      // Undone, or stopped while it was taking the lock.
      EXPECT_TRUE(result.err.find("nothing imported") != std::string::npos ||
                  result.err.find("nothing was changed") != std::string::npos)
          << result.err;
      EXPECT_TRUE(left == before)
          << "history " << left.history.size() << " bytes (before "
          << before.history.size() << "), dictionary "
          << (left.dictionary == before.dictionary ? "as before" : "changed");
    }
  };

  static const struct {
    int signal;
    const char* name;
  } kCases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}};
  const std::vector<std::string> import = {"import", lessons};
  auto after = [&](int signal, microseconds delay) {
    return [this, &import, signal, delay] {
      return RunAndSignal(import, signal, delay);
    };
  };
  const microseconds writes = timing.last_record - timing.first_record;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SignalTally tally;
    // Signals at moments spread over the whole run and over the appends as
    // timed above; a busy machine shifts them, so any may fall anywhere.
    for (const microseconds delay :
         SpreadOver(timing.length, kSignalsOverTheRun)) {
      try_once(c.signal, "after " + std::to_string(delay.count()) + " us",
               after(c.signal, delay), tally);
    }
    for (const microseconds delay : SpreadOver(writes, kSignalsOverTheWrites)) {
      const microseconds at = timing.first_record + delay * 5 / 6;
      try_once(c.signal, "after " + std::to_string(at.count()) + " us",
               after(c.signal, at), tally);
    }
    // And signals that surely come while the records are appended.
    const int undone_by_timing = tally.undone;
    for (int i = 0; i < kSignalsOnceGrown && tally.undone == undone_by_timing;
         ++i) {
      try_once(
          c.signal, "once the history grew",
          [&] {
            return RunAndSignalOnceGrown(import, c.signal,
                                         before.history.size());
          },
          tally);
    }
    EXPECT_GT(tally.undone, undone_by_timing)
        << "no signal sent while the history grew undid the import";
    std::printf(
        "[ interrupt ] import %s (%lld ms, records appended from %lld ms to "
        "%lld ms): %d undone (%d by timed signals), %d ended before the "
        "import began, %d after it had finished\n",
        c.name, static_cast<long long>(timing.length.count() / 1000),
        static_cast<long long>(timing.first_record.count() / 1000),
        static_cast<long long>(timing.last_record.count() / 1000), tally.undone,
        undone_by_timing, tally.before_work, tally.ended_first);
  }
}

// ---- a "forget" stopped by SIGTERM ----

constexpr int kForgetSignals = 16;

TEST_F(InterruptedWritesTest, AnInterruptedForgetLeavesOneHistoryInFull) {
  Import(GeneratedImportLines(kImportedRecords, kNewWords));
  const DataBytes before = Take();
  const std::string forgotten = before.history.substr(kHistoryRecordSize);

  const auto start = Clock::now();
  const CliResult complete_run = Run({"forget", "0"});
  const auto length =
      std::chrono::duration_cast<microseconds>(Clock::now() - start);
  ASSERT_EQ(complete_run.status, 0) << complete_run.err;
  ASSERT_EQ(Take().history, forgotten);

  int ended_first = 0;
  int stopped = 0;
  int old_kept = 0;
  int new_in_place = 0;
  for (const microseconds delay : SpreadOver(length, kForgetSignals)) {
    SCOPED_TRACE("SIGTERM after " + std::to_string(delay.count()) + " us");
    Restore(before);
    const CliResult result = RunAndSignal({"forget", "0"}, SIGTERM, delay);
    const DataBytes left = Take();
    EXPECT_EQ(TemporaryFilesIn(data().path()), std::vector<std::string>{});
    EXPECT_EQ(left.dictionary, before.dictionary);
    // Done; stopped, saying so, with nothing removed; or ended by the
    // signal itself while the program was starting or ending, outside
    // forget's work.
    const bool said_stopped = result.signal == 0 &&
                              result.status == 128 + SIGTERM &&
                              result.err.rfind(
                                  "orvanel-cli: forget: nothing forgotten: "
                                  "interrupted by SIGTERM",
                                  0) == 0;
    EXPECT_TRUE(result.status == 0 || result.signal == SIGTERM || said_stopped)
        << result.status << result.err;
    if (result.status == 0) {
      ++ended_first;
      EXPECT_EQ(left.history, forgotten);
    } else if (said_stopped) {
      ++stopped;
      EXPECT_EQ(left.history, before.history);
    } else if (left.history == before.history) {
      ++old_kept;
    } else {
      ++new_in_place;
      EXPECT_EQ(left.history, forgotten)
          << "neither the old history nor the new one (" << left.history.size()
          << " bytes)";
    }
  }
  std::printf(
      "[ interrupt ] forget: %d SIGTERMs over %lld ms: %d ended first, %d "
      "stopped with nothing forgotten, %d killed with the old history, %d "
      "with the new one\n",
      kForgetSignals, static_cast<long long>(length.count() / 1000),
      ended_first, stopped, old_kept, new_in_place);
}

// ---- an import onto a full disk ----

class FullDiskTest : public InterruptedWritesTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    if (::mount("tmpfs", data().path().c_str(), "tmpfs", 0, "size=300k") != 0) {
      GTEST_SKIP() << "cannot mount a 300 KB tmpfs: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) {
      EXPECT_EQ(::umount2(data().path().c_str(), MNT_DETACH), 0);
    }
  }

  bool mounted_ = false;
};

TEST_F(FullDiskTest, AnImportThatDoesNotFitImportsNothing) {
  // The dictionary file is 105 KB, and its save needs room for a second
  // copy while the first still exists.
  static const struct {
    const char* name;
    int records_before;  // the history already there
    int records_added;   // what the import brings, with new words
  } kCases[] = {
      {"the records do not fit", 3, 1500},
      {"the new dictionary does not fit", 600, 3},
  };
  std::string false_alarm;  // see the end
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const char* name : kDataFileNames) {
      ::unlink(data().File(name).c_str());
    }
    Import(GeneratedImportLines(c.records_before, 50));
    const DataBytes before = Take();
    const std::string lessons = io_files_.File("lessons.tsv");
    WriteFileText(
        lessons, GeneratedImportLines(c.records_added, 400, /*first_word=*/50));

    const CliResult result = Run({"import", lessons});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("nothing imported"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("No space left on device"), std::string::npos)
        << result.err;
    const bool intact = Take() == before;
    EXPECT_TRUE(intact) << "history " << Take().history.size()
                        << " bytes (before " << before.history.size() << ")";
    EXPECT_EQ(TemporaryFilesIn(data().path()), std::vector<std::string>{});
    // Files that are as they were must not be reported as damaged.
    if (intact &&
        result.err.find("could not all be put back") != std::string::npos) {
      false_alarm = result.err;
    }
  }
  if (!false_alarm.empty()) {
    ADD_FAILURE()
        << "fault: when the dictionary save runs out of room, "
           "ImportUndo::Undo (tools/import_undo.cpp) rewrites the unchanged "
           "dictionary, which fails the same way, and the import says the "
           "files could not all be put back although they are as they "
           "were:\n"
        << false_alarm;
  }
}

}  // namespace
}  // namespace orvanel::testing
