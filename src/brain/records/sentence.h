// Sentence: the fixed record every sentence of Orvanel lives in.
//
// A sentence is a count of words in use (0..30) and 30 signed 16-bit word
// ids. Ids 1..5000 name dictionary words, 0 names no word and fills the
// positions after Count, and negative ids appear only in rule patterns
// (variables) and templates (references to input positions).
//
// Positions are 1-based, as everywhere in Orvanel: Word(1) is the first
// word. Word() raises RangeError for a position outside 1..30, so a damaged
// sentence that claims more than 30 words can never make the program read
// or write outside the record.
//
// On disk a sentence takes 61 bytes, inside the history and rules records
// (records.h), all integers little-endian:
//
//   offset 0        Count     unsigned byte, 0..30
//   offset 1 + 2k   the id at position k + 1, signed 16-bit, k = 0..29
//
// sentence_layout and StoredWord below are the only code besides the encode
// and decode functions that knows these offsets, for the scans that look at
// record images without decoding them.
//
// A Sentence is a plain value, copied whole; it is safe to share between
// threads like any value.
#ifndef ORVANEL_BRAIN_RECORDS_SENTENCE_H_
#define ORVANEL_BRAIN_RECORDS_SENTENCE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "util/coding.h"

namespace orvanel {

inline constexpr int kMaxWords = 30;
inline constexpr size_t kSentenceSize = 1 + 2 * kMaxWords;
static_assert(kSentenceSize == 61, "a sentence record is 61 bytes on disk");

struct Sentence {
  uint8_t count = 0;
  std::array<int16_t, kMaxWords> words{};  // words[0] holds position 1

  // Returns the id at 1-based `position`; raises RangeError outside 1..30.
  int16_t Word(int position) const;
  // Returns a reference to the id at `position`; raises like Word().
  int16_t& WordRef(int position);
  // Sets the id at `position`; raises like Word().
  void SetWord(int position, int16_t id) { WordRef(position) = id; }

  // Returns a zero-filled sentence holding `ids` (at most 30 of them).
  static Sentence Of(std::initializer_list<int16_t> ids);

  friend bool operator==(const Sentence&, const Sentence&) = default;
};

// Raises RangeError when `position` lies outside 1..30.
void CheckWordPosition(int position);

// True when A and B have the same Count and the same ids at 1..count. The
// comparison stops at the first difference; it raises RangeError only when
// it gets past position 30 (both counts equal and above 30).
bool SameSentence(const Sentence& a, const Sentence& b);

// True when `id` occurs among s.words[1..count]. Raises RangeError when the
// scan passes position 30 without finding it.
bool HasWord(int16_t id, const Sentence& s);

// Returns the last 1-based position of `id` in s.words[1..count], or 0.
// Scans every position, so a Count above 30 always raises RangeError.
int WordPosition(int16_t id, const Sentence& s);

namespace sentence_layout {
inline constexpr size_t kCount = 0;
// The offset of the id in 0-based slot `k`, which holds position k + 1.
constexpr size_t WordOffset(int k) { return 1 + 2 * static_cast<size_t>(k); }
// The bytes a sentence of `count` words uses: its count and its ids.
constexpr size_t UsedBytes(int count) { return WordOffset(count); }
static_assert(UsedBytes(kMaxWords) == kSentenceSize);
}  // namespace sentence_layout

// The id in 0-based slot `k` of the sentence image at `sentence`.
// REQUIRES: 0 <= k < 30.
inline int16_t StoredWord(const uint8_t* sentence, int k) {
  return DecodeInt16(sentence + sentence_layout::WordOffset(k));
}

// Writes the 61-byte image of `s` to `out`.
void EncodeSentence(const Sentence& s, uint8_t* out);

// Decodes a 61-byte image. Any Count is kept as stored, even above 30.
Sentence DecodeSentence(const uint8_t* in);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RECORDS_SENTENCE_H_
