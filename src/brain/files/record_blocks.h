// RecordBlocks: the one block reader of the history and rules files.
//
// Every scan of the brain's files reads through a RecordBlocks: many
// records per read call (a block of about 750 KiB of history, 126 KiB of
// rules) into a leased buffer (buffer_lease.h), handing out each record's
// image in place, so a scan costs one sequential read of the file and
// decodes nothing its visitor does not ask for. It reads afresh every
// time and keeps nothing beyond its one block, so each scan sees the file
// as it is now.
//
// Two sources (and any other a caller supplies, read like a file), which
// differ in what a read that falls short means:
//
//   History(source, count) a history (history/history_source.h), a block
//                          per ReadHistoryRecords call. A record the source
//                          cannot supply (a failed or short read) reads as
//                          188 zero bytes, the all-zero record of
//                          ReadHistory; nothing raises.
//   File(file, count)      an open RecordFile (the rules file). A failed
//                          read raises IoError; a short read ends the
//                          records there (the file shrank meanwhile).
//
// Records are visited in either order (ForEach) or fetched by index
// (Record), which reloads only when the index leaves the current block.
//
// Use on one thread; the reader borrows the history source or file, which
// must outlive it.
#ifndef ORVANEL_BRAIN_FILES_RECORD_BLOCKS_H_
#define ORVANEL_BRAIN_FILES_RECORD_BLOCKS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "util/buffer_lease.h"

namespace orvanel {

class HistorySource;
class RecordFile;

enum class ScanOrder { kFirstToLast, kLastToFirst };

class RecordBlocks {
 public:
  // Records per read call: 752 KiB of history, 126 KiB of rules.
  static constexpr size_t kHistoryBlockRecords = 4096;
  static constexpr size_t kRulesBlockRecords = 1024;

  // Reads history records 0..count-1 of `history` (count is normally
  // HistoryCount(), asked when the scan starts; a negative one means none).
  // Defined with the interface, in history/history_source.cpp.
  static RecordBlocks History(HistorySource& history, int64_t count,
                              size_t block_records = kHistoryBlockRecords);

  // Reads records 0..count-1 of the open `file`.
  static RecordBlocks File(RecordFile& file, int64_t count,
                           size_t block_records = kRulesBlockRecords);

  // `read(source, first, count, out)` reads up to `count` whole records
  // from `first` into `out` and returns how many it read, fewer only at the
  // end of the records; it raises on failure.
  using ReadFn = size_t (*)(void* source, int64_t first, size_t count,
                            uint8_t* out);

  // Reads records 0..count-1 of `record_size` bytes through `read`, with
  // the semantics of File: a short read ends the records.
  static RecordBlocks Custom(ReadFn read, void* source, size_t record_size,
                             int64_t count, size_t block_records);

  RecordBlocks(const RecordBlocks&) = delete;
  RecordBlocks& operator=(const RecordBlocks&) = delete;

  int64_t count() const { return count_; }
  size_t record_size() const { return record_size_; }
  size_t block_records() const { return block_records_; }

  // Loads records [first, first + n) in one read call and returns the image
  // of the first; the others follow at record_size() intervals. Returns the
  // number of records delivered in `delivered`: n for the history, fewer
  // for a file that ended early. REQUIRES: 0 <= first, n <= block_records().
  // The images stay valid until the next Load or Record.
  const uint8_t* Load(int64_t first, size_t n, size_t* delivered);

  // The image of record `index`. REQUIRES: 0 <= index < count(). A file
  // that no longer holds the record raises IoError.
  const uint8_t* Record(int64_t index);

  // Calls visit(index, image) for records 0..count()-1 in `order`. A
  // visitor that returns bool stops the scan by returning false; one that
  // returns void never stops it. Returns false when stopped early or, for a
  // file, when the file ended before count() records.
  template <typename Visit>
  bool ForEach(ScanOrder order, Visit&& visit);

  // Calls visit(first, images, n) for each block of records in `order`:
  // records first..first+n-1, whose images lie record_size() apart from
  // `images`, for a visitor that takes a whole block at once (it looks at
  // the block's records in `order` itself where the order matters). Blocks
  // cover the same records as ForEach, which is built on this; a visitor
  // that returns bool stops the scan by returning false. Returns false when
  // stopped early or for a file that ended before count() records (going
  // forwards, the records that were there are visited first).
  template <typename Visit>
  bool ForEachBlock(ScanOrder order, Visit&& visit);

 private:
  RecordBlocks(ReadFn read, void* source, size_t record_size, int64_t count,
               size_t block_records, bool zero_fill);

  ReadFn read_;
  void* source_;
  size_t record_size_;
  int64_t count_;
  size_t block_records_;
  bool zero_fill_;  // History: short reads read as zero records
  BufferLease lease_;
  int64_t block_first_ = -1;
  size_t block_delivered_ = 0;
};

template <typename Visit>
bool RecordBlocks::ForEach(ScanOrder order, Visit&& visit) {
  auto call = [&](int64_t index, const uint8_t* image) {
    if constexpr (std::is_void_v<decltype(visit(index, image))>) {
      visit(index, image);
      return true;
    } else {
      return static_cast<bool>(visit(index, image));
    }
  };
  return ForEachBlock(order, [&](int64_t first, const uint8_t* images,
                                 size_t n) {
    if (order == ScanOrder::kFirstToLast) {
      for (size_t k = 0; k < n; ++k) {
        if (!call(first + static_cast<int64_t>(k), images + k * record_size_)) {
          return false;
        }
      }
    } else {
      for (size_t k = n; k-- > 0;) {
        if (!call(first + static_cast<int64_t>(k), images + k * record_size_)) {
          return false;
        }
      }
    }
    return true;
  });
}

template <typename Visit>
bool RecordBlocks::ForEachBlock(ScanOrder order, Visit&& visit) {
  auto call = [&](int64_t first, const uint8_t* images, size_t n) {
    if constexpr (std::is_void_v<decltype(visit(first, images, n))>) {
      visit(first, images, n);
      return true;
    } else {
      return static_cast<bool>(visit(first, images, n));
    }
  };
  const auto per_block = static_cast<int64_t>(block_records_);
  if (order == ScanOrder::kFirstToLast) {
    for (int64_t first = 0; first < count_; first += per_block) {
      const auto n = static_cast<size_t>(std::min(per_block, count_ - first));
      size_t got = 0;
      const uint8_t* block = Load(first, n, &got);
      if (got > 0 && !call(first, block, got)) return false;
      if (got < n) return false;
    }
  } else {
    for (int64_t end = count_; end > 0; end -= per_block) {
      const int64_t first = std::max<int64_t>(0, end - per_block);
      const auto n = static_cast<size_t>(end - first);
      size_t got = 0;
      const uint8_t* block = Load(first, n, &got);
      if (got < n) return false;  // the records at the end are gone
      if (!call(first, block, n)) return false;
    }
  }
  return true;
}

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_FILES_RECORD_BLOCKS_H_
