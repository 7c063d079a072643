// PatternIndex: a set of rule patterns, each numbered in order of addition.
//
// Mining must not append a rule whose pattern is already stored, whether it
// was stored by an earlier Think or a moment ago by this one. Rather than
// reread the rules file for every candidate rule, Think loads the patterns
// once into this set and adds each pattern it appends; mining also keeps
// the patterns it has found in one, numbered so that facts about each can
// live in a plain vector beside it. Two patterns are the same when their
// counts and their words up to the count are equal (the words after the
// count do not matter). A pattern that claims more than 30 words can never
// equal a pattern mining builds, so it is never added.
//
// Patterns are found by a 64-bit hash and confirmed by comparing them. The
// set keeps only each pattern's words, one after another, and holds about
// 40 bytes per pattern of eight words. A plain value: use from one thread
// at a time.
#ifndef ORVANEL_BRAIN_RULES_PATTERN_INDEX_H_
#define ORVANEL_BRAIN_RULES_PATTERN_INDEX_H_

#include <cstdint>
#include <vector>

#include "records/sentence.h"
#include "util/flat_key_table.h"

namespace orvanel {

class RecordFile;

class PatternIndex {
 public:
  static constexpr uint32_t kAbsent = UINT32_MAX;

  // Adds the pattern of every whole record of the open rules file. Raises
  // IoError.
  void Load(RecordFile& rules_file);

  // The number of `pattern`, or kAbsent when it is not in the set.
  uint32_t Find(const Sentence& pattern) const;

  bool Contains(const Sentence& pattern) const {
    return Find(pattern) != kAbsent;
  }

  // Adds `pattern` unless it is present; returns its number (0, 1, ... in
  // order of addition), or kAbsent for a count above 30.
  uint32_t Add(const Sentence& pattern);

  size_t size() const { return next_.size(); }

 private:
  static uint64_t Hash(const Sentence& pattern);

  // True when pattern `n` is `pattern`.
  bool Equals(uint32_t n, const Sentence& pattern) const;

  FlatKeyTable first_of_hash_;  // hash -> first pattern with that hash
  // Pattern n: its count words at words_[starts_[n], starts_[n + 1]).
  std::vector<int16_t> words_;
  std::vector<uint32_t> starts_{0};
  std::vector<uint32_t> next_;  // the next pattern with the same hash
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RULES_PATTERN_INDEX_H_
