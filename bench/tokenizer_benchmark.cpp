// TextToSentence of a typed line against a full 5,000-word dictionary.
//
// The range is the number of tokens in the line. Every token is already in
// the dictionary, so the dictionary does not change and each iteration does
// the same work. TypicalLine draws its words with the usual skew (mostly
// common, early words); RareWords takes them from the last tenth of the
// dictionary, the worst case for a lookup that scans the words in order.
// TypedAccents is the typical line as the command-line tool reads it when
// it was typed with accents: ReadTypedText folds the accented letters (one
// vowel of each word) back to the dictionary's words, then TextToSentence.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "bench_data.h"
#include "text/typed_text.h"

namespace orvanel::bench {
namespace {

// `line` with the first vowel of each word given a mark, in UTF-8: "hello
// world" becomes "héllo wörld". Folding it gives `line` back.
std::string WithAccents(std::string_view line) {
  static constexpr std::string_view kVowels = "aeiou";
  static constexpr const char* kMarked[] = {"\u00E0", "\u00E9", "\u00EF",
                                            "\u00F6", "\u00FC"};
  std::string typed;
  bool marked = false;
  for (const char c : line) {
    const size_t vowel = kVowels.find(c);
    if (c == ' ') marked = false;
    if (vowel != std::string_view::npos && !marked) {
      typed += kMarked[vowel];
      marked = true;
    } else {
      typed += c;
    }
  }
  return typed;
}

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
  void Run(benchmark::State& state, bool rare, bool typed = false) {
    DataGenerator generator(data_->options());
    const int tokens = static_cast<int>(state.range(0));
    const std::string plain = generator.SampleLine(tokens, rare);
    const std::string line = typed ? WithAccents(plain) : plain;
    Brain& brain = data_->brain();
    const Sentence sentence = brain.TextToSentence(plain);
    if (sentence.count != tokens) {
      state.SkipWithError("the line does not tokenise into its words");
      return;
    }
    if (typed) {
      if (line == plain ||
          !Brain::SameSentence(brain.TextToSentence(ReadTypedText(line).text),
                               sentence)) {
        state.SkipWithError("the accented line does not fold to its words");
        return;
      }
      for (auto _ : state) {
        benchmark::DoNotOptimize(
            brain.TextToSentence(ReadTypedText(line).text));
      }
    } else {
      for (auto _ : state) {
        benchmark::DoNotOptimize(brain.TextToSentence(line));
      }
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
BENCHMARK_DEFINE_F(TextToSentence, TypedAccents)(benchmark::State& state) {
  Run(state, /*rare=*/false, /*typed=*/true);
}

// A line of 30 tokens, the most a sentence holds.
BENCHMARK_REGISTER_F(TextToSentence, TypicalLine)
    ->Arg(30)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(TextToSentence, RareWords)
    ->Arg(30)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(TextToSentence, TypedAccents)
    ->Arg(30)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvanel::bench
