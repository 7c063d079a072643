// RuleMatchIndex: rules found by the words their patterns fix.
//
// Rescoring asks, for every history record, which rules' patterns match
// the record's input. A pattern matches an input of its own length whose
// words equal the pattern's literals (ids above 0) at their positions; the
// other positions (variables) accept any word. This index groups the rules
// by pattern length and by the set of positions that hold variables, and
// within a group finds rules by a hash of the pattern's fixed words (a sum
// of hashes of each word at its position, so an input's key for a group is
// its own sum less the hashes at the group's few variable positions). For
// an input it therefore does one hash look-up per group of the input's
// length, not one test per rule. The look-up may offer a rule whose fixed words
// only share the hash: callers confirm each offer with PatternMatches.
//
// The keys are kept sorted, with a table of where each run of keys sharing
// their top bits starts (about one key per run): a look-up reads one slot
// of that table and then the keys themselves, so a large index costs one
// distant read less per look-up than a hash table of keys would.
//
// Rules are named by the numbers the caller gives them. Add every rule,
// then Build once, then look up. The index holds about 24 bytes per rule
// plus a few bytes per group. It is a plain value: use from one thread at a
// time.
#ifndef ORVANEL_BRAIN_RULES_RULE_MATCH_INDEX_H_
#define ORVANEL_BRAIN_RULES_RULE_MATCH_INDEX_H_

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "records/sentence.h"

namespace orvanel {

class RuleMatchIndex {
 public:
  // Adds rule `rule` with `pattern`. REQUIRES: pattern.count <= 30; Build
  // not yet called.
  void Add(uint32_t rule, const Sentence& pattern);

  // Makes the added rules ready for look-ups.
  void Build();

  // Calls offer(rule) for every added rule whose pattern has input's
  // length and whose fixed words hash like input's words at the same
  // positions; among them is every rule whose pattern matches `input`.
  // An input of more than 30 words is offered nothing.
  template <typename Offer>
  void ForEachOffer(const Sentence& input, Offer&& offer) const {
    if (input.count > kMaxWords) return;
    const std::vector<uint32_t>& groups = groups_of_length_[input.count];
    if (groups.empty()) return;
    // The key of a group is the sum of the position hashes of the fixed
    // words: the input's total less its words at the group's variables.
    std::array<uint64_t, kMaxWords> hashes;
    uint64_t total = 0;
    for (int p = 0; p < input.count; ++p) {
      hashes[static_cast<size_t>(p)] =
          PositionHash(p, input.words[static_cast<size_t>(p)]);
      total += hashes[static_cast<size_t>(p)];
    }
    for (const uint32_t g : groups) {
      const Group& group = groups_[g];
      uint64_t key = total + group.salt;
      for (uint8_t n = 0; n < group.variable_count; ++n) {
        key -= hashes[group.variables[n]];
      }
      // Most groups hold no rule for this input: a bit per key, in a
      // table small enough to stay in cache, says so without a look-up.
      const uint64_t bit = (key >> 20) & filter_mask_;
      if ((filter_[bit >> 6] >> (bit & 63) & 1) == 0) continue;
      const size_t run = static_cast<size_t>(key >> run_shift_);
      for (uint32_t n = run_starts_[run]; n < run_starts_[run + 1]; ++n) {
        if (entries_[n].key > key) break;
        if (entries_[n].key == key) offer(entries_[n].rule);
      }
    }
  }

 private:
  struct Group {
    uint64_t salt;  // sets the groups' keys apart
    uint8_t variable_count;
    std::array<uint8_t, kMaxWords> variables;  // 0-based positions
  };
  struct Entry {
    uint64_t key;
    uint32_t rule;
  };

  // A well-mixed hash of `word` at 0-based `position`.
  static uint64_t PositionHash(int position, int16_t word) {
    uint64_t h =
        static_cast<uint64_t>(position) << 16 | static_cast<uint16_t>(word);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
  }

  std::array<std::vector<uint32_t>, kMaxWords + 1> groups_of_length_;
  std::vector<Group> groups_;
  // (length, variable positions) -> group number, while rules are added.
  std::unordered_map<uint64_t, uint32_t> group_of_shape_;
  std::vector<Entry> entries_;  // sorted by key and rule after Build
  // The entries whose keys' top bits are r are
  // entries_[run_starts_[r], run_starts_[r + 1]).
  std::vector<uint32_t> run_starts_{0, 0, 0};
  int run_shift_ = 63;
  // A bit for each key's hash, 16 bits per key: a clear bit means absent.
  std::vector<uint64_t> filter_;
  uint64_t filter_mask_ = 0;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RULES_RULE_MATCH_INDEX_H_
