// PartnerKeyIndex: the mining candidates sorted by what a partner must
// share with them.
//
// A pair (E, L) of one group of candidates (MiningCandidates) passes
// CanGeneralise exactly when the distinct input words of L that E lacks
// form a non-empty set U_L that L's alternate repeats, the distinct input
// words of E that L lacks form a non-empty set U_E that E's alternate
// repeats, the words both hold are one set K, and U_L and U_E take up
// equally many positions of their inputs. So each candidate plays its part
// in a pair through one of its "roles": a non-empty subset U of the input
// words its alternate repeats, with the rest of its distinct input words K
// and the number v of input positions U takes up. Two roles of one group
// with the same K and v pair exactly when their sets U are disjoint, and
// the pattern is then the later input with U's positions made variables.
//
// This index lists every role of every candidate whose alternate repeats
// at most kMaxRoleWords distinct input words (up to 63 roles each), keyed
// by a 32-bit hash of (group, K, v), sorted by key and then by position:
// the candidates that can pair with each other in a given way lie side by
// side, in history order. Equal keys usually mean equal (group, K, v), but
// not always: a user compares those itself. A candidate whose alternate
// repeats more distinct input words ("wide") has too many roles to list;
// the index lists those per group instead, for a search that tests them
// one by one.
//
// Positions are positions in MiningCandidates::candidates(), which is in
// history order. Building reads each candidate twice (once to count its
// roles, so they take one allocation of the right size) and sorts the
// roles in place, in small buckets; it watches a stop flag between steps
// of a few thousand roles and gives up early when it is set (stopped()).
// The index holds 12 bytes per role. It is a plain value: use from one
// thread at a time.
#ifndef ORVANEL_BRAIN_PARTNER_KEY_INDEX_H_
#define ORVANEL_BRAIN_PARTNER_KEY_INDEX_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "sentence.h"

namespace orvanel {

class MiningCandidates;

class PartnerKeyIndex {
 public:
  // A candidate whose alternate repeats more distinct input words than
  // this is wide: its 2^n - 1 roles are not listed.
  static constexpr int kMaxRoleWords = 6;

  // One role: the candidate at `position`, of `group`, with U = the
  // repeated words (CandidateWords) whose bits are set in `subset`.
  struct Role {
    uint32_t key;
    uint32_t position;
    uint16_t group;
    uint8_t subset;
  };

  // A candidate's distinct input words in the order of their first places,
  // and those of them that its alternate repeats, in the same order. Bit b
  // of a Role's subset names repeated[b].
  struct CandidateWords {
    std::array<int16_t, kMaxWords> distinct;
    std::array<int16_t, kMaxWords> repeated;
    uint8_t distinct_count = 0;
    uint8_t repeated_count = 0;
  };

  // Fills `out` for a candidate with these input and alternate words.
  // REQUIRES: input.size() <= 30.
  static void WordsOf(std::span<const int16_t> input,
                      std::span<const int16_t> alternate, CandidateWords& out);

  // REQUIRES: !candidates.damaged() (so there are at most 31 * 30 groups).
  // The index keeps positions only, not
  // references into `candidates`.
  PartnerKeyIndex(const MiningCandidates& candidates,
                  const std::atomic<bool>& stop);

  bool stopped() const { return stopped_; }

  // Every listed role, sorted by key and then by position.
  std::span<const Role> roles() const { return roles_; }

  // The positions of the wide candidates of `group`, ascending.
  std::span<const uint32_t> Wide(uint32_t group) const;

  // True when some wide candidate of `group` comes before `position`.
  bool HasWideBefore(uint32_t group, uint32_t position) const {
    const std::span<const uint32_t> wide = Wide(group);
    return !wide.empty() && wide.front() < position;
  }

 private:
  std::vector<Role> roles_;
  // Per group: its wide positions, at
  // wide_[wide_starts_[g], wide_starts_[g + 1]).
  std::vector<uint32_t> wide_starts_;
  std::vector<uint32_t> wide_;
  bool stopped_ = false;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_PARTNER_KEY_INDEX_H_
