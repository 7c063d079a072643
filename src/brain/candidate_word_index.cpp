#include "candidate_word_index.h"

#include <memory>

#include "flat_key_table.h"
#include "mining_candidates.h"

namespace orvanel {

namespace {

// Candidates read between two looks at the stop flag.
constexpr size_t kStopCheckEvery = 4096;

bool Holds(std::span<const int16_t> words, int16_t w) {
  for (const int16_t x : words) {
    if (x == w) return true;
  }
  return false;
}

}  // namespace

CandidateWordIndex::CandidateWordIndex(const MiningCandidates& candidates,
                                       const std::atomic<bool>& stop) {
  const std::vector<MiningCandidates::Candidate>& all = candidates.candidates();
  const size_t group_count = candidates.GroupCount();
  // First pass: number each (group, word) list, count its members and
  // note each candidate's lists; the second pass places the positions.
  // The key table lives only for the first pass, so it is gone before the
  // lists are allocated.
  auto list_of_key = std::make_unique<FlatKeyTable>();
  std::vector<uint32_t> counts;
  std::vector<uint32_t> covered_counts(group_count, 0);
  std::vector<uint32_t> covered;
  std::vector<WordBits> bits_of;  // by position
  word_starts_.reserve(all.size() + 1);
  word_starts_.push_back(0);
  for (size_t pos = 0; pos < all.size(); ++pos) {
    if (pos % kStopCheckEvery == 0 && stop.load(std::memory_order_relaxed)) {
      stopped_ = true;
      return;
    }
    const MiningCandidates::Candidate& c = all[pos];
    const std::span<const int16_t> input = candidates.InputWords(c);
    for (size_t p = 0; p < input.size(); ++p) {
      const int16_t w = input[p];
      if (Holds(input.subspan(p + 1), w)) continue;  // listed at its last
      const uint64_t key =
          static_cast<uint64_t>(c.group) << 16 | static_cast<uint16_t>(w);
      const auto [list, added] =
          list_of_key->Insert(key, static_cast<uint32_t>(counts.size()));
      if (added) counts.push_back(0);
      ++counts[list];
      words_.push_back({w, list});
    }
    word_starts_.push_back(static_cast<uint32_t>(words_.size()));
    WordBits bits{0, 0, c.words, c.input_count};
    const TSentence alternate = candidates.Alternate(c);
    for (const int16_t w : input) {
      bits.input |= WordBit(w);
      if (!HasWord(w, alternate)) bits.unrepeated |= WordBit(w);
    }
    bits_of.push_back(bits);
    if (bits.unrepeated == 0) {
      ++covered_counts[c.group];
      covered.push_back(static_cast<uint32_t>(pos));
    }
  }

  list_of_key.reset();
  starts_.assign(counts.size() + 1, 0);
  for (size_t n = 0; n < counts.size(); ++n) {
    starts_[n + 1] = starts_[n] + counts[n];
  }
  std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
  positions_.resize(words_.size());
  bits_.resize(words_.size());
  for (uint32_t pos = 0; pos < all.size(); ++pos) {
    for (uint32_t n = word_starts_[pos]; n < word_starts_[pos + 1]; ++n) {
      const uint32_t at = next[words_[n].list]++;
      positions_[at] = pos;
      bits_[at] = bits_of[pos];
    }
  }

  covered_starts_.assign(group_count + 1, 0);
  for (size_t g = 0; g < group_count; ++g) {
    covered_starts_[g + 1] = covered_starts_[g] + covered_counts[g];
  }
  std::vector<uint32_t> covered_next(covered_starts_.begin(),
                                     covered_starts_.end() - 1);
  self_covered_.resize(covered.size());
  for (const uint32_t pos : covered) {
    self_covered_[covered_next[all[pos].group]++] = pos;
  }
}

size_t CandidateWordIndex::WordsOf(uint32_t position, HeldWord* out) const {
  size_t n = 0;
  for (uint32_t e = word_starts_[position]; e < word_starts_[position + 1];
       ++e) {
    out[n++] = Held(words_[e]);
  }
  return n;
}

std::span<const uint32_t> CandidateWordIndex::SelfCovered(
    uint32_t group) const {
  if (group + 1 >= covered_starts_.size()) return {};
  return std::span<const uint32_t>(self_covered_)
      .subspan(covered_starts_[group],
               covered_starts_[group + 1] - covered_starts_[group]);
}

}  // namespace orvanel
