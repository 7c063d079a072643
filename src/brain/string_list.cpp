#include "string_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "errors.h"

namespace orvanel {

namespace {

// Each byte with A-Z lowered. A table rather than a test per byte: the
// brain builds the index of up to 5,000 words on every dictionary load.
constexpr std::array<uint8_t, 256> kFolded = [] {
  std::array<uint8_t, 256> folded{};
  for (int c = 0; c < 256; ++c) {
    folded[static_cast<size_t>(c)] =
        static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return folded;
}();

uint8_t Folded(char c) { return kFolded[static_cast<uint8_t>(c)]; }

}  // namespace

uint32_t StringList::FoldedHash(std::string_view text) {
  // FNV-1a over the folded bytes.
  uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash ^= Folded(c);
    hash *= 16777619u;
  }
  return hash;
}

bool StringList::SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i]) != Folded(b[i])) return false;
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
  EnsureRoom(items_.size() + 1);
  const uint32_t hash = FoldedHash(text);
  Slot& slot = Probe(text, hash);
  if (slot.empty()) slot = Slot{hash, static_cast<uint32_t>(index) + 1};
  items_.emplace_back(text);
  return index;
}

void StringList::Reserve(int count) {
  if (count <= 0) return;
  items_.reserve(static_cast<size_t>(count));
  EnsureRoom(static_cast<size_t>(count));
}

void StringList::Clear() {
  items_.clear();
  // An empty slot is all zero bytes.
  if (!slots_.empty()) {
    std::memset(slots_.data(), 0, slots_.size() * sizeof(Slot));
  }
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
