// An insertion-ordered list of strings with case-insensitive lookup.
//
// StringList keeps its items in the order they were added and finds the
// first item equal to a text, comparing the letters A-Z without regard to
// case and every other byte exactly. A hash index over the case-folded items
// makes that lookup constant time, so the tokenizer does not scan 5,000
// words for every token; the index remembers the first position of each
// folded text, which keeps "first equal item" semantics when two items
// differ only in case.
//
// Not thread-safe; the brain owns one and uses it from one thread at a time.
#ifndef ORVANEL_BRAIN_STRING_LIST_H_
#define ORVANEL_BRAIN_STRING_LIST_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvanel {

class StringList {
 public:
  // Appends `text` at the end; returns its position.
  int Add(std::string text);

  // Removes every item.
  void Clear();

  int Count() const { return static_cast<int>(items_.size()); }

  // Returns item `index`; raises RangeError outside 0..Count() - 1.
  const std::string& operator[](int index) const;

  // Returns the position of the first item equal to `text` ignoring the
  // case of A-Z, or -1 when there is none.
  int IndexOf(std::string_view text) const;

  const std::vector<std::string>& items() const { return items_; }

 private:
  static std::string Fold(std::string_view text);

  std::vector<std::string> items_;
  std::unordered_map<std::string, int> first_index_;  // folded text -> first
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_STRING_LIST_H_
