// SharedHistoryScan: one history read for all the theories of one
// BestResponse.
//
// Within one BestResponse nothing writes the data files, and every theory
// considers the same input. Theories that each scan the whole history for
// that input may therefore take their passes from one scan: the fuzzy
// matchers compute both scan orders in one pass, and the second matcher
// takes the answer the first one's scan left for it.
//
// BestResponse makes a SharedHistoryScan that lives for the whole request
// and enters it in the slot its theories look in (the shared scan of their
// TheoryContext, theories/theory_context.h): the slot holds it while it
// lives. A theory keeps what it computed in an Entry of its own, found by a
// key the theory owns. Outside a BestResponse the slot holds nullptr and
// every theory reads for itself, so each stays usable alone. Entries die
// with the scan, so nothing computed for one request reaches the next.
//
// Scans nest: a scan entered in a slot that holds one already puts the
// earlier one back when it ends. The slot must outlive the scan. Neither
// copied nor moved; one thread only.
#ifndef ORVANEL_BRAIN_HISTORY_SHARED_HISTORY_SCAN_H_
#define ORVANEL_BRAIN_HISTORY_SHARED_HISTORY_SCAN_H_

#include <memory>
#include <utility>
#include <vector>

namespace orvanel {

class SharedHistoryScan {
 public:
  // What one theory keeps for the rest of the request.
  class Entry {
   public:
    virtual ~Entry() = default;
  };

  // Enters this scan in `slot` until it ends.
  explicit SharedHistoryScan(SharedHistoryScan*& slot)
      : slot_(slot), outer_(slot) {
    slot_ = this;
  }
  ~SharedHistoryScan() { slot_ = outer_; }
  SharedHistoryScan(const SharedHistoryScan&) = delete;
  SharedHistoryScan& operator=(const SharedHistoryScan&) = delete;

  // The entry kept under `key`, made with T's default constructor on first
  // use. REQUIRES: every use of one key asks for the same T.
  template <typename T>
  T& EntryFor(const void* key) {
    for (auto& [k, entry] : entries_) {
      if (k == key) return static_cast<T&>(*entry);
    }
    entries_.emplace_back(key, std::make_unique<T>());
    return static_cast<T&>(*entries_.back().second);
  }

 private:
  SharedHistoryScan*& slot_;
  SharedHistoryScan* outer_;
  std::vector<std::pair<const void*, std::unique_ptr<Entry>>> entries_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_HISTORY_SHARED_HISTORY_SCAN_H_
