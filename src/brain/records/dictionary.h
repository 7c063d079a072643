// The dictionary's storage: word entries and the image of "orvanel.dic".
//
// The dictionary holds at most 5000 words of at most 20 characters. Each
// word is kept as a 21-byte entry, a length byte followed by 20 character
// bytes, exactly as the dictionary file stores it:
//
//   offset 0                 WordCount   unsigned 16-bit little-endian
//   offset 2 + 21 * (i - 1)  length      unsigned byte, 0..20
//   offset 3 + 21 * (i - 1)  characters  20 bytes; zero after the length
//
// for i = 1..5000: 105002 bytes in all. Entries after WordCount are zero.
// DictionaryImage is that region in memory; Brain owns one, with the
// StringList of the same words for looking ids up by text.
//
// DictionaryWords is the read-only view of those two that the theories
// get: it borrows both from their owner, which keeps them in step and
// outlives the view. Use it on the owner's thread.
#ifndef ORVANEL_BRAIN_RECORDS_DICTIONARY_H_
#define ORVANEL_BRAIN_RECORDS_DICTIONARY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/string_list.h"

namespace orvanel {

inline constexpr int kMaxDictionaryWords = 5000;
inline constexpr int kMaxWordLength = 20;
inline constexpr size_t kWordEntrySize = 1 + kMaxWordLength;
inline constexpr size_t kDictionaryFileSize =
    2 + kMaxDictionaryWords * kWordEntrySize;
static_assert(kWordEntrySize == 21, "a word entry is 21 bytes");
static_assert(kDictionaryFileSize == 105002, "the dictionary is 105002 bytes");

// One word: a length byte and 20 character bytes. The bytes after the
// length carry no meaning, but the ones the program writes are zero.
struct WordEntry {
  uint8_t length = 0;
  std::array<char, kMaxWordLength> chars{};

  // The word's text: the first min(Length, 20) characters. A damaged length
  // above 20 is cut to 20, never read past the entry.
  std::string_view text() const;

  // Returns an entry holding the first 20 characters of `text`, zero-padded.
  static WordEntry From(std::string_view text);

  friend bool operator==(const WordEntry&, const WordEntry&) = default;
};

struct DictionaryImage {
  uint16_t word_count = 0;
  std::array<WordEntry, kMaxDictionaryWords> words{};  // words[0] is id 1

  // Writes the 105002-byte file image to `out`.
  void Encode(uint8_t* out) const;
  // Reads a 105002-byte file image. Any stored count is kept as it is.
  static void Decode(const uint8_t* in, DictionaryImage& image);
};

class DictionaryWords {
 public:
  DictionaryWords(const DictionaryImage& image, const StringList& list)
      : image_(image), list_(list) {}

  DictionaryWords(const DictionaryWords&) = delete;
  DictionaryWords& operator=(const DictionaryWords&) = delete;

  uint16_t word_count() const { return image_.word_count; }

  // The text of word `id`, empty for an unused entry. Raises RangeError
  // when `id` lies outside 1..5000.
  std::string_view WordText(int id) const;

  // The id of `text` (1 + the position of the first list item equal to it,
  // ignoring the case of A-Z), or 0 when the dictionary lacks it.
  int WordId(std::string_view text) const { return list_.IndexOf(text) + 1; }

 private:
  const DictionaryImage& image_;
  const StringList& list_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RECORDS_DICTIONARY_H_
