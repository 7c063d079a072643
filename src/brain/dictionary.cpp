#include "dictionary.h"

#include <algorithm>
#include <cstring>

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

void DictionaryImage::Encode(uint8_t* out) const {
  EncodeUint16(out, WordCount);
  uint8_t* entry = out + 2;
  for (const WordEntry& word : Words) {
    entry[0] = word.Length;
    std::memcpy(entry + 1, word.Chars.data(), kMaxWordLength);
    entry += kWordEntrySize;
  }
}

void DictionaryImage::Decode(const uint8_t* in, DictionaryImage& image) {
  image.WordCount = DecodeUint16(in);
  const uint8_t* entry = in + 2;
  for (WordEntry& word : image.Words) {
    word.Length = entry[0];
    std::memcpy(word.Chars.data(), entry + 1, kMaxWordLength);
    entry += kWordEntrySize;
  }
}

}  // namespace orvanel
