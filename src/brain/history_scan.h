// ScanHistory: one pass over the history, a large block per read call.
//
// The theories' scans visit every history record in turn, first to last or
// last to first. ScanHistory reads the records from the brain's history
// file in blocks of several thousand (about 750 KiB per read call) and
// hands each record's 188-byte image to the visitor in scan order, so a
// scan costs one sequential read of the file and nothing is decoded that
// the visitor does not ask for. It reads afresh on every call: nothing is
// cached between scans, and each scan sees the history as it is on disk.
//
// A record the file cannot supply (a failed read) reads as 188 zero bytes,
// the all-zero record of GetHistory. Use on the brain's thread only.
#ifndef ORVANEL_BRAIN_HISTORY_SCAN_H_
#define ORVANEL_BRAIN_HISTORY_SCAN_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brain.h"
#include "records.h"

namespace orvanel {

enum class ScanOrder { kFirstToLast, kLastToFirst };

// Records per read call of a scan.
inline constexpr int32_t kScanBlockRecords = 4096;

namespace internal {

// Reads records [first, first + count) into `buffer`; records the file does
// not deliver are zero.
inline const uint8_t* LoadHistoryBlock(TOrvanelBrain& brain, int32_t first,
                                       int32_t count,
                                       std::vector<uint8_t>& buffer) {
  const size_t bytes = static_cast<size_t>(count) * kHistoryRecSize;
  if (buffer.size() < bytes) buffer.resize(bytes);
  const size_t got =
      brain.ReadHistoryRecords(first, static_cast<size_t>(count), buffer.data());
  std::memset(buffer.data() + got * kHistoryRecSize, 0,
              bytes - got * kHistoryRecSize);
  return buffer.data();
}

// A block buffer for scans on the calling thread. Reusing one buffer saves
// a large allocation, and its page faults, on every scan; a scan that
// starts while another is running on the same thread gets its own.
class ScanBuffer {
 public:
  ScanBuffer();
  ~ScanBuffer();
  ScanBuffer(const ScanBuffer&) = delete;
  ScanBuffer& operator=(const ScanBuffer&) = delete;

  std::vector<uint8_t>& bytes() { return *bytes_; }

 private:
  std::vector<uint8_t>* bytes_;
  std::vector<uint8_t> own_;
  bool leased_ = false;
};

}  // namespace internal

// Calls visit(index, image) for history records 0..count-1 in `order`.
// `count` is normally brain.HistoryCount(), asked when the scan starts.
// Stops early when visit returns false (a visitor returning void never
// stops). Returns false when stopped early.
template <typename Visit>
bool ScanHistory(TOrvanelBrain& brain, int32_t count, ScanOrder order,
                 Visit&& visit) {
  auto call = [&](int32_t index, const uint8_t* image) {
    if constexpr (std::is_void_v<decltype(visit(index, image))>) {
      visit(index, image);
      return true;
    } else {
      return static_cast<bool>(visit(index, image));
    }
  };
  internal::ScanBuffer lease;
  std::vector<uint8_t>& buffer = lease.bytes();
  if (order == ScanOrder::kFirstToLast) {
    for (int32_t first = 0; first < count; first += kScanBlockRecords) {
      const int32_t n = std::min(kScanBlockRecords, count - first);
      const uint8_t* block =
          internal::LoadHistoryBlock(brain, first, n, buffer);
      for (int32_t k = 0; k < n; ++k) {
        if (!call(first + k, block + static_cast<size_t>(k) * kHistoryRecSize)) {
          return false;
        }
      }
    }
  } else {
    for (int32_t end = count; end > 0; end -= kScanBlockRecords) {
      const int32_t first = std::max(0, end - kScanBlockRecords);
      const int32_t n = end - first;
      const uint8_t* block =
          internal::LoadHistoryBlock(brain, first, n, buffer);
      for (int32_t k = n - 1; k >= 0; --k) {
        if (!call(first + k, block + static_cast<size_t>(k) * kHistoryRecSize)) {
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_HISTORY_SCAN_H_
