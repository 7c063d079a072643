/*
 * Turns the raw bytes of a fuzz input into the settings and file contents a check needs, and back
 * again. The decoders pull fields from the front through one Reader, whose position they share, so
 * the order of the reads is the input format. The encoders write the same fields in the same
 * order, and a change to one side needs the same change to the other. FillDictionary is a separate
 * step that expands a short byte string into the contents of a dictionary file.
 */
#include "fuzz_input.h"

#include <algorithm>
#include <stdexcept>

#include "records/dictionary.h"

namespace orvanel::fuzz {

namespace {

// Reads the input front to back; reads past the end give zeros and empty
// pieces, so no byte string is ever rejected.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) : data_(data) {}

  // Past the end the position stays put, so pos_ never exceeds data_.size() and the subtractions
  // in Take and Rest cannot wrap.
  uint8_t Byte() { return pos_ < data_.size() ? data_[pos_++] : 0; }
  uint16_t Uint16() {
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order. Bytes 34 12 give 0x1234.
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  Bytes Take(size_t size) {
    size = std::min(size, data_.size() - pos_);
    Bytes piece(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                data_.begin() + static_cast<std::ptrdiff_t>(pos_ + size));
    pos_ += size;
    return piece;
  }
  Bytes Rest() { return Take(data_.size() - pos_); }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

// Throws instead of truncating: a wrapped size would make the decoder cut this section short and
// misplace those after it.
void AppendUint16(Bytes& out, size_t value) {
  if (value > 0xFFFF) throw std::length_error("fuzz input section too long");
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

// `bytes` must not view `file`, whose contents are replaced before or while `bytes` is read.
void FillDictionary(DictionaryFill fill, std::span<const uint8_t> bytes,
                    Bytes& file) {
  // Built with whole-block copies: a fuzzer calls this for every input, and
  // a short prefix repeated a few bytes at a time would cost more than the
  // load it feeds.
  const size_t image_size = std::max(bytes.size(), kDictionaryFileSize);
  switch (fill) {
    case DictionaryFill::kAsIs:
      file.assign(bytes.begin(), bytes.end());
      break;
    case DictionaryFill::kZeroPadded:
      file.assign(image_size, 0);
      std::copy(bytes.begin(), bytes.end(), file.begin());
      break;
    case DictionaryFill::kRepeated:
      file.assign(image_size, 0);  // all that an empty prefix gives
      // With nothing filled the loop below would copy zero bytes per pass and never end.
      if (bytes.empty()) break;
      std::copy(bytes.begin(), bytes.end(), file.begin());
      // Each pass copies everything filled so far, doubling it.
      for (size_t filled = bytes.size(); filled < file.size();) {
        // The last pass is cut to fit: a 3-byte prefix in a 10-byte file fills 3, 6, then 10
        // bytes.
        const size_t more = std::min(filled, file.size() - filled);
        std::copy_n(file.begin(), more,
                    file.begin() + static_cast<std::ptrdiff_t>(filled));
        filled += more;
      }
      break;
    case DictionaryFill::kPaddedWithTail:
      file.assign(image_size + bytes.size(), 0);
      std::copy(bytes.begin(), bytes.end(), file.begin());
      std::copy(bytes.begin(), bytes.end(),
                file.begin() + static_cast<std::ptrdiff_t>(image_size));
      break;
  }
}

Bytes FillDictionary(DictionaryFill fill, std::span<const uint8_t> bytes) {
  Bytes file;
  FillDictionary(fill, bytes, file);
  return file;
}

DictionaryInput DecodeDictionaryInput(std::span<const uint8_t> data) {
  Reader reader(data);
  DictionaryInput input;
  // The mask maps every byte to 0 to 3, so 0x07 decodes as 3 and encodes again as 0x03.
  input.fill = static_cast<DictionaryFill>(reader.Byte() & 3);
  input.bytes = reader.Rest();
  return input;
}

Bytes EncodeDictionaryInput(const DictionaryInput& input) {
  Bytes out{static_cast<uint8_t>(input.fill)};
  out.insert(out.end(), input.bytes.begin(), input.bytes.end());
  return out;
}

TokenizerInput DecodeTokenizerInput(std::span<const uint8_t> data) {
  Reader reader(data);
  TokenizerInput input;
  input.full_dictionary = (reader.Byte() & 1) != 0;
  const Bytes text = reader.Rest();
  input.text.assign(text.begin(), text.end());
  return input;
}

Bytes EncodeTokenizerInput(const TokenizerInput& input) {
  Bytes out{static_cast<uint8_t>(input.full_dictionary ? 1 : 0)};
  out.insert(out.end(), input.text.begin(), input.text.end());
  return out;
}

BrainInput DecodeBrainInput(std::span<const uint8_t> data) {
  Reader reader(data);
  BrainInput input;
  const uint8_t flags = reader.Byte();
  input.flags = flags & BrainInput::kFlagBits;
  // Bits 4 and 5 hold the fill: 0x25 gives 2.
  input.dictionary_fill = static_cast<DictionaryFill>((flags >> 4) & 3);
  input.seed = reader.Byte();
  const uint16_t dictionary_size = reader.Uint16();
  const uint16_t history_size = reader.Uint16();
  const uint16_t rules_size = reader.Uint16();
  // Sizes may promise more than is left. With sizes 4, 2 and 0 and five bytes remaining, the
  // dictionary gets four, the history one, and the text is empty.
  input.dictionary = reader.Take(dictionary_size);
  input.history = reader.Take(history_size);
  input.rules = reader.Take(rules_size);
  const Bytes text = reader.Rest();
  input.text.assign(text.begin(), text.end());
  return input;
}

Bytes EncodeBrainInput(const BrainInput& input) {
  Bytes out;
  out.push_back(static_cast<uint8_t>(
      (input.flags & BrainInput::kFlagBits) |
      (static_cast<uint8_t>(input.dictionary_fill) & 3) << 4));
  out.push_back(input.seed);
  AppendUint16(out, input.dictionary.size());
  AppendUint16(out, input.history.size());
  AppendUint16(out, input.rules.size());
  out.insert(out.end(), input.dictionary.begin(), input.dictionary.end());
  out.insert(out.end(), input.history.begin(), input.history.end());
  out.insert(out.end(), input.rules.begin(), input.rules.end());
  // The text goes last without a size, since the decoder takes whatever remains; the 65535-byte
  // limit does not apply to it.
  out.insert(out.end(), input.text.begin(), input.text.end());
  return out;
}

}  // namespace orvanel::fuzz
