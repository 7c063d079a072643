#include "util/message_text.h"

namespace orvanel {

namespace {

// The bytes of the character that starts at `at`: a whole UTF-8 sequence,
// or the one byte when none starts there.
size_t CharacterLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0xC0   ? 1
                        : lead < 0xE0 ? 2
                        : lead < 0xF0 ? 3
                        : lead < 0xF8 ? 4
                                      : 1;
  for (size_t k = 1; k < length; ++k) {
    if (at + k >= text.size() ||
        (static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) {
      return 1;
    }
  }
  return length;
}

}  // namespace

std::string CutForMessage(std::string_view text) {
  size_t end = 0;
  for (size_t kept = 0; end < text.size(); ++kept) {
    if (kept == kQuotedCharacters) {
      return std::string(text.substr(0, end)) + kCutMark;
    }
    end += CharacterLength(text, end);
  }
  return std::string(text);
}

}  // namespace orvanel
