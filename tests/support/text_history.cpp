/*
 * Feeds text rows to a brain, with one statement for each sentence so that new words are met in a
 * fixed order.
 */
#include "support/text_history.h"

namespace orvanel::testing {

void AddTextRecords(Brain& brain, std::span<const TextRecord> records) {
  for (const TextRecord& text : records) {
    HistoryRecord rec;
    rec.input = brain.TextToSentence(text.input);
    rec.response = brain.TextToSentence(text.response);
    rec.rating = text.rating;
    rec.alternate = brain.TextToSentence(text.alternate);
    brain.AddHistory(rec);
  }
}

}  // namespace orvanel::testing
