// What the benchmarks share: the cached data sets and a brain opened on one.
//
// Every benchmark that reads history or rules works on a generated data set
// of N history records and kBenchRules rules (bench/data_set.h). Data sets
// are kept between runs under the cache root, $ORVANEL_BENCH_DIR or else
// /tmp/orvanel-bench, and made on first use; $ORVANEL_BENCH_SEED picks
// another seed than 1. The benchmark script makes them up front with
// orvanel-generate, so a timed process never pays for generating.
//
// BenchBrain opens a Brain on a data set: dictionary loaded,
// history open. Benchmarks that change the rules file (Think) ask for a
// scratch copy instead: a private directory under <root>/work whose
// dictionary and history are hard links to the cached files (copies when
// linking fails) and whose rules file is a copy that RestoreRules() puts
// back. The scratch directory is removed with the BenchBrain.
//
// Use from one thread, apart from what Brain itself allows.
#ifndef ORVANEL_BENCH_BENCH_DATA_H_
#define ORVANEL_BENCH_BENCH_DATA_H_

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "brain.h"
#include "data_generator.h"

namespace orvanel::bench {

// The number of rules in every benchmark data set.
inline constexpr int32_t kBenchRules = 10000;

std::string CacheRoot();
uint64_t BenchSeed();

// The options of the benchmark data set with `history` records.
DataSetOptions BenchOptions(int64_t history);

class BenchBrain {
 public:
  BenchBrain() = default;
  ~BenchBrain();
  BenchBrain(const BenchBrain&) = delete;
  BenchBrain& operator=(const BenchBrain&) = delete;

  // Makes the data set of `history` records when missing and opens a brain
  // on it, or on a scratch copy of it. Returns false, with error() telling
  // why, when the data set cannot be made or the brain cannot load it.
  bool Open(int64_t history, bool scratch);

  Brain& brain() { return *brain_; }
  const DataSetOptions& options() const { return options_; }
  const std::string& error() const { return error_; }

  // The data set's own files, for reading them directly.
  std::string HistoryPath() const;
  std::string RulesPath() const;

  // Puts the data set's rules file back into the scratch copy.
  // REQUIRES: opened with `scratch`.
  void RestoreRules();

 private:
  DataSetOptions options_;
  std::string data_set_;
  std::string scratch_;
  std::unique_ptr<Brain> brain_;
  std::string error_;
};

// A fixture that opens the data set of state.range(0) history records
// before each benchmark, on a scratch copy when `kScratch` (the benchmark
// changes the files), and closes it afterwards. A data set that cannot be
// made or loaded skips the benchmark with the reason.
template <bool kScratch>
class BenchDataFixture : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State& state) override {
    data_ = std::make_unique<BenchBrain>();
    if (!data_->Open(state.range(0), kScratch)) {
      state.SkipWithError(data_->error().c_str());
    }
  }
  void TearDown(const benchmark::State&) override { data_.reset(); }

 protected:
  std::unique_ptr<BenchBrain> data_;
};

}  // namespace orvanel::bench

#endif  // ORVANEL_BENCH_BENCH_DATA_H_
