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
// This index lists, for one group at a time, every role of every member
// whose alternate repeats at most kMaxRoleWords distinct input words (up
// to 63 roles each), keyed by a 32-bit hash of (K, v), sorted by key and
// then by position: the candidates that can pair with each other in a
// given way lie side by side, in history order. Equal keys usually mean
// equal (K, v), but not always: a user compares those itself. A member
// whose alternate repeats more distinct input words ("wide") has too many
// roles to list; the index lists those instead, for a search that tests
// them one by one.
//
// Positions are positions in MiningCandidates::candidates(), which is in
// history order. Building a group's list reads each member once and sorts
// the roles in place, in small buckets, in a buffer kept from group to
// group; it watches a stop flag between steps of a few thousand roles and
// gives up early when it is set.
// The index holds 16 bytes per role of the largest group. It is a plain
// value: use from one thread at a time.
#ifndef ORVANEL_BRAIN_RULES_PARTNER_KEY_INDEX_H_
#define ORVANEL_BRAIN_RULES_PARTNER_KEY_INDEX_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "records/sentence.h"

namespace orvanel {

class MiningCandidates;

class PartnerKeyIndex {
 public:
  // A candidate whose alternate repeats more distinct input words than
  // this is wide: its 2^n - 1 roles are not listed.
  static constexpr int kMaxRoleWords = 6;

  // One role: the candidate at `position`, whose words are at `words`
  // (MiningCandidates::GroupWords), with U = the repeated words
  // (CandidateWords) whose bits are set in `subset`.
  struct Role {
    uint32_t key;
    uint32_t position;
    uint32_t words;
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

  // REQUIRES: !candidates.damaged(). The index keeps positions only, not
  // references into `candidates`, which must outlive it.
  PartnerKeyIndex(const MiningCandidates& candidates,
                  const std::atomic<bool>& stop);

  // Lists the roles and the wide members of `group`, in place of those
  // listed before. Returns false, with nothing listed, when `stop` became
  // true meanwhile.
  bool List(uint32_t group);

  // The listed roles, sorted by key and then by position.
  std::span<const Role> roles() const { return roles_; }

  // The positions of the listed wide members, ascending.
  std::span<const uint32_t> wide() const { return wide_; }

  // True when some listed wide member comes before `position`.
  bool HasWideBefore(uint32_t position) const {
    return !wide_.empty() && wide_.front() < position;
  }

 private:
  // Clears the lists, for a stop.
  bool Stopped();

  const MiningCandidates& candidates_;
  const std::atomic<bool>& stop_;
  std::vector<Role> roles_;
  std::vector<uint32_t> wide_;
  std::vector<uint32_t> bucket_starts_;
  std::vector<uint32_t> bucket_next_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RULES_PARTNER_KEY_INDEX_H_
