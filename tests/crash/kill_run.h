// Killing a run of orvanel-cli at a chosen moment.
//
// A crash test measures how long the run it attacks takes when left alone,
// then starts it again and again and kills it after delays spread over
// that whole length, so the kills fall on start-up, on the work and on the
// end alike. KillDelays cuts the length into as many equal slices as there
// are kills to make and draws one delay in each slice, in random order:
// evenly spread like uniform draws, but no stretch of the run much longer
// than a slice goes without a kill by bad luck. The delays come from a
// seed that the test prints on failure; ORVANEL_CRASH_SEED fixes the seed
// to draw the same delays again (the timing of the runs still varies).
//
// A busy machine shifts every run against delays timed on runs left alone,
// so a test that must kill a run among its writes does not count on the
// delays for that: RunAndKillOnceGrown kills when the file being written
// has grown.
#ifndef ORVANEL_TESTS_CRASH_KILL_RUN_H_
#define ORVANEL_TESTS_CRASH_KILL_RUN_H_

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cli_process.h"

namespace orvanel::testing {

using Micros = std::chrono::microseconds;

// Returns ORVANEL_CRASH_SEED when it is set, otherwise a fresh random seed.
uint32_t ChooseKillSeed();

class KillDelays {
 public:
  // Draws delays in [0, span] from `slices` equal slices.
  KillDelays(uint32_t seed, Micros span, int slices);

  // Returns the next delay. After one delay from every slice it starts
  // over with a fresh round.
  Micros Next();

 private:
  std::mt19937 rng_;
  Micros span_;
  int slices_;
  std::vector<Micros> round_;  // the delays of this round not yet used
};

// Returns the median of `durations` (not empty): how long a run takes,
// unswayed by one slowed down by a busy machine.
Micros TypicalDuration(std::vector<Micros> durations);

struct KilledRun {
  CliExit exit;               // exit.killed is false when it ended first
  uint64_t watched_size = 0;  // the watched file's size just before the kill
};

// Starts the tool with `args`, waits until `delay` has passed since the
// start, notes the size of the file at `watched` and kills the tool.
// Standard output and error go to files in `io_dir`.
KilledRun RunAndKill(const std::vector<std::string>& args,
                     const std::string& io_dir, Micros delay,
                     const std::string& watched);

// How long RunAndKillOnceGrown watches a file before it calls the growth
// missing: it only bounds a failure, generously.
inline constexpr std::chrono::seconds kGrowthWait{120};

// Like RunAndKill, but kills the tool as soon as the file at `watched` is
// larger than `size` bytes, looking without pause: the kill comes among
// the tool's writes to that file, whatever the speed or the load of the
// machine. A run that ends before the file grows is only reaped
// (exit.killed false); one that neither ends nor grows it within
// kGrowthWait is killed with `never_grew` set.
struct GrowthKill {
  KilledRun run;
  bool never_grew = false;
};
GrowthKill RunAndKillOnceGrown(const std::vector<std::string>& args,
                               const std::string& io_dir,
                               const std::string& watched, uint64_t size);

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_CRASH_KILL_RUN_H_
