// TextToSentence of a typed line against a full 5,000-word dictionary.
//
// The range is the number of tokens in the line. Every token is already in
// the dictionary, so the dictionary does not change and each iteration does
// the same work. TypicalLine draws its words with the usual skew (mostly
// common, early words); RareWords takes them from the last tenth of the
// dictionary, the worst case for a lookup that scans the words in order.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_data.h"

namespace orvanel::bench {
namespace {

class TextToSentence : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State& state) override {
    data_ = std::make_unique<BenchBrain>();
    if (!data_->Open(/*history=*/1000, /*scratch=*/false)) {
      state.SkipWithError(data_->error().c_str());
      return;
    }
    if (data_->brain().word_count() != kMaxDictionaryWords) {
      state.SkipWithError("the data set's dictionary is not full");
    }
  }
  void TearDown(const benchmark::State&) override { data_.reset(); }

 protected:
  void Run(benchmark::State& state, bool rare) {
    DataGenerator generator(data_->options());
    const int tokens = static_cast<int>(state.range(0));
    const std::string line = generator.SampleLine(tokens, rare);
    Brain& brain = data_->brain();
    if (brain.TextToSentence(line).count != tokens) {
      state.SkipWithError("the line does not tokenise into its words");
      return;
    }
    for (auto _ : state) {
      benchmark::DoNotOptimize(brain.TextToSentence(line));
    }
    state.SetItemsProcessed(state.iterations() * tokens);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(line.size()));
  }

  std::unique_ptr<BenchBrain> data_;
};

BENCHMARK_DEFINE_F(TextToSentence, TypicalLine)(benchmark::State& state) {
  Run(state, /*rare=*/false);
}
BENCHMARK_DEFINE_F(TextToSentence, RareWords)(benchmark::State& state) {
  Run(state, /*rare=*/true);
}

// A line of 30 tokens, the most a sentence holds.
BENCHMARK_REGISTER_F(TextToSentence, TypicalLine)
    ->Arg(30)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(TextToSentence, RareWords)
    ->Arg(30)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvanel::bench
