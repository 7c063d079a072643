/*
 * Puts the brain's stored explanation and last Think into words. DescribeLastAnswer makes a row
 * for each theory, whether it answered or not, then picks the summary by the kind of response and
 * by whether a theory was kept. LastThinkLine is independent of it and reads only last_think().
 */
#include "last_answer.h"

#include "knowledge_text.h"
#include "response_explanation.h"

namespace orvanel::ui {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A theory without an answer gives an empty cell. When the sentence cannot be put into text, the
// error's message fills the cell, so the other rows still appear.
QString AnswerText(const Brain& brain, const TheoryAnswer& theory) {
  if (!theory.answer) return {};
  try {
    return QString::fromStdString(brain.SentenceToText(*theory.answer));
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());  // a damaged rule or record
  }
}

QString IdList(const std::vector<int32_t>& ids) {
  QStringList list;
  for (const int32_t id : ids) list << QString::number(id);
  return list.join(QStringLiteral(", "));
}

}  // namespace

LastAnswer DescribeLastAnswer(Brain& brain) {
  const ResponseExplanation& why = brain.explanation();
  LastAnswer answer;
  for (size_t i = 0; i < why.theories.size(); ++i) {
    const TheoryAnswer& theory = why.theories[i];
    // The window places these cells by position, so their order must match kAnswerColumns.
    answer.rows.push_back(
        {QString::number(theory.id), QString::fromStdString(theory.name),
         QString::number(theory.surety), AnswerText(brain, theory),
         why.kept == i ? Text(text::kKeptMark) : QString()});
  }
  const TheoryAnswer* kept = why.Kept();
  switch (why.kind) {
    case ResponseExplanation::Kind::kNone:
      answer.summary = Text(text::kNoAnswerYet);
      break;
    case ResponseExplanation::Kind::kWild:
      answer.summary = kept ? Text(text::kWildDrawn)
                                  .arg(kept->id)
                                  .arg(QString::fromStdString(kept->name))
                            : Text(text::kNoTheoryAnswered);
      break;
    case ResponseExplanation::Kind::kBest:
      if (!kept) {
        answer.summary = Text(text::kNoTheoryAnswered);
      } else if (why.Tie()) {
        // With theories 2 and 5 tied at surety 80 and 5 kept, the text receives 80, "2, 5" and 5.
        answer.summary = Text(text::kChosenTie)
                             .arg(kept->surety)
                             .arg(IdList(why.TiedIds()))
                             .arg(kept->id);
      } else {
        answer.summary =
            Text(text::kChosenHighest).arg(kept->surety).arg(kept->id);
      }
      break;
  }
  return answer;
}

QString LastThinkLine(const Brain& brain) {
  if (!brain.last_think()) return Text(text::kNoThinkYet);
  return Text(text::kLastThink)
      .arg(QString::fromStdString(brain.last_think()->Describe()));
}

}  // namespace orvanel::ui
