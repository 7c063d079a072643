// The bytes the tokenizer reads, and what it makes of each.
//
// A word letter is a-z, 0-9, '-' or '\'' (A-Z are lowered to a-z first);
// "!,.:;?" are punctuation, each one a token of its own; every other byte
// separates tokens. The tokenizer (Brain::TextToSentence) and the reading
// of typed text both ask here, so what "can be read" means is written once.
#ifndef ORVANEL_BRAIN_TEXT_TOKEN_BYTES_H_
#define ORVANEL_BRAIN_TEXT_TOKEN_BYTES_H_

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

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_TEXT_TOKEN_BYTES_H_
