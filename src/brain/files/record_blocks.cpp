/*
 * Reads fixed-size records a block at a time through a function pointer and an untyped source, so
 * that one reader serves different sources. Load fills the leased buffer and notes which block it
 * holds and how many records arrived; Record uses that note to decide whether to read again.
 */
#include "files/record_blocks.h"

#include <cstring>
#include <string>

#include "files/record_file.h"
#include "util/errors.h"

namespace orvanel {

namespace {

// Fits RecordFile to ReadFn; `source` must be a RecordFile, as File() passes it.
size_t ReadFile(void* source, int64_t first, size_t count, uint8_t* out) {
  return static_cast<RecordFile*>(source)->ReadRecords(first, count, out);
}

}  // namespace

// A negative count becomes 0, and the block size is held between 1 and the count: 10 records with
// blocks of 1024 give blocks of 10, and no records give 1, which keeps the division in Record
// valid.
RecordBlocks::RecordBlocks(ReadFn read, void* source, size_t record_size,
                           int64_t count, size_t block_records, bool zero_fill)
    : read_(read),
      source_(source),
      record_size_(record_size),
      count_(std::max<int64_t>(count, 0)),
      // A block never holds more than the whole file: a small file costs a
      // small read.
      block_records_(static_cast<size_t>(std::max<int64_t>(
          1, std::min(static_cast<int64_t>(std::max<size_t>(block_records, 1)),
                      count_)))),
      zero_fill_(zero_fill),
      lease_(block_records_ * record_size) {}

RecordBlocks RecordBlocks::File(RecordFile& file, int64_t count,
                                size_t block_records) {
  return RecordBlocks(ReadFile, &file, file.record_size(), count, block_records,
                      /*zero_fill=*/false);
}

RecordBlocks RecordBlocks::Custom(ReadFn read, void* source, size_t record_size,
                                  int64_t count, size_t block_records) {
  return RecordBlocks(read, source, record_size, count, block_records,
                      /*zero_fill=*/false);
}

const uint8_t* RecordBlocks::Load(int64_t first, size_t n, size_t* delivered) {
  uint8_t* block = lease_.Bytes(n * record_size_);
  const size_t got = n == 0 ? 0 : read_(source_, first, n, block);
  // The buffer is reused, so the missing tail would otherwise show records of an earlier block.
  if (zero_fill_ && got < n) {
    std::memset(block + got * record_size_, 0, (n - got) * record_size_);
    *delivered = n;
  } else {
    *delivered = got;
  }
  block_first_ = first;
  block_delivered_ = *delivered;
  return block;
}

const uint8_t* RecordBlocks::Record(int64_t index) {
  const auto per_block = static_cast<int64_t>(block_records_);
  // Blocks start at multiples of the block size: with 1024 per block, index 2500 lies in the block
  // from 2048, at offset 452.
  const int64_t first = index - index % per_block;
  if (first != block_first_) {
    size_t got = 0;
    Load(first, static_cast<size_t>(std::min(per_block, count_ - first)), &got);
  }
  const auto offset = static_cast<size_t>(index - first);
  if (offset >= block_delivered_) {
    // The source is known to be a RecordFile only when ReadFile is its reader; a custom source
    // gets a message without a path.
    const std::string file =
        read_ == ReadFile ? static_cast<RecordFile*>(source_)->path() + ": "
                          : std::string();
    throw IoError(file + "cannot read record " + std::to_string(index) +
                  ": the file got shorter");
  }
  return lease_.Bytes(0) + offset * record_size_;
}

}  // namespace orvanel
