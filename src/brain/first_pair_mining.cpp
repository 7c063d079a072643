#include "first_pair_mining.h"

#include <algorithm>
#include <array>
#include <span>

#include "arules_theory.h"
#include "candidate_word_index.h"
#include "flat_key_table.h"
#include "mining_candidates.h"
#include "pattern_index.h"
#include "think_progress.h"

namespace orvanel {

namespace {

// A later record whose alternate repeats more distinct input words than
// this has too many possible patterns (2^n - 1) to look each one up; it is
// paired with every earlier member of its group instead.
constexpr int kMaxSubsetWords = 6;

// Steps of work between two looks at the stop flag.
constexpr uint32_t kStopCheckEvery = 1024;

// The first pair found so far for a pattern: positions in candidates().
struct FirstPair {
  uint32_t earlier;
  uint32_t later;
};

bool Holds(std::span<const int16_t> words, int16_t w) {
  for (const int16_t x : words) {
    if (x == w) return true;
  }
  return false;
}

class Miner {
 public:
  Miner(const MiningCandidates& candidates, const CandidateWordIndex& index,
        const PatternIndex& stored, const std::atomic<bool>& stop)
      : candidates_(candidates),
        all_(candidates.candidates()),
        index_(index),
        stored_(stored),
        stop_(stop) {}

  // Finds the patterns of every pair whose later record is at position
  // `later`, keeping each pattern's first pair. Returns false on a stop.
  bool VisitLater(uint32_t later);

  const std::vector<FirstPair>& Firsts() const { return firsts_; }

 private:
  // Counts one step of work; true when a stop was asked for.
  bool Stopping() {
    if (++steps_ % kStopCheckEvery == 0 &&
        stop_.load(std::memory_order_relaxed)) {
      stopped_ = true;
    }
    return stopped_;
  }

  // One look-up per possible pattern of L (one per non-empty subset of
  // `repeated`, the distinct input words L's alternate repeats).
  // Where the search for the earlier records E that make L's differing
  // words exactly `differing` may start: the position of the last earlier
  // candidate T of L's group with L's input whose alternate also repeats
  // every word of `differing` (0 when there is none). A pair (E, L) with E
  // before T can never be a first pair: (E, T) passes alike, yields the
  // same pattern and comes first. Records T as the last such for L.
  uint32_t SearchStart(uint32_t later, const TSentence& input,
                       std::span<const int16_t> differing);

  bool TryEachPattern(uint32_t later, const TSentence& input,
                      const TSentence& alternate,
                      std::span<const CandidateWordIndex::HeldWord> distinct,
                      std::span<const int16_t> repeated);

  // The pair-by-pair test of L against each earlier member of its group.
  bool TryEachEarlier(uint32_t later, const TSentence& input,
                      const TSentence& alternate,
                      std::span<const int16_t> repeated);

