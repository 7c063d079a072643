// PatternIndex: the set of rule patterns stored in the rules file.
//
// Mining must not append a rule whose pattern is already stored, whether it
// was stored by an earlier Think or a moment ago by this one. Rather than
// reread the rules file for every candidate rule, Think loads the patterns
// once into this set and adds each pattern it appends. Two patterns are the
// same when their counts and their words up to the count are equal (the
// bytes after the count do not matter). A stored pattern that claims more
// than 30 words can never equal a pattern mining builds, so it is skipped.
#ifndef ORVANEL_BRAIN_PATTERN_INDEX_H_
#define ORVANEL_BRAIN_PATTERN_INDEX_H_

#include <string>
#include <unordered_set>

#include "sentence.h"

namespace orvanel {

class RecordFile;

class PatternIndex {
 public:
  // Reads every whole record of the open rules file. Raises IoError.
  void Load(RecordFile& rules_file);

  bool Contains(const TSentence& pattern) const {
    return pattern.Count <= kMaxWords && keys_.count(Key(pattern)) > 0;
  }
  void Add(const TSentence& pattern) {
    if (pattern.Count <= kMaxWords) keys_.insert(Key(pattern));
  }

 private:
  static std::string Key(const TSentence& pattern);

  std::unordered_set<std::string> keys_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_PATTERN_INDEX_H_
