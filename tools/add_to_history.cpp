/*
 * Turns three texts into a history record and appends a finished record, as two separate steps so
 * that a caller can test the record before storing it.
 */
#include "add_to_history.h"

#include <string>

#include "cli.h"

namespace orvanel::cli {

THistoryRec MakeHistoryRec(TOrvanelBrain& brain, std::string_view input,
                           std::string_view response,
                           std::string_view alternate, uint8_t rating,
                           int32_t response_id) {
  THistoryRec rec;
  rec.Input = brain.TextToSentence(input);
  rec.Response = brain.TextToSentence(response);
  rec.Alternate = brain.TextToSentence(alternate);
  rec.Rating = rating;
  rec.ResponseID = response_id;
  return rec;
}

int32_t AppendRecord(TOrvanelBrain& brain, const THistoryRec& rec) {
  const int32_t index = brain.HistoryCount();
  brain.AddHistory(rec);
  // With 5 records before the call the new one gets index 5, and only a count of 6 shows that it
  // arrived.
  if (brain.HistoryCount() != index + 1) {
    throw CommandError(brain.HistoryFileName() + ": record " +
                       std::to_string(index) + " could not be written");
  }
  return index;
}

}  // namespace orvanel::cli
