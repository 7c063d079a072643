// FindFirstPairRules: the rules the mining pass appends, found without
// trying every pair.
//
// The pair-by-pair pass tries the pairs (i, j), i < j, of one group of
// candidates (MiningCandidates) in the order (0,1), (0,2), ..., (1,2), ...
// and appends a rule for a pair that passes CanGeneralise unless a rule
// with its pattern is stored. What it produces is therefore: each pattern
// not stored before the pass, once, with the template of the first pair
// that yields it, in the order of those first pairs. This computes that
// directly, with work in proportion to what it finds:
//
//   - For a later record L the pattern is L's input with the positions of
//     its differing words turned into variables, and every differing word
//     must be a word of L's alternate. So L has only a few possible
//     patterns: one per non-empty set D of the input words its alternate
//     repeats.
//   - For each such D, the earliest earlier record E that passes with
//     exactly D as L's differing words holds every other word of L and none
//     of D; it is found by walking the candidates that hold the rarest of
//     those other words (CandidateWordIndex), stopping at the first pair
//     that would come before the pattern's first pair found so far.
//   - A record whose alternate repeats more than a few distinct input words
//     (too many sets D) is paired instead with each earlier member of its
//     group in turn, as the pair-by-pair pass would.
//
// The template depends only on L and D (BuildTemplate), so the first pair
// decides it. The result is byte for byte what the pair-by-pair pass
// appends; a stop request leaves nothing found.
#ifndef ORVANEL_BRAIN_FIRST_PAIR_MINING_H_
#define ORVANEL_BRAIN_FIRST_PAIR_MINING_H_

#include <atomic>
#include <cstdint>
#include <vector>

#include "records.h"

namespace orvanel {

class MiningCandidates;
class PatternIndex;
class ThinkProgress;

struct FirstPairRule {
  int32_t earlier;  // history index of E
  int32_t later;    // history index of L
  TRuleRec rule;    // its pattern and template, strength 1
};

// Returns the rules the pair-by-pair pass over `candidates` would append to
// a rules file whose patterns are `stored`, in the order it would append
// them, in `rules`. Publishes progress in pairs covered (every pair whose
// later record has been dealt with) against candidates.PairCount(). Returns
// false, with `rules` empty, when `stop` became true.
// REQUIRES: !candidates.damaged().
bool FindFirstPairRules(const MiningCandidates& candidates,
                        const PatternIndex& stored,
                        const std::atomic<bool>& stop, ThinkProgress& progress,
                        std::vector<FirstPairRule>& rules);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_FIRST_PAIR_MINING_H_
