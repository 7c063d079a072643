#include "util/buffer_lease.h"

#include <array>

namespace orvanel {

namespace {

// Enough for the deepest nesting of scans: a fuzzy match holds a block
// and its support list, and the rules theory scans after it.
constexpr int kThreadBuffers = 4;

struct ThreadBuffer {
  std::vector<uint8_t> bytes;
  bool leased = false;
};

std::array<ThreadBuffer, kThreadBuffers>& ThisThreadsBuffers() {
  thread_local std::array<ThreadBuffer, kThreadBuffers> buffers;
  return buffers;
}

}  // namespace

BufferLease::BufferLease(size_t expected_size) : buffer_(&own_) {
  auto& buffers = ThisThreadsBuffers();
  // Fitting keeps one large buffer for the large lists rather than growing
  // every buffer of the thread to their size.
  int fitting = -1;
  int largest = -1;
  for (int i = 0; i < kThreadBuffers; ++i) {
    const ThreadBuffer& b = buffers[static_cast<size_t>(i)];
    if (b.leased) continue;
    const size_t size = b.bytes.size();
    if (size >= expected_size &&
        (fitting < 0 ||
         size < buffers[static_cast<size_t>(fitting)].bytes.size())) {
      fitting = i;
    }
    if (largest < 0 ||
        size > buffers[static_cast<size_t>(largest)].bytes.size()) {
      largest = i;
    }
  }
  slot_ = fitting >= 0 ? fitting : largest;
  if (slot_ < 0) return;  // all out: own_ serves
  buffers[static_cast<size_t>(slot_)].leased = true;
  buffer_ = &buffers[static_cast<size_t>(slot_)].bytes;
}

BufferLease::~BufferLease() {
  if (slot_ >= 0)
    ThisThreadsBuffers()[static_cast<size_t>(slot_)].leased = false;
}

void BufferLease::Grow(size_t size) {
  // resize() keeps the bytes already there; the new ones are zeroed once,
  // when the buffer first reaches that size, and reused after that.
  buffer_->resize(size);
}

}  // namespace orvanel
