// FlatKeyTable: a hash table from 64-bit keys to 32-bit values.
//
// The mining and rescoring indexes look up millions of small integer keys
// per Think. A node-based std::unordered_map spends most of that time on
// allocation and pointer chasing; this table keeps keys and values in one
// flat array with linear probing, at most half full, and grows by
// doubling. Keys are mixed before use, so keys that differ only in a few
// bits spread well. It only grows: there is no erase. A plain value: use
// from one thread at a time.
#ifndef ORVANEL_BRAIN_UTIL_FLAT_KEY_TABLE_H_
#define ORVANEL_BRAIN_UTIL_FLAT_KEY_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace orvanel {

class FlatKeyTable {
 public:
  FlatKeyTable() { slots_.resize(kMinSlots); }

  size_t size() const { return size_; }

  // The value of `key`, or nullptr when it is absent. The pointer is valid
  // until the next insertion.
  const uint32_t* Find(uint64_t key) const {
    for (size_t i = Home(key);; i = (i + 1) & Mask()) {
      const Slot& slot = slots_[i];
      if (!slot.used) return nullptr;
      if (slot.key == key) return &slot.value;
    }
  }

  // Sets the value of `key` to `value`, inserting it when absent.
  void Assign(uint64_t key, uint32_t value) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    for (size_t i = Home(key);; i = (i + 1) & Mask()) {
      Slot& slot = slots_[i];
      if (!slot.used || slot.key == key) {
        if (!slot.used) ++size_;
        slot = Slot{key, value, true};
        return;
      }
    }
  }

  // Inserts `key` with `value` unless present. Returns the stored value
  // and whether it was inserted.
  std::pair<uint32_t, bool> Insert(uint64_t key, uint32_t value) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    for (size_t i = Home(key);; i = (i + 1) & Mask()) {
      Slot& slot = slots_[i];
      if (!slot.used) {
        slot = Slot{key, value, true};
        ++size_;
        return {value, true};
      }
      if (slot.key == key) return {slot.value, false};
    }
  }

 private:
  static constexpr size_t kMinSlots = 16;

  struct Slot {
    uint64_t key = 0;
    uint32_t value = 0;
    bool used = false;
  };

  size_t Mask() const { return slots_.size() - 1; }

  size_t Home(uint64_t key) const {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    return static_cast<size_t>(key) & Mask();
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    size_ = 0;
    for (const Slot& slot : old) {
      if (slot.used) Insert(slot.key, slot.value);
    }
  }

  std::vector<Slot> slots_;  // a power of two of them
  size_t size_ = 0;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_FLAT_KEY_TABLE_H_
