// Evaluation: a whole replay, as "orvanel-cli evaluate" runs it.
//
// StarterLessons replays the starter lessons (data/starter-lessons.tsv)
// thinking after every 25 exchanges, the case of a new user's first
// evaluation. History replays the first N records of a data set's history
// (the range) thinking after every 500; both replays run twice, with Think
// and without, as the command does. The peak memory of the process (which
// scripts/bench reports) is the replay's, the data set's brain aside.
#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <optional>

#include "bench_data.h"
#include "evaluation/evaluation.h"

namespace orvanel::bench {
namespace {

void RunReplay(benchmark::State& state, const EvaluationSource& source,
               int64_t think_every) {
  EvaluationOptions options;
  options.think_every = think_every;
  int64_t hits = 0;
  try {
    for (auto _ : state) {
      const std::optional<EvaluationReport> report = Replay(source, options);
      benchmark::DoNotOptimize(report);
      hits = report ? report->hits : 0;
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(source.records.size()));
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_ReplayStarterLessons(benchmark::State& state) {
  const auto none = std::make_unique<DictionaryImage>();
  FileSource file;
  try {
    file =
        SourceFromFile(ORVANEL_STARTER_LESSONS, "starter-lessons.tsv", *none);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (!file.errors.empty() || file.source.records.empty()) {
    state.SkipWithError("the starter lessons do not read");
    return;
  }
  RunReplay(state, file.source, 25);
}
BENCHMARK(BM_ReplayStarterLessons)
    ->Name("Replay/StarterLessons")
    ->Unit(benchmark::kMillisecond);

class ReplayHistory : public BenchDataFixture</*kScratch=*/false> {};

BENCHMARK_DEFINE_F(ReplayHistory, ThinkEvery500)(benchmark::State& state) {
  const auto source =
      std::make_unique<EvaluationSource>(SourceFromBrain(data_->brain()));
  RunReplay(state, *source, 500);
}
BENCHMARK_REGISTER_F(ReplayHistory, ThinkEvery500)
    ->Name("Replay/History")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace orvanel::bench
