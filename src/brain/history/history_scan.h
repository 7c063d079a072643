// ScanHistory: one pass over the history, in blocks, in either order.
//
// The theories' scans visit every history record in turn, first to last or
// last to first. ScanHistory reads them through the one block reader
// (record_blocks.h), several thousand records per read call, and hands
// each record's 188-byte image to the visitor in scan order, so a scan
// costs one sequential read of the file and nothing is decoded that the
// visitor does not ask for. It reads afresh on every call: nothing is
// cached between scans, and each scan sees the history as it is on disk.
//
// A record the file cannot supply (a failed read) reads as 188 zero bytes,
// the all-zero record of ReadHistory; ScanHistory itself never raises. Use
// on the thread of the history source only.
#ifndef ORVANEL_BRAIN_HISTORY_HISTORY_SCAN_H_
#define ORVANEL_BRAIN_HISTORY_HISTORY_SCAN_H_

#include <cstdint>
#include <type_traits>

#include "files/record_blocks.h"
#include "history/history_source.h"

namespace orvanel {

// Calls visit(index, image) for history records 0..count-1 in `order`.
// `count` is normally history.HistoryCount(), asked when the scan starts.
// Stops early when visit returns false (a visitor returning void never
// stops). Returns false when stopped early.
template <typename Visit>
bool ScanHistory(HistorySource& history, int32_t count, ScanOrder order,
                 Visit&& visit) {
  RecordBlocks blocks = RecordBlocks::History(history, count);
  return blocks.ForEach(order, [&](int64_t index, const uint8_t* image) {
    const auto i = static_cast<int32_t>(index);
    if constexpr (std::is_void_v<decltype(visit(i, image))>) {
      visit(i, image);
      return true;
    } else {
      return static_cast<bool>(visit(i, image));
    }
  });
}

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_HISTORY_HISTORY_SCAN_H_
