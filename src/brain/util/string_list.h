// An insertion-ordered list of strings with case-insensitive lookup.
//
// StringList keeps its items in the order they were added and finds the
// first item equal to a text, comparing the letters A-Z without regard to
// case and every other byte exactly. A hash index over the items makes that
// lookup constant time, so the tokenizer does not scan 5,000 words for
// every token; the index holds the first position of each case-folded
// text, which keeps "first equal item" semantics when two items differ
// only in case.
//
// The index is an open-addressing table of positions: it folds and hashes
// the text as it reads it and compares with the items themselves, so
// neither Add nor IndexOf allocates a folded copy, and adding an item costs
// no node. The strings of removed items are kept for the items added after
// them, so a list filled again to its earlier size allocates nothing. The
// brain rebuilds the list from 5,000 words on every dictionary load, which
// makes that cost count.
//
// Not thread-safe; the brain owns one and uses it from one thread at a time.
#ifndef ORVANEL_BRAIN_UTIL_STRING_LIST_H_
#define ORVANEL_BRAIN_UTIL_STRING_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

class StringList {
 public:
  // Appends a copy of `text` at the end; returns its position.
  int Add(std::string_view text);

  // Makes room for `count` items in all, so that adding up to that many
  // allocates nothing more for the list or its index.
  void Reserve(int count);

  // Removes every item. Keeps the room already made, the items' own too.
  void Clear();

  // Removes the items from position `count` on, the last added first, and
  // keeps the ones before with their lookup as it was. Costs the items
  // removed, not the ones kept, which lets a dictionary reload keep the
  // words it already holds. Does nothing when `count` >= Count().
  void Truncate(int count);

  int Count() const { return static_cast<int>(count_); }

  // Returns item `index`; raises RangeError outside 0..Count() - 1.
  const std::string& operator[](int index) const;

  // Returns the position of the first item equal to `text` ignoring the
  // case of A-Z, or -1 when there is none.
  int IndexOf(std::string_view text) const;

  // A copy of the items in order.
  std::vector<std::string> items() const {
    return {items_.begin(),
            items_.begin() + static_cast<std::ptrdiff_t>(count_)};
  }

 private:
  // A slot of the index; all zero bytes (as value-initialised) when empty.
  struct Slot {
    uint32_t hash;
    uint32_t position_plus_one;  // the item's position + 1; 0: empty

    bool empty() const { return position_plus_one == 0; }
    size_t index() const { return position_plus_one - 1; }
  };

  static uint32_t FoldedHash(std::string_view text);
  static bool SameFolded(std::string_view a, std::string_view b);

  // The slot holding the item equal to `text` (folded), or the empty slot
  // where it would go. REQUIRES: slots_ is not full.
  Slot& Probe(std::string_view text, uint32_t hash);
  const Slot& Probe(std::string_view text, uint32_t hash) const;

  // Makes the index room for `count` positions (at most 3/4 of the slots).
  void EnsureRoom(size_t count);

  // Empties `slot`, moving later slots of its probe run back so that every
  // position stays reachable from its hash.
  void EraseSlot(Slot& slot);

  // items_[0, count_) are the list; the strings after them are spare room
  // for the next adds.
  std::vector<std::string> items_;
  size_t count_ = 0;
  std::vector<Slot> slots_;  // a power of two in size, or empty
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_STRING_LIST_H_
