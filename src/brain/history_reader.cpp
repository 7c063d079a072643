#include "history_reader.h"

#include <algorithm>

#include "history_scan.h"

namespace orvanel {

HistoryReader::HistoryReader(TOrvanelBrain& brain, int32_t count,
                             size_t block_records)
    : brain_(brain),
      count_(std::max<int32_t>(count, 0)),
      block_records_(std::max<size_t>(block_records, 1)) {}

const uint8_t* HistoryReader::Record(int32_t index) {
  const auto per_block = static_cast<int32_t>(block_records_);
  const int32_t first = index - index % per_block;
  if (first != block_first_) {
    internal::LoadHistoryBlock(brain_, first,
                               std::min(per_block, count_ - first), block_);
    block_first_ = first;
  }
  return block_.data() + static_cast<size_t>(index - first) * kHistoryRecSize;
}

}  // namespace orvanel
