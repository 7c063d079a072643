// CandidateWordIndex: the mining candidates of each group, by input word.
//
// Mining looks for the earliest earlier record E that pairs with a later
// record L in a given way; E must lie in L's group (equal input and
// alternate lengths, MiningCandidates) and hold certain words of L's input.
// This index lists, for each group and each word, the candidates whose
// input holds that word, in index order, so that such a search reads only
// the records that hold one chosen word instead of the whole group. Each
// candidate's own distinct input words come with their lists, so a search
// starting from L needs no look-up. The index also lists, per group, the
// candidates whose alternate repeats every word of their input
// ("self-covered"): only they can pair with a record with which they share
// no input word.
//
// Positions are positions in MiningCandidates::candidates(), which is in
// history order, so an ascending list of positions is also in index order.
// Building reads each candidate's input once; it watches a stop flag and
// gives up early when it is set (stopped()). The index holds about 28
// bytes per distinct input word of each candidate. It is a plain value:
// use from one thread at a time.
#ifndef ORVANEL_BRAIN_CANDIDATE_WORD_INDEX_H_
#define ORVANEL_BRAIN_CANDIDATE_WORD_INDEX_H_

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace orvanel {

class MiningCandidates;

class CandidateWordIndex {
 public:
  // One distinct input word of a candidate and the candidates of its group
  // whose input holds it too (itself included), ascending. Beside each
  // holder, bits[n] holds the WordBit unions of the holder's input words
  // and of those its alternate does not repeat, and a copy of where its
  // input words are (Candidate::words and input_count), so a search reads
  // them without a detour through the candidate.
  struct WordBits {
    uint32_t input;
    uint32_t unrepeated;
    uint32_t words;
    uint8_t input_count;
  };
  struct HeldWord {
    int16_t word;
    std::span<const uint32_t> holders;
    const WordBits* bits;
  };

  // One of 32 bits for `word`; a union of them is a cheap superset test:
  // a set of words lies within another only if its bits do.
  static uint32_t WordBit(int16_t word) {
    const uint32_t mixed = static_cast<uint16_t>(word) * 0x9E3779B1u;
    return uint32_t{1} << (mixed >> 27);
  }

  // REQUIRES: every candidate's input and alternate hold at most 30 words
  // (!candidates.damaged()). The index keeps positions only, not
  // references into `candidates`.
  CandidateWordIndex(const MiningCandidates& candidates,
                     const std::atomic<bool>& stop);

  bool stopped() const { return stopped_; }

  // The distinct input words of the candidate at `position`, each once,
  // in the order of their last places in its input.
  size_t WordsOf(uint32_t position, HeldWord* out) const;

  // The positions of the self-covered candidates of `group`, ascending.
  std::span<const uint32_t> SelfCovered(uint32_t group) const;

 private:
  struct WordEntry {
    int16_t word;
    uint32_t list;
  };

  HeldWord Held(const WordEntry& entry) const {
    const uint32_t first = starts_[entry.list];
    return HeldWord{entry.word,
                    std::span<const uint32_t>(positions_)
                        .subspan(first, starts_[entry.list + 1] - first),
                    bits_.data() + first};
  }

  // Candidate c's words: words_[word_starts_[c], word_starts_[c + 1]).
  std::vector<uint32_t> word_starts_;
  std::vector<WordEntry> words_;
  // Lists stored one after the other; list n is
  // positions_[starts_[n], starts_[n + 1]).
  std::vector<uint32_t> starts_;
  std::vector<uint32_t> positions_;
  std::vector<WordBits> bits_;  // beside positions_
  // Per group: its self-covered positions, at
  // self_covered_[covered_starts_[g], covered_starts_[g + 1]).
  std::vector<uint32_t> covered_starts_;
  std::vector<uint32_t> self_covered_;
  bool stopped_ = false;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_CANDIDATE_WORD_INDEX_H_
