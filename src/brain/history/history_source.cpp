// RecordBlocks::History lives here, beside the interface it reads, so the
// block reader's own room needs nothing from the history's.

#include "history/history_source.h"

#include "files/record_blocks.h"

namespace orvanel {

namespace {

size_t ReadFromSource(void* source, int64_t first, size_t count, uint8_t* out) {
  // A history index is 32-bit; HistoryCount() never exceeds that range.
  return static_cast<HistorySource*>(source)->ReadHistoryRecords(
      static_cast<int32_t>(first), count, out);
}

}  // namespace

RecordBlocks RecordBlocks::History(HistorySource& history, int64_t count,
                                   size_t block_records) {
  return RecordBlocks(ReadFromSource, &history, kHistoryRecordSize, count,
                      block_records, /*zero_fill=*/true);
}

}  // namespace orvanel
