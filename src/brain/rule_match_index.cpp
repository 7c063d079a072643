#include "rule_match_index.h"

#include <algorithm>

namespace orvanel {

void RuleMatchIndex::Add(uint32_t rule, const TSentence& pattern) {
  uint32_t variable_bits = 0;
  uint64_t key = 0;
  for (int p = 0; p < pattern.Count; ++p) {
    const int16_t id = pattern.Words[static_cast<size_t>(p)];
    if (id <= 0) {
      variable_bits |= 1u << p;
    } else {
      key += PositionHash(p, id);
    }
  }
  const uint64_t shape =
      static_cast<uint64_t>(pattern.Count) << 32 | variable_bits;
  const auto [it, added] =
      group_of_shape_.try_emplace(shape, static_cast<uint32_t>(groups_.size()));
  if (added) {
    Group g{};
    g.salt = PositionHash(kMaxWords + 1, static_cast<int16_t>(it->second));
    for (int p = 0; p < pattern.Count; ++p) {
      if ((variable_bits >> p & 1) != 0) {
        g.variables[g.variable_count++] = static_cast<uint8_t>(p);
      }
    }
    groups_.push_back(g);
    groups_of_length_[pattern.Count].push_back(it->second);
  }
  entries_.push_back({key + groups_[it->second].salt, rule});
}

void RuleMatchIndex::Build() {
  group_of_shape_.clear();
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) {
              return a.key != b.key ? a.key < b.key : a.rule < b.rule;
            });
  starts_.clear();
  size_t distinct = 0;
  for (size_t n = 0; n < entries_.size(); ++n) {
    distinct += n == 0 || entries_[n].key != entries_[n - 1].key ? 1 : 0;
  }
  ranges_.Reserve(distinct);
  starts_.reserve(distinct + 1);
  for (size_t n = 0; n < entries_.size(); ++n) {
    if (n == 0 || entries_[n].key != entries_[n - 1].key) {
      ranges_.Insert(entries_[n].key, static_cast<uint32_t>(starts_.size()));
      starts_.push_back(static_cast<uint32_t>(n));
    }
  }
  starts_.push_back(static_cast<uint32_t>(entries_.size()));

  size_t bits = 64;
  while (bits < 16 * starts_.size()) bits *= 2;
  filter_.assign(bits / 64, 0);
  filter_mask_ = bits - 1;
  for (const Entry& e : entries_) {
    const uint64_t bit = (e.key >> 20) & filter_mask_;
    filter_[bit >> 6] |= uint64_t{1} << (bit & 63);
  }
}

}  // namespace orvanel
