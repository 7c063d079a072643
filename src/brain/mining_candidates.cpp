/*
 * Collects the history records that have an alternate, in one pass from first to last, and groups
 * them by input and alternate length. The words lie end to end in words_, each candidate holding
 * only an offset and its counts, from which Input and Alternate rebuild sentences.
 */
#include "mining_candidates.h"

#include <algorithm>

#include "brain.h"
#include "coding.h"
#include "history_scan.h"
#include "records.h"

namespace orvanel {

namespace {

// A stored count byte can be as high as 255. Filling and reading words_ both go through this
// limit, so their offsets agree.
int StoredWords(uint8_t count) { return std::min<int>(count, kMaxWords); }

}  // namespace

MiningCandidates::MiningCandidates(TOrvanelBrain& brain, int32_t count,
                                   const std::atomic<bool>* stop) {
  // Group number for each (input length, alternate length), made on demand.
  std::vector<int32_t> group_of(256 * 256, -1);
  ScanHistory(brain, count, ScanOrder::kFirstToLast,
              [&](int32_t i, const uint8_t* rec) {
    // Checks the flag at records 0, 4096, 8192 and so on; a stop keeps the candidates found so
    // far.
    if (stop != nullptr && (i & 4095) == 0 &&
        stop->load(std::memory_order_relaxed)) {
      stopped_ = true;
      return false;
    }
    const uint8_t alternate_count = rec[history_layout::kAlternate];
    if (alternate_count == 0) return true;
    const uint8_t input_count = rec[history_layout::kInput];

    Candidate c;
    c.index = i;
    c.words = static_cast<uint32_t>(words_.size());
    c.input_count = input_count;
    c.alternate_count = alternate_count;
    for (int p = 0; p < StoredWords(input_count); ++p) {
      words_.push_back(DecodeInt16(rec + history_layout::kInput + 1 + 2 * p));
    }
    for (int p = 0; p < StoredWords(alternate_count); ++p) {
      words_.push_back(
          DecodeInt16(rec + history_layout::kAlternate + 1 + 2 * p));
    }
    // Lengths 3 and 5 share slot 3 * 256 + 5 = 773.
    int32_t& group = group_of[input_count * 256 + alternate_count];
    if (group < 0) {
      group = static_cast<int32_t>(groups_.size());
      groups_.emplace_back();
    }
    c.group = static_cast<uint32_t>(group);
    c.group_position = static_cast<uint32_t>(groups_[c.group].size());
    // Adding the size before insertion counts unordered pairs within groups: four members give 0 +
    // 1 + 2 + 3 = 6.
    pair_count_ += static_cast<int64_t>(groups_[c.group].size());
    groups_[c.group].push_back(static_cast<uint32_t>(candidates_.size()));
    candidates_.push_back(c);
    return true;
  });
}

TSentence MiningCandidates::Sentence(uint32_t offset, uint8_t count) const {
  TSentence s;
  s.Count = count;
  std::copy_n(words_.begin() + offset, StoredWords(count), s.Words.begin());
  return s;
}

TSentence MiningCandidates::Input(const Candidate& c) const {
  return Sentence(c.words, c.input_count);
}

TSentence MiningCandidates::Alternate(const Candidate& c) const {
  return Sentence(c.words + static_cast<uint32_t>(StoredWords(c.input_count)),
                  c.alternate_count);
}

}  // namespace orvanel
