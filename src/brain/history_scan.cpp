#include "history_scan.h"

namespace orvanel::internal {

namespace {

struct ThreadBuffer {
  std::vector<uint8_t> bytes;
  bool in_use = false;
};

ThreadBuffer& ThisThreadsBuffer() {
  thread_local ThreadBuffer buffer;
  return buffer;
}

}  // namespace

ScanBuffer::ScanBuffer() {
  ThreadBuffer& shared = ThisThreadsBuffer();
  if (shared.in_use) {
    bytes_ = &own_;
  } else {
    shared.in_use = true;
    leased_ = true;
    bytes_ = &shared.bytes;
  }
}

ScanBuffer::~ScanBuffer() {
  if (leased_) ThisThreadsBuffer().in_use = false;
}

}  // namespace orvanel::internal
