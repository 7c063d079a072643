#include "records/dictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "util/coding.h"
#include "util/errors.h"

namespace orvanel {

std::string_view WordEntry::text() const {
  const size_t size = std::min<size_t>(length, kMaxWordLength);
  return std::string_view(chars.data(), size);
}

WordEntry WordEntry::From(std::string_view text) {
  WordEntry entry;
  const size_t length = std::min<size_t>(text.size(), kMaxWordLength);
  entry.length = static_cast<uint8_t>(length);
  std::memcpy(entry.chars.data(), text.data(), length);
  return entry;
}

// An entry is stored in memory exactly as in the file: a length byte and
// 20 character bytes, with no padding. So the entries travel between the
// file image and the dictionary in one copy, not 5,000.
static_assert(std::is_trivially_copyable_v<WordEntry> &&
                  std::is_standard_layout_v<WordEntry> &&
                  offsetof(WordEntry, length) == 0 &&
                  offsetof(WordEntry, chars) == 1 &&
                  sizeof(WordEntry) == kWordEntrySize,
              "a WordEntry is laid out as the file's entry");
static_assert(sizeof(DictionaryImage::words) ==
                  kMaxDictionaryWords * kWordEntrySize,
              "the entries lie back to back");

void DictionaryImage::Encode(uint8_t* out) const {
  EncodeUint16(out, word_count);
  std::memcpy(out + 2, words.data(), sizeof words);
}

void DictionaryImage::Decode(const uint8_t* in, DictionaryImage& image) {
  image.word_count = DecodeUint16(in);
  std::memcpy(image.words.data(), in + 2, sizeof image.words);
}

std::string_view DictionaryWords::WordText(int id) const {
  if (id < 1 || id > kMaxDictionaryWords) {
    ThrowOutOfRange("word id", id, 1, kMaxDictionaryWords);
  }
  return image_.words[static_cast<size_t>(id - 1)].text();
}

}  // namespace orvanel
