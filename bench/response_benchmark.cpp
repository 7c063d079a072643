// Answering an input: BestResponse, and each theory's Consider on its own.
//
// The range is N, the number of history records of the data set; every
// data set holds kBenchRules rules. The inputs come from the generator's
// sample stream, drawn like the history's own inputs, so some of them meet
// rules and well-matching records. Bytes processed are the history and
// rules files once per call: compare them with Floor/SequentialRead of the
// same N, which reads exactly those bytes.
#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "bench_data.h"
#include "rules/rules_theory.h"
#include "theories/theorizer.h"
#include "util/random.h"

namespace orvanel::bench {
namespace {

constexpr int kInputs = 64;

class Answering : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State& state) override {
    data_ = std::make_unique<BenchBrain>();
    if (!data_->Open(state.range(0), /*scratch=*/false)) {
      state.SkipWithError(data_->error().c_str());
      return;
    }
    SeedRandom(data_->options().seed);
    DataGenerator generator(data_->options());
    inputs_.clear();
    for (int i = 0; i < kInputs; ++i) {
      inputs_.push_back(generator.SampleInput());
    }
    scanned_bytes_ = int64_t{data_->options().history_records} *
                         int64_t{kHistoryRecordSize} +
                     int64_t{data_->options().rules} * int64_t{kRuleRecordSize};
  }

  void TearDown(const benchmark::State&) override { data_.reset(); }

 protected:
  // Records how much one call reads, and the share of calls that answered
  // (a non-zero surety for Consider, a rule's answer for BestResponse).
  void Report(benchmark::State& state, int64_t answered) {
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * scanned_bytes_);
    if (state.iterations() > 0) {
      state.counters["answered"] = static_cast<double>(answered) /
                                   static_cast<double>(state.iterations());
    }
  }

  void RunConsider(benchmark::State& state, std::string_view short_name) {
    Theorizer* theory = nullptr;
    for (const auto& t : data_->brain().theorizers()) {
      if (t->ShortName() == short_name) theory = t.get();
    }
    if (theory == nullptr) {
      state.SkipWithError("the brain has no such theory");
      return;
    }
    int64_t answered = 0;
    size_t next = 0;
    try {
      for (auto _ : state) {
        theory->Consider(inputs_[next]);
        answered += theory->surety() != 0;
        next = (next + 1) % inputs_.size();
      }
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    Report(state, answered);
  }

  std::unique_ptr<BenchBrain> data_;
  std::vector<Sentence> inputs_;
  int64_t scanned_bytes_ = 0;
};

class BestResponse : public Answering {};
class Consider : public Answering {};

BENCHMARK_DEFINE_F(BestResponse, Brain)(benchmark::State& state) {
  Brain& brain = data_->brain();
  int64_t by_rule = 0;
  size_t next = 0;
  try {
    for (auto _ : state) {
      brain.BestResponse(inputs_[next]);
      by_rule += brain.response_id() >= RulesTheory::kID;
      next = (next + 1) % inputs_.size();
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  Report(state, by_rule);
}

BENCHMARK_DEFINE_F(Consider, Random)(benchmark::State& state) {
  RunConsider(state, "random");
}
BENCHMARK_DEFINE_F(Consider, FuzzyMatcher)(benchmark::State& state) {
  RunConsider(state, "fuzzy matcher");
}
BENCHMARK_DEFINE_F(Consider, FuzzyMatcher2)(benchmark::State& state) {
  RunConsider(state, "fuzzy matcher 2");
}
BENCHMARK_DEFINE_F(Consider, ARules)(benchmark::State& state) {
  RunConsider(state, "rules");
}

// History records: a small history, a large one, and one well beyond what
// a user types in years.
void AnswerSizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_REGISTER_F(BestResponse, Brain)->Apply(AnswerSizes);
BENCHMARK_REGISTER_F(Consider, Random)->Apply(AnswerSizes);
BENCHMARK_REGISTER_F(Consider, FuzzyMatcher)->Apply(AnswerSizes);
BENCHMARK_REGISTER_F(Consider, FuzzyMatcher2)->Apply(AnswerSizes);
BENCHMARK_REGISTER_F(Consider, ARules)->Apply(AnswerSizes);

}  // namespace
}  // namespace orvanel::bench
