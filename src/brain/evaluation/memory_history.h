// MemoryHistory: a history held in memory, for scratch brains.
//
// Keeps the 188-byte image of every record appended, so the theories'
// block reads are one copy each, as from the file, and a replay of many
// thousand exchanges stays within a few megabytes. Used by one thread at a
// time, like every HistorySource.
#ifndef ORVANEL_BRAIN_EVALUATION_MEMORY_HISTORY_H_
#define ORVANEL_BRAIN_EVALUATION_MEMORY_HISTORY_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "history/history_source.h"
#include "records/records.h"

namespace orvanel {

class MemoryHistory : public HistorySource {
 public:
  // Makes room for `records` records, so appending them moves nothing.
  void Reserve(size_t records);

  // Appends `rec` after the last record.
  void Append(const HistoryRecord& rec);

  int32_t HistoryCount() override;
  HistoryRecord ReadHistory(int32_t index) override;
  size_t ReadHistoryRecords(int32_t first, size_t count, uint8_t* out) override;

 private:
  std::vector<uint8_t> images_;  // kHistoryRecordSize bytes per record
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_EVALUATION_MEMORY_HISTORY_H_
