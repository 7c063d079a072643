// The brain's tokenizer (text to sentence) and renderer (sentence to text).

#include <algorithm>

#include "brain.h"
#include "text/token_bytes.h"
#include "util/errors.h"

namespace orvanel {

Sentence Brain::TextToSentence(std::string_view text) {
  Sentence sentence;
  ForEachToken(
      text, [&](std::string_view word) { AddWord(word, sentence); },
      [&](char mark) { AddWord(std::string_view(&mark, 1), sentence); });
  return sentence;
}

void Brain::AddWord(std::string_view token, Sentence& sentence) {
  token = token.substr(0, kMaxWordLength);
  // The sentence limit is tested before the dictionary is touched, so the
  // words after the thirtieth never enter the dictionary.
  if (sentence.count >= kMaxWords) return;
  int id = WordId(token);
  if (id == 0) {
    if (dictionary_.word_count >= kMaxDictionaryWords) return;
    ++dictionary_.word_count;
    dictionary_.words[dictionary_.word_count - 1] = WordEntry::From(token);
    word_list_.Add(std::string(token));
    dictionary_changed_ = true;
    id = dictionary_.word_count;
  }
  ++sentence.count;
  sentence.SetWord(sentence.count, static_cast<int16_t>(id));
}

std::string Brain::SentenceToText(const Sentence& s) const {
  std::string text;
  // Room for the longest words and a space after each, so the text is
  // built without growing.
  text.reserve(static_cast<size_t>(std::max<int>(s.count, 0)) *
               (kMaxWordLength + 1));
  for (int i = 1; i <= s.count; ++i) {
    text += WordText(s.Word(i));
    if (i < s.count) {
      const std::string_view next = WordText(s.Word(i + 1));
      const bool joins =
          !next.empty() && (next[0] == '!' || next[0] == '.' || next[0] == '?');
      if (!joins) text += ' ';
    }
  }
  return text;
}

}  // namespace orvanel
