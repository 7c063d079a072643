// HistorySource: the history as the theories and the block reader see it.
//
// A source counts its records and reads them, one at a time or many per
// call, as 188-byte images (records.h). The brain implements it over the
// history file; a scratch history kept in memory can implement it as well,
// so a theory learns from whatever history it is handed. The scans read
// through RecordBlocks::History (files/record_blocks.h), which asks the
// source for a whole block per call, never a record at a time.
//
// None of the operations raises: a record the source cannot supply reads
// as the all-zero record. Whoever hands out a source keeps it alive while
// its readers run; a source is used by one thread at a time.
#ifndef ORVANEL_BRAIN_HISTORY_HISTORY_SOURCE_H_
#define ORVANEL_BRAIN_HISTORY_HISTORY_SOURCE_H_

#include <cstddef>
#include <cstdint>

#include "records/records.h"

namespace orvanel {

class HistorySource {
 public:
  virtual ~HistorySource() = default;

  // The number of whole records, asked afresh; 0 when there are none or
  // the number cannot be read.
  virtual int32_t HistoryCount() = 0;

  // The record at 0-based `index`, or the all-zero record when the index
  // is out of range or the read fails.
  virtual HistoryRecord ReadHistory(int32_t index) = 0;

  // Reads up to `count` records from `first` into `out` (188 bytes each) in
  // one call and returns how many whole records it read; 0 on any failure.
  virtual size_t ReadHistoryRecords(int32_t first, size_t count,
                                    uint8_t* out) = 0;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_HISTORY_HISTORY_SOURCE_H_
