#include "util/string_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "util/errors.h"

namespace orvanel {

namespace {

// The letters are compared and hashed eight bytes at a time: the brain
// builds the index of up to 5,000 words on every dictionary load, and a
// loop per byte costs several times as much (under the fuzzers' comparison
// tracing most of all).
constexpr uint64_t kEachByte = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

// The `size` (at most 8) bytes at `bytes` as one word, zero-padded.
uint64_t LoadChunk(const char* bytes, size_t size) {
  uint64_t chunk = 0;
  if (size == sizeof chunk) {
    std::memcpy(&chunk, bytes, sizeof chunk);
  } else {
    std::memcpy(&chunk, bytes, size);
  }
  return chunk;
}

// `chunk` with each byte A-Z lowered and every other byte as it was. A byte
// is a capital letter when its low seven bits lie in 'A'..'Z' and its high
// bit is clear; adding to the low seven bits carries into the high bit of
// the same byte only, so all eight bytes are tested at once.
uint64_t FoldedChunk(uint64_t chunk) {
  const uint64_t low_bits = chunk & ~kHighBits;
  const uint64_t at_least_a = low_bits + kEachByte * (0x80 - 'A');
  const uint64_t beyond_z = low_bits + kEachByte * (0x80 - 'Z' - 1);
  const uint64_t capitals = at_least_a & ~beyond_z & ~chunk & kHighBits;
  return chunk | (capitals >> 2);  // 0x80 >> 2 is the case bit 0x20
}

// Calls `visit` with each folded chunk of `text` in order, the last one
// zero-padded.
template <typename Visit>
void ForEachFoldedChunk(std::string_view text, Visit visit) {
  for (size_t at = 0; at < text.size(); at += sizeof(uint64_t)) {
    const size_t size = std::min(text.size() - at, sizeof(uint64_t));
    visit(FoldedChunk(LoadChunk(text.data() + at, size)));
  }
}

}  // namespace

uint32_t StringList::FoldedHash(std::string_view text) {
  // Multiply and fold back per chunk; the final fold spreads the high bits
  // into the low ones, which pick the slot.
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  uint64_t hash = text.size() * kMultiplier;
  ForEachFoldedChunk(text, [&hash](uint64_t chunk) {
    hash = (hash ^ chunk) * kMultiplier;
    hash ^= hash >> 32;
  });
  hash ^= hash >> 29;
  return static_cast<uint32_t>(hash);
}

bool StringList::SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size(); at += sizeof(uint64_t)) {
    const size_t size = std::min(a.size() - at, sizeof(uint64_t));
    if (FoldedChunk(LoadChunk(a.data() + at, size)) !=
        FoldedChunk(LoadChunk(b.data() + at, size))) {
      return false;
    }
  }
  return true;
}

const StringList::Slot& StringList::Probe(std::string_view text,
                                          uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.empty()) return slot;
    if (slot.hash == hash && SameFolded(items_[slot.index()], text)) {
      return slot;
    }
  }
}

StringList::Slot& StringList::Probe(std::string_view text, uint32_t hash) {
  return const_cast<Slot&>(std::as_const(*this).Probe(text, hash));
}

void StringList::EnsureRoom(size_t count) {
  size_t size = std::max<size_t>(slots_.size(), 16);
  while (count * 4 > size * 3) size *= 2;
  if (size == slots_.size()) return;
  // The positions held are distinct folded texts already: each moves to
  // its new place by its hash alone.
  const std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
  const size_t mask = size - 1;
  for (const Slot& slot : old) {
    if (slot.empty()) continue;
    size_t at = slot.hash & mask;
    while (!slots_[at].empty()) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

int StringList::Add(std::string_view text) {
  const int index = Count();
  // Checked here so that an add with room to spare costs no call.
  if ((count_ + 1) * 4 > slots_.size() * 3) EnsureRoom(count_ + 1);
  const uint32_t hash = FoldedHash(text);
  Slot& slot = Probe(text, hash);
  if (slot.empty()) slot = Slot{hash, static_cast<uint32_t>(index) + 1};
  if (count_ < items_.size()) {
    items_[count_].assign(text);  // in the room a removed item left
  } else {
    items_.emplace_back(text);
  }
  ++count_;
  return index;
}

void StringList::Reserve(int count) {
  if (count <= 0) return;
  items_.reserve(static_cast<size_t>(count));
  EnsureRoom(static_cast<size_t>(count));
}

void StringList::Clear() {
  count_ = 0;
  // An empty slot is all zero bytes.
  if (!slots_.empty()) {
    std::memset(slots_.data(), 0, slots_.size() * sizeof(Slot));
  }
}

void StringList::Truncate(int count) {
  if (count <= 0) {
    Clear();
    return;
  }
  for (size_t index = count_; index > static_cast<size_t>(count);) {
    --index;
    const std::string& item = items_[index];
    // The slot names the first item equal to this one ignoring case. When
    // that is an earlier item it stays; this one had no slot of its own.
    Slot& slot = Probe(item, FoldedHash(item));
    if (slot.index() == index) EraseSlot(slot);
  }
  count_ = std::min(count_, static_cast<size_t>(count));
}

void StringList::EraseSlot(Slot& slot) {
  // Backward-shift deletion for linear probing: a later slot of the run
  // moves into the hole unless the hole lies before its home slot, where
  // a lookup for it would never start.
  const size_t mask = slots_.size() - 1;
  size_t hole = static_cast<size_t>(&slot - slots_.data());
  for (size_t next = (hole + 1) & mask; !slots_[next].empty();
       next = (next + 1) & mask) {
    const size_t home = slots_[next].hash & mask;
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = Slot{};
}

const std::string& StringList::operator[](int index) const {
  if (index < 0 || index >= Count()) {
    ThrowOutOfRange("string list index", index, 0, Count() - 1);
  }
  return items_[static_cast<size_t>(index)];
}

int StringList::IndexOf(std::string_view text) const {
  if (slots_.empty()) return -1;
  const Slot& slot = Probe(text, FoldedHash(text));
  return slot.empty() ? -1 : static_cast<int>(slot.index());
}

}  // namespace orvanel
