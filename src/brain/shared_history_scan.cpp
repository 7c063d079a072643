#include "shared_history_scan.h"

namespace orvanel {

namespace {

SharedHistoryScan*& Innermost() {
  thread_local SharedHistoryScan* innermost = nullptr;
  return innermost;
}

}  // namespace

SharedHistoryScan::SharedHistoryScan(const TOrvanelBrain& brain)
    : brain_(brain), outer_(Innermost()) {
  Innermost() = this;
}

SharedHistoryScan::~SharedHistoryScan() { Innermost() = outer_; }

SharedHistoryScan* SharedHistoryScan::Active(const TOrvanelBrain& brain) {
  for (SharedHistoryScan* scan = Innermost(); scan != nullptr;
       scan = scan->outer_) {
    if (&scan->brain_ == &brain) return scan;
  }
  return nullptr;
}

}  // namespace orvanel
