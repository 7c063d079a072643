#include "dictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "coding.h"

namespace orvanel {

std::string_view WordEntry::Text() const {
  const size_t length = std::min<size_t>(Length, kMaxWordLength);
  return std::string_view(Chars.data(), length);
}

WordEntry WordEntry::From(std::string_view text) {
  WordEntry entry;
  const size_t length = std::min<size_t>(text.size(), kMaxWordLength);
  entry.Length = static_cast<uint8_t>(length);
  std::memcpy(entry.Chars.data(), text.data(), length);
  return entry;
}

// An entry is stored in memory exactly as in the file: a length byte and
// 20 character bytes, with no padding. So the entries travel between the
// file image and the dictionary in one copy, not 5,000.
static_assert(std::is_trivially_copyable_v<WordEntry> &&
                  std::is_standard_layout_v<WordEntry> &&
                  offsetof(WordEntry, Length) == 0 &&
                  offsetof(WordEntry, Chars) == 1 &&
                  sizeof(WordEntry) == kWordEntrySize,
              "a WordEntry is laid out as the file's entry");
static_assert(sizeof(DictionaryImage::Words) ==
                  kMaxDictionaryWords * kWordEntrySize,
              "the entries lie back to back");

void DictionaryImage::Encode(uint8_t* out) const {
  EncodeUint16(out, WordCount);
  std::memcpy(out + 2, Words.data(), sizeof Words);
}

void DictionaryImage::Decode(const uint8_t* in, DictionaryImage& image) {
  image.WordCount = DecodeUint16(in);
  std::memcpy(image.Words.data(), in + 2, sizeof image.Words);
}

}  // namespace orvanel
