// The fixture of the crash tests, and the loops that attack a run.
//
// Every crash test works in two temporary directories: work_, the data
// directory the tool runs on, and io_, for the tool's input files and its
// output. A kill test first runs the command it attacks to the end a few
// times (RunToTheEnd), to learn how long it takes and what it writes; then
// kills it after delays spread over that length (KillAfterDelays), and
// finally, since a busy machine shifts every run against those delays,
// kills it once the file it writes has grown (KillOnceGrown). Each run
// starts from the same snapshot of work_. What a kill left is judged by
// the test, in the callback the loops hand every killed run to.
//
// A failure inside a loop ends it (the first broken state tells the
// story); a fatal one is left for the test to see with
// ASSERT_NO_FATAL_FAILURE. One thread, as gtest wants.
#ifndef ORVANEL_TESTS_CRASH_CRASH_TEST_H_
#define ORVANEL_TESTS_CRASH_CRASH_TEST_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli_process.h"
#include "data_snapshot.h"
#include "kill_run.h"
#include "support/temp_dir.h"

namespace orvanel::testing {

// What complete runs of a command wrote, and how long one takes.
struct CompleteRuns {
  DataSnapshot written;  // what the first run wrote
  Micros span{0};        // the typical length of a run
};

// The run a kill loop attacks.
struct KillTarget {
  std::vector<std::string> command;  // with "--dir" (CrashTest::Command)
  const DataSnapshot& start;         // the state every run starts from
  const char* watched;       // the file the run writes (kHistoryFile, ...)
  const char* watched_name;  // that file in messages: "history"
};

// How many runs the kill loops of one case killed, and how many ended
// before their kill.
struct KillCount {
  int kills = 0;
  int ended_first = 0;
};

class CrashTest : public ::testing::Test {
 protected:
  // A killed run, with the number of kills so far (this one included).
  using OnKill = std::function<void(const KilledRun& run, int kills)>;

  // `args` on work_: "--dir" and its path first.
  std::vector<std::string> Command(std::vector<std::string> args) const;

  // Runs `command` to the end `runs` times, each from `start`, and fills
  // `complete`. The first run's files go to `check_first` and must then
  // pass "check"; every later run's go to `check_again` with the first's.
  void RunToTheEnd(
      const std::vector<std::string>& command, const DataSnapshot& start,
      int runs, const std::function<void(const DataSnapshot&)>& check_first,
      const std::function<void(const DataSnapshot& written,
                               const DataSnapshot& first)>& check_again,
      CompleteRuns& complete);

  // Kills `target` after delays spread over `span` (drawn by KillDelays
  // from `seed`) until `count` holds `wanted` kills or 3 * `wanted` runs
  // were started.
  // A run that ends first must succeed, and then goes to `ended_first`.
  void KillAfterDelays(const KillTarget& target, uint32_t seed, Micros span,
                       int wanted, KillCount& count,
                       const std::function<void()>& ended_first,
                       const OnKill& on_kill);

  // Kills `target` as soon as its watched file grows past its size in the
  // start snapshot, up to `tries` times while `wanted()` holds and nothing
  // failed. The file must grow; a run that ends first must succeed.
  void KillOnceGrown(const KillTarget& target, int tries,
                     const std::function<bool()>& wanted, KillCount& count,
                     const OnKill& on_kill);

  TempDir work_;  // the data directory of the attacked runs
  TempDir io_;    // the tool's input files and output
};

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_CRASH_CRASH_TEST_H_
