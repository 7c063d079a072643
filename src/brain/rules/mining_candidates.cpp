#include "rules/mining_candidates.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "history/history_scan.h"
#include "records/records.h"

namespace orvanel {

namespace {

int StoredWords(uint8_t count) { return std::min<int>(count, kMaxWords); }

// The group number of each (input length, alternate length), handed out in
// order of first appearance. Well-formed records have lengths of at most
// 30, which a small dense table covers; only the stored counts of damaged
// records (up to 255) go to a map. A dense table of every pair of counts
// would be 256 KiB, allocated and filled on every Think however small the
// history.
class GroupNumbers {
 public:
  GroupNumbers() { dense_.fill(-1); }

  // The number of the group for these lengths; lengths not seen before get
  // `next`.
  uint32_t Find(uint8_t input_count, uint8_t alternate_count, uint32_t next) {
    int32_t* slot;
    if (input_count < kDenseSide && alternate_count < kDenseSide) {
      slot = &dense_[input_count * kDenseSide + alternate_count];
    } else {
      slot = &sparse_.try_emplace(input_count * 256 + alternate_count, -1)
                  .first->second;
    }
    if (*slot < 0) *slot = static_cast<int32_t>(next);
    return static_cast<uint32_t>(*slot);
  }

 private:
  static constexpr int kDenseSide = kMaxWords + 2;  // lengths 0..31

  std::array<int32_t, kDenseSide * kDenseSide> dense_;
  std::unordered_map<int, int32_t> sparse_;
};

}  // namespace

MiningCandidates::MiningCandidates(HistorySource& history, int32_t count,
                                   const std::atomic<bool>* stop) {
  // Room for every record: pages the candidates never reach are never
  // touched, and the vector is never copied to grow.
  candidates_.reserve(static_cast<size_t>(std::max(count, 0)));
  GroupNumbers group_of;
  std::vector<uint32_t> group_sizes;
  ScanHistory(
      history, count, ScanOrder::kFirstToLast,
      [&](int32_t i, const uint8_t* rec) {
        if (stop != nullptr && (i & 4095) == 0 &&
            stop->load(std::memory_order_relaxed)) {
          stopped_ = true;
          return false;
        }
        const uint8_t alternate_count = rec[history_layout::kAlternate];
        if (alternate_count == 0) return true;
        const uint8_t input_count = rec[history_layout::kInput];
        if (input_count > kMaxWords || alternate_count > kMaxWords) {
          damaged_ = true;
        }

        Candidate c;
        c.index = i;
        c.input_count = input_count;
        c.alternate_count = alternate_count;
        const Sentence input = DecodeSentence(rec + history_layout::kInput);
        const Sentence alternate =
            DecodeSentence(rec + history_layout::kAlternate);
        const auto next_group = static_cast<uint32_t>(group_sizes.size());
        c.group = static_cast<uint16_t>(
            group_of.Find(input_count, alternate_count, next_group));
        if (c.group == next_group) {
          group_sizes.push_back(0);
          group_lengths_.push_back({input_count, alternate_count});
          group_block_.push_back(kNoBlock);
          group_block_used_.push_back(0);
        }
        c.words =
            StoreWords(c.group,
                       std::span<const int16_t>(
                           input.words.data(),
                           static_cast<size_t>(StoredWords(input_count))),
                       std::span<const int16_t>(
                           alternate.words.data(),
                           static_cast<size_t>(StoredWords(alternate_count))));
        pair_count_ += group_sizes[c.group]++;
        candidates_.push_back(c);
        return true;
      });
  if (stopped_) return;

  // The group lists, each allocated once at its final size.
  groups_.resize(group_sizes.size());
  group_words_.resize(group_sizes.size());
  for (size_t g = 0; g < group_sizes.size(); ++g) {
    groups_[g].reserve(group_sizes[g]);
    group_words_[g].reserve(group_sizes[g]);
  }
  for (size_t pos = 0; pos < candidates_.size(); ++pos) {
    if (stop != nullptr && (pos & 65535) == 0 &&
        stop->load(std::memory_order_relaxed)) {
      stopped_ = true;
      return;
    }
    const Candidate& c = candidates_[pos];
    groups_[c.group].push_back(static_cast<uint32_t>(pos));
    group_words_[c.group].push_back(c.words);
  }
}

uint32_t MiningCandidates::StoreWords(uint32_t group,
                                      std::span<const int16_t> input,
                                      std::span<const int16_t> alternate) {
  const uint32_t needed =
      static_cast<uint32_t>(input.size() + alternate.size());
  uint32_t& block = group_block_[group];
  uint32_t& used = group_block_used_[group];
  if (block == kNoBlock || used + needed > kBlockWords) {
    // Filled as it is used: pages past the last candidate stay untouched.
    blocks_.push_back(std::make_unique_for_overwrite<int16_t[]>(kBlockWords));
    block = static_cast<uint32_t>(blocks_.size() - 1);
    used = 0;
  }
  int16_t* at = blocks_[block].get() + used;
  std::copy(input.begin(), input.end(), at);
  std::copy(alternate.begin(), alternate.end(), at + input.size());
  const uint32_t offset = block << kBlockShift | used;
  used += needed;
  return offset;
}

uint32_t MiningCandidates::GroupPosition(uint32_t position) const {
  const std::vector<uint32_t>& group = groups_[candidates_[position].group];
  return static_cast<uint32_t>(
      std::lower_bound(group.begin(), group.end(), position) - group.begin());
}

Sentence MiningCandidates::SentenceAt(uint32_t offset, uint8_t count) const {
  Sentence s;
  s.count = count;
  const std::span<const int16_t> words = WordsAt(offset, count);
  std::copy(words.begin(), words.end(), s.words.begin());
  return s;
}

Sentence MiningCandidates::Input(const Candidate& c) const {
  return SentenceAt(c.words, c.input_count);
}

Sentence MiningCandidates::Alternate(const Candidate& c) const {
  return SentenceAt(c.words + static_cast<uint32_t>(StoredWords(c.input_count)),
                    c.alternate_count);
}

}  // namespace orvanel
