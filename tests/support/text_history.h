// Test histories written as text.
//
// A test that needs a history with a given shape lists its records as
// text, in a table of TextRecord, and adds them through a brain, which
// turns their words into ids (new words enter its dictionary in the order
// the records list them: input, response, alternate, record by record).
// The brain belongs to the caller; nothing is kept here.
#ifndef ORVANEL_TESTS_SUPPORT_TEXT_HISTORY_H_
#define ORVANEL_TESTS_SUPPORT_TEXT_HISTORY_H_

#include <cstdint>
#include <span>

#include "brain.h"

namespace orvanel::testing {

// One history record as text; an empty alternate is no alternate.
struct TextRecord {
  const char* input;
  const char* response;
  uint8_t rating;
  const char* alternate;
};

// Appends `records` to the history `brain` has open (response id 0). The
// dictionary is not saved.
void AddTextRecords(Brain& brain, std::span<const TextRecord> records);

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_SUPPORT_TEXT_HISTORY_H_
