/*
 * Numbers patterns in order of addition and finds them again by hash. Patterns whose hashes
 * collide form a chain: the table gives the first number and next_ leads to the others, so Find
 * and Add walk the chain and let Equals decide.
 */
#include "rules/pattern_index.h"

#include <algorithm>

#include "files/record_file.h"
#include "records/records.h"
#include "rules/open_rules_file.h"

namespace orvanel {

uint64_t PatternIndex::Hash(const Sentence& pattern) {
  uint64_t h = (pattern.count + 1) * 0x9E3779B97F4A7C15ull;
  for (int p = 0; p < pattern.count; ++p) {
    // The cast keeps a negative word from sign-extending over the upper bits: -3 enters as 65533.
    h = (h ^ static_cast<uint16_t>(pattern.words[static_cast<size_t>(p)])) *
        0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  }
  return h;
}

bool PatternIndex::Equals(uint32_t n, const Sentence& pattern) const {
  const uint32_t start = starts_[n];
  return starts_[n + 1] - start == pattern.count &&
         std::equal(pattern.words.begin(),
                    pattern.words.begin() + pattern.count,
                    words_.begin() + start);
}

uint32_t PatternIndex::Find(const Sentence& pattern) const {
  if (pattern.count > kMaxWords) return kAbsent;
  const uint32_t* first = first_of_hash_.Find(Hash(pattern));
  for (uint32_t n = first ? *first : kAbsent; n != kAbsent; n = next_[n]) {
    if (Equals(n, pattern)) return n;
  }
  return kAbsent;
}

uint32_t PatternIndex::Add(const Sentence& pattern) {
  if (pattern.count > kMaxWords) return kAbsent;
  const uint64_t hash = Hash(pattern);
  const auto n = static_cast<uint32_t>(next_.size());
  const auto [first, added] = first_of_hash_.Insert(hash, n);
  if (!added) {
    uint32_t last = first;
    while (true) {
      if (Equals(last, pattern)) return last;
      if (next_[last] == kAbsent) break;
      last = next_[last];
    }
    // n becomes a valid index of next_ only with the push_back below, which must therefore follow
    // on every path.
    next_[last] = n;
  }
  words_.insert(words_.end(), pattern.words.begin(),
                pattern.words.begin() + pattern.count);
  // Patterns of 3 and then 2 words leave starts_ as {0, 3, 5}; the extra last element lets Equals
  // read starts_[n + 1] for the newest pattern.
  starts_.push_back(static_cast<uint32_t>(words_.size()));
  next_.push_back(kAbsent);
  return n;
}

void PatternIndex::Load(RecordFile& rules_file) {
  ScanRules(rules_file, [&](int64_t, const uint8_t* image) {
    // Repeated patterns take no new number, so numbers can differ from record positions.
    Add(DecodeSentence(image + rule_layout::kPattern));
    return false;
  });
}

}  // namespace orvanel
