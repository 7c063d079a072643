// FindFirstPairRules: the rules the mining pass appends, found without
// trying every pair.
//
// The pair-by-pair pass tries the pairs (i, j), i < j, of one group of
// candidates (MiningCandidates) in the order (0,1), (0,2), ..., (1,2), ...
// and appends a rule for a pair that passes CanGeneralise unless a rule
// with its pattern is stored. What it produces is therefore: each pattern
// not stored before the pass, once, with the template of the first pair
// that yields it, in the order of those first pairs. This computes that
// directly, with work in proportion to the number of candidates:
//
//   - A pair passes exactly when two roles of its records meet
//     (PartnerKeyIndex): each record's role names the set U of its input
//     words that the other lacks (words its alternate repeats), and the two
//     roles agree on the words both hold (K) and on how many positions U
//     takes up, while their sets U are disjoint. The pattern is the later
//     input with the positions of its U made variables, so it depends only
//     on the later role.
//   - The index puts the roles of one group that agree on (K, v) side by
//     side in history order; groups are taken one at a time. Within such a run,
//     a later role's first partner is the first role whose U is disjoint from
//     its own; that depends only on U, so it is found once per distinct U of
//     the run.
//   - A record whose alternate repeats more than a few distinct input words
//     (too many roles to list) is paired with each earlier member of its
//     group in turn, as the pair-by-pair pass would, and is tried as the
//     earlier record of every listed role of its group that comes after it.
//   - Each pattern keeps the first of its pairs in the pass's order.
//
// The template depends only on L and U (BuildTemplate), so the first pair
// decides it. The result is byte for byte what the pair-by-pair pass
// appends; a stop request leaves nothing found.
#ifndef ORVANEL_BRAIN_RULES_FIRST_PAIR_MINING_H_
#define ORVANEL_BRAIN_RULES_FIRST_PAIR_MINING_H_

#include <atomic>
#include <cstdint>
#include <functional>

#include "records/records.h"

namespace orvanel {

class MiningCandidates;
class PatternIndex;
class ThinkProgress;

struct FirstPairRule {
  int32_t earlier;  // history index of E
  int32_t later;    // history index of L
  RuleRecord rule;  // its pattern and template, strength 1
};

// Passes the rules the pair-by-pair pass over `candidates` would append to
// a rules file whose patterns are `stored` to `append`, one by one in the
// order it would append them, once the search is over; `stored` is not
// read after the first call. Publishes progress in pairs covered (every
// pair of each group dealt with) against candidates.pair_count(). Returns
// false when `stop` became true during the search (nothing was passed) or
// when `append` returned false (it passes no more).
// REQUIRES: !candidates.damaged().
bool FindFirstPairRules(
    const MiningCandidates& candidates, const PatternIndex& stored,
    const std::atomic<bool>& stop, ThinkProgress& progress,
    const std::function<bool(const FirstPairRule&)>& append);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RULES_FIRST_PAIR_MINING_H_
