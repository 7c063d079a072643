// HistoryReader: block-wise access to the history for the theories' scans.
//
// A scan over the history (forwards, backwards or at random) asks for
// records by index; the reader fetches them from the brain's history file
// a block of many records per read call and hands out the 188-byte images.
// It reads afresh for every scan and caches nothing beyond its one block,
// so a record appended before the scan starts is seen by it, exactly as
// with one GetHistory per record.
//
// A record that the file cannot supply (a failed read) reads as 188 zero
// bytes, the all-zero record of GetHistory. Use on the brain's thread only.
#ifndef ORVANEL_BRAIN_HISTORY_READER_H_
#define ORVANEL_BRAIN_HISTORY_READER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "brain.h"
#include "records.h"

namespace orvanel {

class HistoryReader {
 public:
  static constexpr size_t kDefaultBlockRecords = 2048;  // 376 KiB

  // Reads records 0..count-1 of `brain`'s history; `count` is normally
  // brain.HistoryCount() asked at the start of the scan.
  HistoryReader(TOrvanelBrain& brain, int32_t count,
                size_t block_records = kDefaultBlockRecords);

  int32_t count() const { return count_; }

  // Returns the image of record `index`. REQUIRES: 0 <= index < count().
  // The pointer stays valid until the next call.
  const uint8_t* Record(int32_t index);

  // Decodes record `index` whole.
  THistoryRec Get(int32_t index) { return DecodeHistoryRec(Record(index)); }

 private:
  TOrvanelBrain& brain_;
  int32_t count_;
  size_t block_records_;
  std::vector<uint8_t> block_;
  int32_t block_first_ = -1;  // index of the first record in block_
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_HISTORY_READER_H_
