// How a fuzz input becomes Orvanel's data files and typed text.
//
// A fuzzer hands over one string of bytes. The functions here cut it into
// the pieces each target needs, so that every byte string is a valid input
// and small inputs still reach deep into the brain. The seed maker uses the
// Encode functions to write the same layout, so this file is the one place
// that knows it.
//
// Dictionary inputs (dictionary_load_fuzzer):
//
//   byte 0    fill: how the rest becomes "orvanel.dic" (DictionaryFill)
//   byte 1..  the start of the file
//
// A real dictionary file is 105002 bytes, far above a fuzzer's useful input
// size, so the fill pads or repeats a short prefix into a full image. The
// "as is" fill writes the bytes unchanged, which gives the short files.
//
// Tokenizer inputs (tokenizer_fuzzer):
//
//   byte 0    bit 0: tokenise on a nearly full dictionary instead of a
//             dictionary of a few words
//   byte 1..  the text
//
// Brain inputs (brain_files_fuzzer):
//
//   byte 0    flags (kNoDictionary, kNoHistory, kNoRules, kReadOnlyHistory
//             in bits 0-3, kReadOnlyFiles and kLockHeld in bits 6-7) and,
//             in bits 4-5, the DictionaryFill of the dictionary section
//   byte 1    seed of the random generator
//   bytes 2-3 length of the dictionary section, little-endian
//   bytes 4-5 length of the history section
//   bytes 6-7 length of the rules section
//   then the three sections in that order, and the rest is the typed text.
//
// A length beyond the bytes that remain takes what remains. A missing
// header byte reads as zero.
#ifndef ORVANEL_FUZZ_FUZZ_INPUT_H_
#define ORVANEL_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvanel::fuzz {

using Bytes = std::vector<uint8_t>;

enum class DictionaryFill : uint8_t {
  kAsIs = 0,            // the bytes are the whole file
  kZeroPadded = 1,      // zeros after the bytes up to one full image
  kRepeated = 2,        // the bytes over and over up to one full image
  kPaddedWithTail = 3,  // a zero-padded image, then the bytes once more
};

// Returns the file that `fill` makes of `bytes`.
Bytes FillDictionary(DictionaryFill fill, std::span<const uint8_t> bytes);
// The same into `file`, reusing its room: a fresh 105 KB buffer for every
// input costs more than filling it.
void FillDictionary(DictionaryFill fill, std::span<const uint8_t> bytes,
                    Bytes& file);

struct DictionaryInput {
  DictionaryFill fill = DictionaryFill::kAsIs;
  Bytes bytes;
};
DictionaryInput DecodeDictionaryInput(std::span<const uint8_t> data);
Bytes EncodeDictionaryInput(const DictionaryInput& input);

struct TokenizerInput {
  bool full_dictionary = false;
  std::string text;
};
TokenizerInput DecodeTokenizerInput(std::span<const uint8_t> data);
Bytes EncodeTokenizerInput(const TokenizerInput& input);

struct BrainInput {
  // Files left out of the workspace.
  static constexpr uint8_t kNoDictionary = 1 << 0;
  static constexpr uint8_t kNoHistory = 1 << 1;
  static constexpr uint8_t kNoRules = 1 << 2;
  // The history opened with HistoryAccess::kReadOnly.
  static constexpr uint8_t kReadOnlyHistory = 1 << 3;
  // The workspace read-only: no file may be written, created or renamed.
  static constexpr uint8_t kReadOnlyFiles = 1 << 6;
  // Another holder has the data directory's lock, under the typed text as
  // its program name, for the whole session.
  static constexpr uint8_t kLockHeld = 1 << 7;
  static constexpr uint8_t kFlagBits = 0xCF;  // all but the fill's bits

  uint8_t flags = 0;
  DictionaryFill dictionary_fill = DictionaryFill::kZeroPadded;
  uint8_t seed = 0;
  Bytes dictionary;  // before the fill
  Bytes history;
  Bytes rules;
  std::string text;

  bool has(uint8_t flag) const { return (flags & flag) != 0; }
};
BrainInput DecodeBrainInput(std::span<const uint8_t> data);
// REQUIRES: each section is at most 65535 bytes.
Bytes EncodeBrainInput(const BrainInput& input);

}  // namespace orvanel::fuzz

#endif  // ORVANEL_FUZZ_FUZZ_INPUT_H_
