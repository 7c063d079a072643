// WordFilter: which sentences hold every word a user typed in a filter box.
//
// The typed text is split at blanks into pieces; a sentence set (a history
// record's input, response and alternate, or a rule's pattern and template)
// passes when every piece occurs, ignoring the case of A-Z, inside one of
// its words. "col" thus finds "colour"; "my colour" finds the records that
// hold both. The pieces are turned into sets of dictionary ids once, on the
// thread that owns the brain; afterwards Matches reads only those sets, so
// a worker thread may filter while the brain's dictionary grows.
#ifndef ORVANEL_UI_WORD_FILTER_H_
#define ORVANEL_UI_WORD_FILTER_H_

#include <bitset>
#include <initializer_list>
#include <string>
#include <vector>

#include "brain.h"
#include "records/dictionary.h"
#include "records/sentence.h"

namespace orvanel::ui {

class WordFilter {
 public:
  // Matches everything.
  WordFilter() = default;

  // Reads the dictionary of `brain` now. REQUIRES: the brain's thread.
  WordFilter(const Brain& brain, const std::string& typed);

  // True when no piece was typed: every row passes.
  bool MatchesAll() const { return pieces_.empty(); }

  // True when some piece occurs in no dictionary word: no row passes.
  bool matches_none() const { return matches_none_; }

  // True when every piece occurs in a word of one of `sentences`. Ids
  // outside 1..5000 (variables, damage) match nothing.
  bool Matches(std::initializer_list<const Sentence*> sentences) const;

 private:
  using IdSet = std::bitset<kMaxDictionaryWords + 1>;
  std::vector<IdSet> pieces_;
  bool matches_none_ = false;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_WORD_FILTER_H_
