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
// On disk a sentence takes 61 bytes: its Count, then the 30 ids (records.h
// holds the layout).
//
// A Sentence is a plain value, copied whole; it is safe to share between
// threads like any value.
#ifndef ORVANEL_BRAIN_RECORDS_SENTENCE_H_
#define ORVANEL_BRAIN_RECORDS_SENTENCE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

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

// Writes the 61-byte image of `s` to `out`.
void EncodeSentence(const Sentence& s, uint8_t* out);

// Decodes a 61-byte image. Any Count is kept as stored, even above 30.
Sentence DecodeSentence(const uint8_t* in);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RECORDS_SENTENCE_H_
