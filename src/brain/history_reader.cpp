#include "history_reader.h"

#include <algorithm>
#include <cstring>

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
    const size_t wanted = static_cast<size_t>(
        std::min<int64_t>(per_block, static_cast<int64_t>(count_) - first));
    block_.assign(wanted * kHistoryRecSize, 0);
    const size_t got = brain_.ReadHistoryRecords(first, wanted, block_.data());
    // Records the read did not deliver are all zero, as GetHistory gives.
    std::memset(block_.data() + got * kHistoryRecSize, 0,
                (wanted - got) * kHistoryRecSize);
    block_first_ = first;
  }
  return block_.data() + static_cast<size_t>(index - first) * kHistoryRecSize;
}

}  // namespace orvanel
