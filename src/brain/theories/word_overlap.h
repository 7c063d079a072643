// WordOverlap: how many words of each history record's input occur in one
// considered input, for a whole block of records at a time.
//
// This is the count m of the fuzzy matchers' RecordScore: the number of
// positions 1..count of the record's input whose id occurs somewhere among
// the considered input's ids (plain equality of the 16-bit ids; a word
// twice in the record counts twice, twice in the input adds nothing more).
// Every record of a history scan goes through it, so it compares each
// record's stored words with the input's distinct words several at a time,
// without a branch that depends on the record, and never decodes a record.
//
// Built once per considered input; a plain value afterwards, read-only, so
// one instance may be used from several threads.
#ifndef ORVANEL_BRAIN_THEORIES_WORD_OVERLAP_H_
#define ORVANEL_BRAIN_THEORIES_WORD_OVERLAP_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "records/sentence.h"

namespace orvanel {

class WordOverlap {
 public:
  // How the words are compared. kFastest takes the fastest way this
  // processor has for the input (each record's words against each distinct
  // input word, 16 or 32 at a time, while the input has few distinct words;
  // one bit look-up per stored word otherwise). The others force one way,
  // for tests; they fall back to kOneByOne where the processor lacks them.
  enum class Method { kFastest, kOneByOne, kCompared128, kCompared256 };

  // REQUIRES: input.count <= 30 (the matchers treat a longer, damaged input
  // on their own).
  explicit WordOverlap(const Sentence& input, Method method = Method::kFastest);

  // True when this processor counts by `method` itself.
  static bool Available(Method method);

  // For the `n` history record images at `records` (188 bytes apart), in
  // index order, writes each record's overlap with the input to shared[k].
  // Returns false when some record's input claims more than 30 words; the
  // counts written are then unspecified and the caller looks at that block
  // record by record.
  bool CountRecords(const uint8_t* records, size_t n, uint8_t* shared) const;

  // The overlap of the sentence image at `sentence` with the input.
  // REQUIRES: its Count is at most 30.
  int CountSentence(const uint8_t* sentence) const;

 private:
  bool CountRecordsOneByOne(const uint8_t* records, size_t n,
                            uint8_t* shared) const;

  // The input's distinct ids as unsigned 16-bit values, and the same set
  // as a bit per possible id.
  std::array<uint16_t, kMaxWords> distinct_{};
  int distinct_count_ = 0;
  Method method_;
  std::array<uint64_t, 65536 / 64> bits_{};
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THEORIES_WORD_OVERLAP_H_
