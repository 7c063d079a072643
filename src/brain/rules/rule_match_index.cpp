/*
 * Add files each rule under a key made from its fixed words and its group's salt; Build then sorts
 * the keys and derives the run table and bit filter that ForEachOffer reads.
 */
#include "rules/rule_match_index.h"

#include <algorithm>

namespace orvanel {

void RuleMatchIndex::Add(uint32_t rule, const Sentence& pattern) {
  uint32_t variable_bits = 0;
  uint64_t key = 0;
  for (int p = 0; p < pattern.count; ++p) {
    const int16_t id = pattern.words[static_cast<size_t>(p)];
    // For {5, -2, 7} this sets bit 1 and sums the hashes of 5 at position 0 and 7 at position 2.
    if (id <= 0) {
      variable_bits |= 1u << p;
    } else {
      key += PositionHash(p, id);
    }
  }
  const uint64_t shape =
      static_cast<uint64_t>(pattern.count) << 32 | variable_bits;
  const auto [it, added] =
      group_of_shape_.try_emplace(shape, static_cast<uint32_t>(groups_.size()));
  if (added) {
    Group g{};
    // Without the salt, {5} and {5, -2} would share a key, and a one-word input would be offered
    // both.
    g.salt = PositionHash(kMaxWords + 1, static_cast<int16_t>(it->second));
    for (int p = 0; p < pattern.count; ++p) {
      if ((variable_bits >> p & 1) != 0) {
        g.variables[g.variable_count++] = static_cast<uint8_t>(p);
      }
    }
    groups_.push_back(g);
    groups_of_length_[pattern.count].push_back(it->second);
  }
  entries_.push_back({key + groups_[it->second].salt, rule});
}

void RuleMatchIndex::Build() {
  group_of_shape_.clear();
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) {
              return a.key != b.key ? a.key < b.key : a.rule < b.rule;
            });
  // About one entry per run of top bits.
  int run_bits = 1;
  // 1000 entries give 10 bits, a shift of 54 and 1025 run starts.
  while (run_bits < 32 && (size_t{1} << run_bits) < entries_.size()) {
    ++run_bits;
  }
  run_shift_ = 64 - run_bits;
  run_starts_.assign((size_t{1} << run_bits) + 1, 0);
  // Counting one slot up makes the running sum below turn slot r into the start of run r.
  for (const Entry& e : entries_) ++run_starts_[(e.key >> run_shift_) + 1];
  for (size_t r = 1; r < run_starts_.size(); ++r) {
    run_starts_[r] += run_starts_[r - 1];
  }

  size_t bits = 64;
  while (bits < 16 * entries_.size()) bits *= 2;
  filter_.assign(bits / 64, 0);
  filter_mask_ = bits - 1;
  for (const Entry& e : entries_) {
    // ForEachOffer must derive the same bit, or it would skip stored rules.
    const uint64_t bit = (e.key >> 20) & filter_mask_;
    filter_[bit >> 6] |= uint64_t{1} << (bit & 63);
  }
}

}  // namespace orvanel
