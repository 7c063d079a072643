#include "util/terminal_text.h"

#include <cstdint>

namespace orvanel {

namespace {

bool InRange(uint8_t byte, uint8_t low, uint8_t high) {
  return byte >= low && byte <= high;
}

// Returns the length of the well-formed UTF-8 sequence at the start of
// `text` (whose first byte is 0x80 or above), or 0 when there is none:
// stray continuation bytes, overlong forms, surrogates and code points
// above U+10FFFF are all ill-formed.
size_t Utf8SequenceLength(std::string_view text) {
  const auto at = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = at(0);
  size_t length = 0;
  uint8_t second_low = 0x80;
  uint8_t second_high = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;   // overlong
    if (lead == 0xED) second_high = 0x9F;  // surrogates
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;   // overlong
    if (lead == 0xF4) second_high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || !InRange(at(1), second_low, second_high)) {
    return 0;
  }
  for (size_t i = 2; i < length; ++i) {
    if (!InRange(at(i), 0x80, 0xBF)) return 0;
  }
  return length;
}

void AppendHexEscape(uint8_t byte, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendHexEscape(byte, out);
      ++i;
    } else if (byte == '\\') {
      out += "\\\\";
      ++i;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
    } else if (const size_t length = Utf8SequenceLength(text.substr(i))) {
      const bool c1_control =
          byte == 0xC2 && static_cast<uint8_t>(text[i + 1]) <= 0x9F;
      for (size_t k = 0; k < length; ++k) {
        if (c1_control) {
          AppendHexEscape(static_cast<uint8_t>(text[i + k]), out);
        } else {
          out += text[i + k];
        }
      }
      i += length;
    } else {
      AppendHexEscape(byte, out);
      ++i;
    }
  }
  return out;
}

}  // namespace orvanel
