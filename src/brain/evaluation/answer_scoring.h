// Scoring one answer against an exchange's right answer.
//
// The one statement of what counts as right: an exchange's right answer is
// its alternate when it has one, else its response when rated fair or
// good; an exchange with neither, or whose right answer holds no word
// token, is not scored. An answer is a hit when its word tokens, in order,
// are the right answer's (punctuation tokens "!,.:;?" aside), and its
// overlap is the F1 of the two multisets of word tokens: twice the words
// they share over the words of both. Tokens are compared by id, so both
// sentences must be in one dictionary (the tokenizer folded their case).
//
// Plain functions of their arguments; safe from any thread.
#ifndef ORVANEL_BRAIN_EVALUATION_ANSWER_SCORING_H_
#define ORVANEL_BRAIN_EVALUATION_ANSWER_SCORING_H_

#include "records/dictionary.h"
#include "records/records.h"
#include "records/sentence.h"

namespace orvanel {

// The sentence `rec` is scored against, or the empty sentence when the
// exchange is not scored.
Sentence RightAnswer(const HistoryRecord& rec);

struct AnswerScore {
  bool scored = false;  // the right answer holds a word
  bool hit = false;
  double overlap = 0;  // 0..1
};

// Scores `answer` against `right` (as RightAnswer returns it), reading
// which ids are punctuation from `words`.
AnswerScore ScoreAnswer(const DictionaryImage& words, const Sentence& answer,
                        const Sentence& right);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_EVALUATION_ANSWER_SCORING_H_
