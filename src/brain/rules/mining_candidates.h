// MiningCandidates: the history records that can start or finish a rule.
//
// Mining pairs an earlier record E with a later record L only when E has an
// alternate, L's alternate has the same length, and the two inputs have the
// same length. So only records with an alternate take part, and only pairs
// inside one group of equal (input length, alternate length) need testing.
// This class reads the history once, in blocks, and keeps for each such
// record its index and a compact copy of its input and alternate words
// (about 50 bytes for a typical record, nothing for the others), grouped by
// those two lengths. The words are kept in blocks that are filled and never
// moved, so gathering them copies nothing twice and touches no more fresh
// memory than they take; each block holds the words of one group, so a
// pass over a group's members reads its words in order. Visiting every record
// in index order and, for each, the later members of its group gives exactly
// the pairs the full pair loop would test, in the same order.
//
// A stored count above 30 (damaged file) is kept as it is; Sentence()
// rebuilds such a sentence with its first 30 words, so the usual position
// checks raise RangeError exactly where they would on the full record.
#ifndef ORVANEL_BRAIN_RULES_MINING_CANDIDATES_H_
#define ORVANEL_BRAIN_RULES_MINING_CANDIDATES_H_

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "records/sentence.h"

namespace orvanel {

class HistorySource;

class MiningCandidates {
 public:
  struct Candidate {
    int32_t index;   // the record's index in the history
    uint32_t words;  // offset of its input words, then alternate words
    uint16_t group;  // which group it belongs to (at most 256 * 255)
    uint8_t input_count;
    uint8_t alternate_count;
  };

  // Reads records 0..count-1 of `history`. When `stop` becomes
  // true meanwhile, gives up early and reports stopped().
  MiningCandidates(HistorySource& history, int32_t count,
                   const std::atomic<bool>* stop = nullptr);

  bool stopped() const { return stopped_; }

  // True when some candidate's input or alternate claims more than 30
  // words (a damaged history); the word index cannot take those.
  bool damaged() const { return damaged_; }

  const std::vector<Candidate>& candidates() const { return candidates_; }

  // The members of `group`, as positions into candidates(), in index order.
  const std::vector<uint32_t>& Group(uint32_t group) const {
    return groups_[group];
  }

  // The place of the candidate at `position` in its group's list.
  uint32_t GroupPosition(uint32_t position) const;

  // The input and alternate lengths that every member of a group has.
  struct Lengths {
    uint8_t input;
    uint8_t alternate;
  };
  Lengths GroupLengths(uint32_t group) const { return group_lengths_[group]; }

  // Where the words of each member of `group` are, in the order of
  // Group(group): a pass over a group need not visit the candidates, which
  // lie far apart.
  const std::vector<uint32_t>& GroupWords(uint32_t group) const {
    return group_words_[group];
  }

  size_t GroupCount() const { return groups_.size(); }

  // The number of pairs the mining pass will test.
  int64_t pair_count() const { return pair_count_; }

  Sentence Input(const Candidate& c) const;
  Sentence Alternate(const Candidate& c) const;

  // The stored input words of `c` (at most 30), without making a sentence.
  std::span<const int16_t> InputWords(const Candidate& c) const {
    return InputWordsAt(c.words, {c.input_count, c.alternate_count});
  }
  // The stored alternate words of `c` (at most 30).
  std::span<const int16_t> AlternateWords(const Candidate& c) const {
    return AlternateWordsAt(c.words, {c.input_count, c.alternate_count});
  }
  // The same for the candidate whose words are at `words` (GroupWords).
  std::span<const int16_t> InputWordsAt(uint32_t words, Lengths lengths) const {
    return WordsAt(words, lengths.input);
  }
  std::span<const int16_t> AlternateWordsAt(uint32_t words,
                                            Lengths lengths) const {
    return WordsAt(
        words + static_cast<uint32_t>(std::min<int>(lengths.input, kMaxWords)),
        lengths.alternate);
  }

 private:
  // Words are stored in blocks of kBlockWords, each filled by one group;
  // one candidate's words never straddle two blocks, so `words` offsets
  // name a block and a place in it.
  static constexpr int kBlockShift = 15;
  static constexpr uint32_t kBlockWords = uint32_t{1} << kBlockShift;
  static constexpr uint32_t kNoBlock = UINT32_MAX;

  std::span<const int16_t> WordsAt(uint32_t offset, uint8_t count) const {
    return std::span<const int16_t>(
        blocks_[offset >> kBlockShift].get() + (offset & (kBlockWords - 1)),
        std::min<size_t>(count, kMaxWords));
  }

  // Stores `input` and then `alternate` in the block of `group`; returns
  // the offset of the first.
  uint32_t StoreWords(uint32_t group, std::span<const int16_t> input,
                      std::span<const int16_t> alternate);

  Sentence SentenceAt(uint32_t offset, uint8_t count) const;

  std::vector<Candidate> candidates_;
  std::vector<std::unique_ptr<int16_t[]>> blocks_;
  // Per group: the block it fills (kNoBlock before its first candidate)
  // and the words used there.
  std::vector<uint32_t> group_block_;
  std::vector<uint32_t> group_block_used_;
  std::vector<std::vector<uint32_t>> groups_;
  std::vector<std::vector<uint32_t>> group_words_;
  std::vector<Lengths> group_lengths_;
  int64_t pair_count_ = 0;
  bool stopped_ = false;
  bool damaged_ = false;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RULES_MINING_CANDIDATES_H_
