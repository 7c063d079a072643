/*
 * Picks kill moments and carries out the kills. Both runners start the process, note the watched
 * file's size and only then kill, so a caller can treat that size as a lower bound on what must
 * remain.
 */
#include "kill_run.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "data_snapshot.h"

namespace orvanel::testing {

uint32_t ChooseKillSeed() {
  if (const char* fixed = std::getenv("ORVANEL_CRASH_SEED")) {
    return static_cast<uint32_t>(std::strtoul(fixed, nullptr, 10));
  }
  return std::random_device{}();
}

// At least one slice, so Next never divides by zero or pops from an empty round.
KillDelays::KillDelays(uint32_t seed, Micros span, int slices)
    : rng_(seed), span_(span), slices_(std::max(slices, 1)) {}

Micros KillDelays::Next() {
  if (round_.empty()) {
    for (int slice = 0; slice < slices_; ++slice) {
      // With a span of 1000 and 4 slices, slice 1 draws from 250 to 500. Multiplying before
      // dividing makes the last slice end exactly at the span.
      const int64_t low = span_.count() * slice / slices_;
      const int64_t high = span_.count() * (slice + 1) / slices_;
      round_.push_back(
          Micros(std::uniform_int_distribution<int64_t>(low, high)(rng_)));
    }
    std::shuffle(round_.begin(), round_.end(), rng_);
  }
  const Micros delay = round_.back();
  round_.pop_back();
  return delay;
}

Micros TypicalDuration(std::vector<Micros> durations) {
  // For 4 durations this is index 2, the upper of the two middle values.
  const auto middle =
      durations.begin() + static_cast<long>(durations.size() / 2);
  std::nth_element(durations.begin(), middle, durations.end());
  return *middle;
}

KilledRun RunAndKill(const std::vector<std::string>& args,
                     const std::string& io_dir, Micros delay,
                     const std::string& watched) {
  CliProcess process(args, io_dir + "/killed.out", io_dir + "/killed.err");
  // Counting from the recorded start keeps launch overhead from lengthening the delay.
  std::this_thread::sleep_until(process.started() + delay);
  KilledRun run;
  // Every append that has returned by now counts in this size.
  run.watched_size = FileSize(watched);
  run.exit = process.KillAndWait();
  return run;
}

GrowthKill RunAndKillOnceGrown(const std::vector<std::string>& args,
                               const std::string& io_dir,
                               const std::string& watched, uint64_t size) {
  CliProcess process(args, io_dir + "/killed.out", io_dir + "/killed.err");
  const auto deadline = std::chrono::steady_clock::now() + kGrowthWait;
  GrowthKill kill;
  for (;;) {
    kill.run.watched_size = FileSize(watched);
    if (kill.run.watched_size > size) break;
    // The file may have grown between the check above and the exit, so its size is read again.
    if (process.HasEnded()) return {{process.Wait(), FileSize(watched)}};
    if (std::chrono::steady_clock::now() > deadline) {
      kill.never_grew = true;
      break;
    }
  }
  kill.run.exit = process.KillAndWait();
  return kill;
}

}  // namespace orvanel::testing