  const MiningCandidates& candidates_;
  const std::vector<MiningCandidates::Candidate>& all_;
  const CandidateWordIndex& index_;
  const PatternIndex& stored_;
  const std::atomic<bool>& stop_;
  FlatKeyTable last_of_hash_;      // SearchStart's records, by hash
  PatternIndex found_;             // the new patterns found so far
  std::vector<FirstPair> firsts_;  // the first pair of each, by number
  uint32_t steps_ = 0;
  bool stopped_ = false;
};

bool Miner::VisitLater(uint32_t later) {
  const MiningCandidates::Candidate& l = all_[later];
  if (l.group_position == 0) return !Stopping();  // no earlier partner
  const TSentence input = candidates_.Input(l);
  const TSentence alternate = candidates_.Alternate(l);

  std::array<CandidateWordIndex::HeldWord, kMaxWords> distinct;
  const size_t distinct_count = index_.WordsOf(later, distinct.data());
  std::array<int16_t, kMaxWords> repeated;
  size_t repeated_count = 0;
  for (size_t n = 0; n < distinct_count; ++n) {
    if (HasWord(distinct[n].word, alternate)) {
      repeated[repeated_count++] = distinct[n].word;
    }
  }
  if (repeated_count == 0) return !Stopping();
  if (repeated_count > static_cast<size_t>(kMaxSubsetWords)) {
    return TryEachEarlier(
        later, input, alternate,
        std::span<const int16_t>(repeated.data(), repeated_count));
  }
  return TryEachPattern(
      later, input, alternate,
      std::span<const CandidateWordIndex::HeldWord>(distinct.data(),
                                                    distinct_count),
      std::span<const int16_t>(repeated.data(), repeated_count));
}

uint32_t Miner::SearchStart(uint32_t later, const TSentence& input,
                            std::span<const int16_t> differing) {
  const MiningCandidates::Candidate& l = all_[later];
  uint64_t hash = (l.group + 1) * 0x9E3779B97F4A7C15ull;
  auto mix = [&hash](int16_t w) {
    hash = (hash ^ static_cast<uint16_t>(w)) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 29;
  };
  for (int p = 0; p < input.Count; ++p) {
    mix(input.Words[static_cast<size_t>(p)]);
  }
  hash ^= 0xD1B54A32D192ED03ull;
  for (const int16_t w : differing) mix(w);

  uint32_t start = 0;
  if (const uint32_t* last = last_of_hash_.Find(hash); last != nullptr) {
    // Equal hashes of other inputs or words only lose the shortcut.
    const MiningCandidates::Candidate& twin = all_[*last];
    if (twin.group == l.group && SameSentence(candidates_.Input(twin), input)) {
      const TSentence twin_alternate = candidates_.Alternate(twin);
      bool repeats_all = true;
      for (const int16_t w : differing) {
        repeats_all = repeats_all && HasWord(w, twin_alternate);
      }
      if (repeats_all) start = *last;
    }
  }
  last_of_hash_.Assign(hash, later);
  return start;
}

bool Miner::TryEachPattern(
    uint32_t later, const TSentence& input, const TSentence& alternate,
    std::span<const CandidateWordIndex::HeldWord> distinct,
    std::span<const int16_t> repeated) {
  const uint32_t group = all_[later].group;
  const uint32_t subsets = (1u << repeated.size()) - 1;
  for (uint32_t mask = 1; mask <= subsets; ++mask) {
    if (Stopping()) return false;
    auto differs = [&](int16_t w) {
      for (size_t b = 0; b < repeated.size(); ++b) {
        if ((mask >> b & 1) != 0 && repeated[b] == w) return true;
      }
      return false;
    };
    TSentence pattern;
    pattern.Count = input.Count;
    for (int p = 1; p <= input.Count; ++p) {
      const int16_t w = input.Words[static_cast<size_t>(p - 1)];
      pattern.Words[static_cast<size_t>(p - 1)] =
          differs(w) ? static_cast<int16_t>(-p) : w;
    }
    std::array<int16_t, kMaxWords> differing;
    size_t differing_count = 0;
    for (size_t b = 0; b < repeated.size(); ++b) {
      if ((mask >> b & 1) != 0) differing[differing_count++] = repeated[b];
    }
    const uint32_t start = SearchStart(
        later, input,
        std::span<const int16_t>(differing.data(), differing_count));
    if (stored_.Contains(pattern)) continue;
    const uint32_t number = found_.Find(pattern);
    FirstPair* known =
        number == PatternIndex::kAbsent ? nullptr : &firsts_[number];
    // E must come before L, and before the first pair known for the
    // pattern: every known pair has an earlier later record, so a pair
    // with L comes first exactly when its earlier record does.
    const uint32_t bound = known ? known->earlier : later;
    if (bound == 0) continue;

    // E holds every word of L that does not differ: walk the holders of
    // the rarest one. When every word differs, E shares no word with L,
    // so all of E's words differ and its alternate must repeat them all.
    // E's words that differ from L's must be repeated by E's alternate,
    // so the words E's alternate does not repeat are all kept words; and E
    // holds every kept word. Both are first tested on the bits stored
    // beside each holder, without reading E.
    std::array<int16_t, kMaxWords> kept;
    size_t kept_count = 0;
    uint32_t kept_bits = 0;
    const CandidateWordIndex::HeldWord* rarest = nullptr;
    for (const CandidateWordIndex::HeldWord& held : distinct) {
      if (differs(held.word)) continue;
      kept[kept_count++] = held.word;
      kept_bits |= CandidateWordIndex::WordBit(held.word);
      if (!rarest || held.holders.size() < rarest->holders.size()) {
        rarest = &held;
      }
    }
    const std::span<const uint32_t> walk =
        rarest ? rarest->holders : index_.SelfCovered(group);

    for (size_t n = static_cast<size_t>(
             std::lower_bound(walk.begin(), walk.end(), start) - walk.begin());
         n < walk.size(); ++n) {
      const uint32_t earlier = walk[n];
      if (earlier >= bound) break;
      if (Stopping()) return false;
      std::span<const int16_t> e_words;
      if (rarest) {
        const CandidateWordIndex::WordBits& bits = rarest->bits[n];
        if ((bits.unrepeated & ~kept_bits) != 0) continue;
        if ((kept_bits & ~bits.input) != 0) continue;  // lacks a kept word
        e_words = candidates_.InputWordsAt(bits.words, bits.input_count);
      } else {
        e_words = candidates_.InputWords(all_[earlier]);
      }
      // A quick look first: E must hold every kept word and no differing
      // one. Only then the pair test itself decides.
      bool may_pass = true;
      for (size_t k = 0; k < kept_count && may_pass; ++k) {
        may_pass = Holds(e_words, kept[k]);
      }
      for (size_t b = 0; b < repeated.size() && may_pass; ++b) {
        if ((mask >> b & 1) != 0) may_pass = !Holds(e_words, repeated[b]);
      }
      if (!may_pass) continue;
      const MiningCandidates::Candidate& e = all_[earlier];
      const TSentence e_input = candidates_.Input(e);
      if (TARulesTheory::CanGeneralise(input, e_input, alternate,
                                       candidates_.Alternate(e)) &&
          SameSentence(TARulesTheory::GeneralisePattern(input, e_input),
                       pattern)) {
        if (known) {
          *known = FirstPair{earlier, later};
        } else {
          found_.Add(pattern);
          firsts_.push_back(FirstPair{earlier, later});
        }
        break;
      }
    }
  }
  return true;
}

bool Miner::TryEachEarlier(uint32_t later, const TSentence& input,
                           const TSentence& alternate,
                           std::span<const int16_t> repeated) {
  // Every E's differing words lie within `repeated`.
  const uint32_t start = SearchStart(later, input, repeated);
  const MiningCandidates::Candidate& l = all_[later];
  const std::vector<uint32_t>& group = candidates_.Group(l.group);
  const uint32_t first = start == 0 ? 0 : all_[start].group_position;
  for (uint32_t g = first; g < l.group_position; ++g) {
    if (Stopping()) return false;
    const uint32_t earlier = group[g];
    const MiningCandidates::Candidate& e = all_[earlier];
    const TSentence e_input = candidates_.Input(e);
    if (!TARulesTheory::CanGeneralise(input, e_input, alternate,
                                      candidates_.Alternate(e))) {
      continue;
    }
    const TSentence pattern = TARulesTheory::GeneralisePattern(input, e_input);
    if (stored_.Contains(pattern)) continue;
    // Every pair known so far has an earlier later record, so this pair
    // comes first exactly when its earlier record does.
    const uint32_t number = found_.Add(pattern);
    if (number == firsts_.size()) {
      firsts_.push_back(FirstPair{earlier, later});
    } else if (earlier < firsts_[number].earlier) {
      firsts_[number] = FirstPair{earlier, later};
    }
  }
  return true;
}

}  // namespace

bool FindFirstPairRules(const MiningCandidates& candidates,
                        const PatternIndex& stored,
                        const std::atomic<bool>& stop, ThinkProgress& progress,
                        std::vector<FirstPairRule>& rules) {
  rules.clear();
  const CandidateWordIndex index(candidates, stop);
  if (index.stopped()) return false;
  Miner miner(candidates, index, stored, stop);
  const std::vector<MiningCandidates::Candidate>& all = candidates.candidates();
  int64_t pairs_covered = 0;
  for (uint32_t later = 0; later < all.size(); ++later) {
    if (!miner.VisitLater(later)) return false;
    pairs_covered += all[later].group_position;
    progress.SetDone(pairs_covered);
  }

  std::vector<FirstPair> firsts = miner.Firsts();  // a copy to sort
  std::sort(firsts.begin(), firsts.end(),
            [](const FirstPair& a, const FirstPair& b) {
              return a.earlier != b.earlier ? a.earlier < b.earlier
                                            : a.later < b.later;
            });
  rules.reserve(firsts.size());
  for (const FirstPair& first : firsts) {
    const MiningCandidates::Candidate& e = all[first.earlier];
    const MiningCandidates::Candidate& l = all[first.later];
    const TSentence e_input = candidates.Input(e);
    const TSentence l_input = candidates.Input(l);
    FirstPairRule& mined = rules.emplace_back();
    mined.earlier = e.index;
    mined.later = l.index;
    mined.rule.Pattern = TARulesTheory::GeneralisePattern(l_input, e_input);
    mined.rule.Template =
        TARulesTheory::BuildTemplate(l_input, e_input, candidates.Alternate(l));
    mined.rule.Strength = 1;
  }
  return true;
}

}  // namespace orvanel
