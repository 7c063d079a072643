// DataGenerator: realistic, repeatable contents for the three data files.
//
// From a seed the generator makes a dictionary of plausible lower-case words
// (common English words and the punctuation tokens first, then made-up
// pronounceable words), a stream of rated history records and a stream of
// association rules, shaped like what a user and the miner would leave:
//
//   - Sentences hold 2..14 words, drawn with a Zipf-like skew: the early
//     dictionary words are common, the late ones rare. Many end in ".", "?"
//     or "!", and some hold a comma.
//   - All five ratings occur. About 40 % of the records carry an alternate.
//   - Half of those come from "families": inputs that share a frame and
//     differ only in one or two slot words, with an alternate that repeats
//     the slot words ("my colour is red" / "i like red"). Pairs of family
//     records pass the miner's pair test, so thinking finds real rules.
//     Some family records have no alternate but a rated response in the
//     alternate's shape, which the rescoring pass counts.
//   - The other alternates repeat a few words of their input.
//   - Rules are what mining a family yields: the frame with a variable -k
//     at each slot position k, and the alternate with references -k where
//     it repeats a slot word. Patterns are distinct. The first families of
//     the history have rules, so Consider finds matches.
//
// Everything depends only on the options: the same options give the same
// bytes on every run and machine (the generator uses its own pseudo-random
// sequence and no floating-point library calls whose results may differ).
// Generating is cheap: about a microsecond per history record.
//
// A DataGenerator is used by one thread at a time. It holds the dictionary
// and the families it has made so far (a few hundred bytes each).
#ifndef ORVANEL_BENCH_DATA_GENERATOR_H_
#define ORVANEL_BENCH_DATA_GENERATOR_H_

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "records/dictionary.h"
#include "records/records.h"
#include "records/sentence.h"

namespace orvanel::bench {

struct DataSetOptions {
  uint64_t seed = 1;
  int32_t history_records = 1000;   // N
  int32_t rules = 0;                // R
  int words = kMaxDictionaryWords;  // W, punctuation tokens included

  static constexpr int kMinWords = 64;
};

// A small, fast pseudo-random sequence (SplitMix64) whose output is fixed by
// its seed on every platform, unlike the standard library's distributions.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t Next();
  // Uniform in 0..n-1. REQUIRES: n > 0.
  uint32_t Below(uint32_t n);
  // Uniform in low..high, both included. REQUIRES: low <= high.
  int Between(int low, int high);
  // True with probability `percent` / 100.
  bool Percent(uint32_t percent) { return Below(100) < percent; }
  // Uniform in [0, 1).
  double Unit();

 private:
  uint64_t state_;
};

// Draws ranks 0..n-1 with probability proportional to 1 / (rank + offset):
// Zipf's law with Mandelbrot's flattening of the top ranks, which fits word
// frequencies of real text. Division only, so the table is the same on
// every IEEE machine. REQUIRES: n > 0, offset > 0.
class ZipfSampler {
 public:
  ZipfSampler(int n, double offset);
  int Draw(Rng& rng) const;
  int size() const { return static_cast<int>(cumulative_.size()); }

 private:
  std::vector<double> cumulative_;
};

class DataGenerator {
 public:
  // REQUIRES: options.words in kMinWords..5000, history_records >= 0,
  // rules >= 0 (checked by the callers that take user input).
  explicit DataGenerator(const DataSetOptions& options);

  const DataSetOptions& options() const { return options_; }

  // The dictionary words in id order: words()[id - 1] is word `id`.
  const std::vector<std::string>& words() const { return words_; }
  // The dictionary file image of words().
  DictionaryImage Dictionary() const;

  // The next record of the history stream. Record i of a data set is the
  // i-th call on a fresh generator with the data set's options.
  HistoryRecord NextHistoryRecord();

  // The next rule of the rules stream; each has a pattern no earlier rule
  // of the stream has. Independent of the history stream.
  RuleRecord NextRule();

  // An input as a user would type it next: drawn like the history's inputs
  // (so fuzzy matches and rule matches occur), from a stream of its own.
  Sentence SampleInput();

  // A typed line of exactly `tokens` tokens, all of them dictionary words:
  // capitalised first word, punctuation attached to the word before it.
  // With `rare` the words come evenly from the last tenth of the dictionary
  // (the worst case for a lookup that scans), else with the usual skew.
  std::string SampleLine(int tokens, bool rare);

 private:
  // Inputs that share a frame and differ in their slot words.
  struct Family {
    std::vector<int16_t> frame;  // input ids; 0 at each slot position
    std::vector<int> slots;      // 1-based slot positions (1 or 2)
    std::vector<std::vector<int16_t>> fillers;  // per slot, its word choices
    std::vector<int16_t> alternate;  // answer ids; -k where slot k repeats
  };

  int16_t PunctuationId(char c) const;
  int16_t ZipfWord(Rng& rng) const;
  int SentenceLength(Rng& rng) const;
  Sentence FreeSentence(Rng& rng) const;
  Sentence EchoingAlternate(Rng& rng, const Sentence& input) const;
  const Family& FamilyAt(int index);
  Family MakeFamily(int index) const;
  // Fills `family`'s slots with words drawn for this member.
  void FillMember(Rng& rng, const Family& family, Sentence& input,
                  Sentence& alternate) const;
  HistoryRecord MakeRecord(Rng& rng, int family_count,
                           const ZipfSampler& family_sampler);

  DataSetOptions options_;
  std::vector<std::string> words_;
  std::vector<int16_t> content_ids_;  // ids of the non-punctuation words
  ZipfSampler word_sampler_;          // over content_ids_
  std::vector<Family> families_;      // families_[k] is family k
  int history_families_;
  ZipfSampler history_family_sampler_;
  Rng history_rng_;
  Rng rules_rng_;
  Rng sample_rng_;
  int next_rule_family_ = 0;
  std::unordered_set<std::string> rule_patterns_;  // encoded, for distinctness
};

}  // namespace orvanel::bench

#endif  // ORVANEL_BENCH_DATA_GENERATOR_H_
