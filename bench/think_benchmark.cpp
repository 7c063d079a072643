// Thinking: a whole Think, and how soon Think returns once asked to stop.
//
// The range is N, the number of history records; each data set starts
// with kBenchRules rules. Think appends the rules it mines and rewrites
// every strength, so each iteration starts from a fresh copy of the data
// set's rules file, put back while the clock is stopped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_data.h"
#include "rules/rules_theory.h"

namespace orvanel::bench {
namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             Clock::now().time_since_epoch())
      .count();
}

class ThinkingFixture : public BenchDataFixture</*kScratch=*/true> {};

class Think : public ThinkingFixture {};
class StopLatency : public ThinkingFixture {
 protected:
  void Run(benchmark::State& state, const ThinkPhase& phase);
};

BENCHMARK_DEFINE_F(Think, Brain)(benchmark::State& state) {
  Brain& brain = data_->brain();
  ThinkProgress::Snapshot last;
  try {
    for (auto _ : state) {
      state.PauseTiming();
      data_->RestoreRules();
      brain.stop_flag() = false;
      state.ResumeTiming();
      brain.Think();
      last = brain.progress().Read();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.SetItemsProcessed(state.iterations() *
                          data_->options().history_records);
  // Each counter under its name with underscores: "rules_appended".
  for (const ThinkCount& count : last.counts) {
    std::string name = count.counter->name;
    std::replace(name.begin(), name.end(), ' ', '_');
    state.counters[name] = static_cast<double>(count.value);
  }
}

// Think at a size where the pairs of the mining pass are few, many, very
// many, and billions (where only near-linear mining and rescoring finish).
BENCHMARK_REGISTER_F(Think, Brain)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// Each iteration starts Think, lets it work in `phase` for a moment, sets
// stop_flag() from a second thread and records the time from that moment
// until Think returns (manual time). A phase that does not come within
// kPhaseWait, because the one before it is that slow, is interrupted
// where Think is then; so is a phase that ends before the moment is over.
// The counter "worst_ms" is the longest wait seen, and "in_phase" the
// share of stops that reached Think in the phase asked for.
constexpr auto kPhaseWait = std::chrono::seconds(20);  // mining 100,000 fits
constexpr auto kTimeInPhase = std::chrono::milliseconds(2);
constexpr auto kPoll = std::chrono::microseconds(200);
constexpr int kAttempts = 3;

// The rules theory's phases in the order they come: 0 before the first.
int PhaseOrder(const ThinkPhase* phase) {
  if (phase == &RulesTheory::kMiningPhase) return 1;
  if (phase == &RulesTheory::kRescoringPhase) return 2;
  return 0;
}

void StopLatency::Run(benchmark::State& state, const ThinkPhase& phase) {
  Brain& brain = data_->brain();
  double worst = 0;
  int64_t in_phase = 0;
  for (auto _ : state) {
    bool landed = false;
    for (int attempt = 0; attempt < kAttempts && !landed; ++attempt) {
      data_->RestoreRules();
      brain.stop_flag() = false;
      brain.progress().Reset();
      std::atomic<bool> returned{false};
      std::atomic<int64_t> stop_at{0};
      std::atomic<int> stop_phase{0};
      // Later attempts stop as soon as the phase begins, for phases too
      // short to wait in.
      const auto linger = attempt == 0 ? kTimeInPhase : Clock::duration{};
      std::thread stopper([&] {
        const auto give_up = Clock::now() + kPhaseWait;
        while (!returned &&
               PhaseOrder(brain.progress().Read().phase) < PhaseOrder(&phase) &&
               Clock::now() < give_up) {
          std::this_thread::sleep_for(kPoll);
        }
        const auto until = Clock::now() + linger;
        while (!returned && Clock::now() < until) {
          std::this_thread::sleep_for(kPoll);
        }
        if (returned) return;
        stop_phase = PhaseOrder(brain.progress().Read().phase);
        stop_at = NowNanos();
        brain.stop_flag() = true;
      });
      try {
        brain.Think();
      } catch (const std::exception& e) {
        returned = true;
        stopper.join();
        state.SkipWithError(e.what());
        return;
      }
      const int64_t returned_at = NowNanos();
      returned = true;
      stopper.join();
      if (stop_at != 0 && stop_at <= returned_at) {
        const double seconds =
            static_cast<double>(returned_at - stop_at) * 1e-9;
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        in_phase += stop_phase == PhaseOrder(&phase);
        landed = true;
      }
    }
    if (!landed) {
      state.SkipWithError(
          "Think returned before a stop request could reach it");
      return;
    }
  }
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["in_phase"] =
      static_cast<double>(in_phase) / static_cast<double>(state.iterations());
}

BENCHMARK_DEFINE_F(StopLatency, Mining)(benchmark::State& state) {
  Run(state, RulesTheory::kMiningPhase);
}
BENCHMARK_DEFINE_F(StopLatency, Rescoring)(benchmark::State& state) {
  Run(state, RulesTheory::kRescoringPhase);
}

void StopSizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(
      benchmark::kMillisecond);
}
BENCHMARK_REGISTER_F(StopLatency, Mining)->Apply(StopSizes);
BENCHMARK_REGISTER_F(StopLatency, Rescoring)->Apply(StopSizes);

}  // namespace
}  // namespace orvanel::bench
