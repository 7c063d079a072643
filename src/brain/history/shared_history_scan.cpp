/*
 * Keeps a per-thread chain of live scans, linked through outer_, in which Active finds the
 * innermost one for a brain; scans must therefore end in reverse order of their creation.
 */
#include "history/shared_history_scan.h"

namespace orvanel {

namespace {

SharedHistoryScan*& Innermost() {
  thread_local SharedHistoryScan* innermost = nullptr;
  return innermost;
}

}  // namespace

SharedHistoryScan::SharedHistoryScan(const Brain& brain)
    : brain_(brain), outer_(Innermost()) {
  Innermost() = this;
}

SharedHistoryScan::~SharedHistoryScan() { Innermost() = outer_; }

SharedHistoryScan* SharedHistoryScan::Active(const Brain& brain) {
  for (SharedHistoryScan* scan = Innermost(); scan != nullptr;
       scan = scan->outer_) {
    if (&scan->brain_ == &brain) return scan;
  }
  return nullptr;
}

}  // namespace orvanel
