// The bytes the tokenizer reads, and what it makes of each.
//
// A word letter is a-z, 0-9, '-' or '\'' (A-Z are lowered to a-z first);
// "!,.:;?" are punctuation, each one a token of its own; every other byte
// separates tokens. The tokenizer (Brain::TextToSentence), the reading of
// typed text and import's count of what a line loses all ask here, so what
// "can be read" and what a token is are written once.
#ifndef ORVANEL_BRAIN_TEXT_TOKEN_BYTES_H_
#define ORVANEL_BRAIN_TEXT_TOKEN_BYTES_H_

#include <string>
#include <string_view>

namespace orvanel {

enum class ByteClass { kWord, kPunctuation, kSeparator };

constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// REQUIRES: `c` already lowered (LowerAscii).
constexpr ByteClass ClassifyByte(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
      c == '\'') {
    return ByteClass::kWord;
  }
  switch (c) {
    case '!':
    case ',':
    case '.':
    case ':':
    case ';':
    case '?':
      return ByteClass::kPunctuation;
    default:
      return ByteClass::kSeparator;
  }
}

// Splits `text` into tokens as the tokenizer does: calls on_word(word) for
// each run of word letters, lowered, and on_punctuation(c) for each
// punctuation byte, in the order they stand.
template <typename OnWord, typename OnPunctuation>
void ForEachToken(std::string_view text, OnWord&& on_word,
                  OnPunctuation&& on_punctuation) {
  std::string word;
  word.reserve(32);
  auto end_word = [&] {
    if (word.empty()) return;
    on_word(std::string_view(word));
    word.clear();
  };
  for (const char raw : text) {
    const char c = LowerAscii(raw);
    switch (ClassifyByte(c)) {
      case ByteClass::kWord:
        word.push_back(c);
        break;
      case ByteClass::kPunctuation:
        end_word();
        on_punctuation(c);
        break;
      case ByteClass::kSeparator:
        end_word();
        break;
    }
  }
  end_word();
}

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_TEXT_TOKEN_BYTES_H_
