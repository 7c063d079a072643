#include "evaluation/answer_scoring.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "text/token_bytes.h"

namespace orvanel {

namespace {

// The word tokens of `s`, in order: its ids without the punctuation ones.
// An id outside the dictionary's range counts as a word.
std::vector<int16_t> WordTokens(const DictionaryImage& words,
                                const Sentence& s) {
  std::vector<int16_t> tokens;
  const int used = std::min<int>(s.count, kMaxWords);
  for (int i = 0; i < used; ++i) {
    const int16_t id = s.words[static_cast<size_t>(i)];
    if (id >= 1 && id <= kMaxDictionaryWords) {
      const std::string_view text =
          words.words[static_cast<size_t>(id - 1)].text();
      if (text.size() == 1 &&
          ClassifyByte(text[0]) == ByteClass::kPunctuation) {
        continue;
      }
    }
    tokens.push_back(id);
  }
  return tokens;
}

// How many tokens the two multisets share. Sorts both.
size_t SharedTokens(std::vector<int16_t>& a, std::vector<int16_t>& b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::vector<int16_t> shared;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                        std::back_inserter(shared));
  return shared.size();
}

}  // namespace

Sentence RightAnswer(const HistoryRecord& rec) {
  if (rec.alternate.count > 0) return rec.alternate;
  if (rec.rating == kFair || rec.rating == kGood) return rec.response;
  return Sentence{};
}

AnswerScore ScoreAnswer(const DictionaryImage& words, const Sentence& answer,
                        const Sentence& right) {
  AnswerScore score;
  std::vector<int16_t> right_tokens = WordTokens(words, right);
  if (right_tokens.empty()) return score;
  score.scored = true;
  std::vector<int16_t> answer_tokens = WordTokens(words, answer);
  score.hit = answer_tokens == right_tokens;
  const size_t total = answer_tokens.size() + right_tokens.size();
  const size_t shared = SharedTokens(answer_tokens, right_tokens);
  score.overlap =
      2.0 * static_cast<double>(shared) / static_cast<double>(total);
  return score;
}

}  // namespace orvanel
