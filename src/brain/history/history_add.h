// What "Add To History" did: the outcome of Brain::AddToHistory
// and TryAddHistory.
//
// Adding an exchange is one brain operation that the window, "orvanel-cli
// add", "import" and "chat" all call, so they agree on when a record is
// added and on what a refusal says. The outcome tells the caller whether
// the record reached the file and, when it did not, why, in words a user
// can act on.
#ifndef ORVANEL_BRAIN_HISTORY_HISTORY_ADD_H_
#define ORVANEL_BRAIN_HISTORY_HISTORY_ADD_H_

#include <cstdint>
#include <string>

#include "records/records.h"

namespace orvanel {

// What the window says when the input or the response holds no word.
inline constexpr char kAddRefusal[] =
    "Will only add to history if valid input and response";

// True when "Add To History" adds `rec`: its input and its response each
// hold at least one word.
inline bool IsAddable(const HistoryRecord& rec) {
  return rec.input.count > 0 && rec.response.count > 0;
}

enum class AddStatus {
  kAdded,               // the record is in the file
  kNotAddable,          // the input or the response holds no word
  kHistoryNotOpen,      // the history could not be opened for writing
  kDictionaryNotSaved,  // new words could not be saved, so no record
  kWriteFailed,         // the write itself failed
};

struct AddOutcome {
  AddStatus status = AddStatus::kAdded;
  HistoryRecord record;  // the record as tokenised, added or not
  int32_t index = -1;    // its 0-based index in the file when added
  // For the failures: what went wrong, naming the file and the operating
  // system's reason ("orvanel.hst: cannot write: No space left on device").
  std::string reason;

  bool added() const { return status == AddStatus::kAdded; }

  // The text a user sees when the record was not added: kAddRefusal for a
  // record without words, otherwise the reason with what it means ("...;
  // nothing was added").
  std::string Message() const;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_HISTORY_HISTORY_ADD_H_
