/*
 * Stores records encoded back to back in one byte vector, so a record's place is its index times
 * the record size and the count follows from the vector's length.
 */
#include "evaluation/memory_history.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace orvanel {

void MemoryHistory::Reserve(size_t records) {
  images_.reserve(records * kHistoryRecordSize);
}

void MemoryHistory::Append(const HistoryRecord& rec) {
  const size_t end = images_.size();
  images_.resize(end + kHistoryRecordSize);
  // The address is taken after the resize, which may have moved the buffer.
  EncodeHistoryRecord(rec, images_.data() + end);
}

int32_t MemoryHistory::HistoryCount() {
  const size_t count = images_.size() / kHistoryRecordSize;
  return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

HistoryRecord MemoryHistory::ReadHistory(int32_t index) {
  // An index out of range yields a default record rather than an error.
  if (index < 0 || index >= HistoryCount()) return HistoryRecord{};
  return DecodeHistoryRecord(images_.data() +
                             static_cast<size_t>(index) * kHistoryRecordSize);
}

size_t MemoryHistory::ReadHistoryRecords(int32_t first, size_t count,
                                         uint8_t* out) {
  const int32_t held = HistoryCount();
  if (first < 0 || first >= held || count == 0) return 0;
  // Cuts the request to what is left: with 10 records held, asking for 5 from 8 copies 2.
  const size_t n = std::min(count, static_cast<size_t>(held - first));
  std::memcpy(out,
              images_.data() + static_cast<size_t>(first) * kHistoryRecordSize,
              n * kHistoryRecordSize);
  return n;
}

}  // namespace orvanel
