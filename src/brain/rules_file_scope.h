// RulesFileScope: keeps the rules file open for one operation.
//
// The rules theory opens the brain's rules file at the start of Consider
// and Think and must close it before returning, also when an error or a
// stop request ends the operation early. The scope closes it on every path:
// Close() closes and reports a failing close; the destructor closes when
// Close() was not reached and absorbs a failure there, since an error is
// already on its way out.
//
// ScanRules reads the open rules file a block of rules per read call, for
// the scans of Consider, RuleExists and the pattern index.
#ifndef ORVANEL_BRAIN_RULES_FILE_SCOPE_H_
#define ORVANEL_BRAIN_RULES_FILE_SCOPE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "record_file.h"
#include "records.h"

namespace orvanel {

class RulesFileScope {
 public:
  // Rules read per call when scanning the file (126 KiB).
  static constexpr size_t kBlockRecords = 1024;

  explicit RulesFileScope(RecordFile& file) : file_(file) {}
  ~RulesFileScope() {
    try {
      file_.Close();
    } catch (...) {
    }
  }
  RulesFileScope(const RulesFileScope&) = delete;
  RulesFileScope& operator=(const RulesFileScope&) = delete;

  void Close() { file_.Close(); }

 private:
  RecordFile& file_;
};

// Calls visit(index, image) for every whole rule of the open `file` in
// file order, reading a block of rules per call; stops early when visit
// returns true. Returns true when stopped early. Raises IoError.
//
// The block holds at most the rules the file has, and is not zero-filled:
// the visitor sees only rules the read delivered. A scan runs on every
// answer and every Think, so a small rules file costs a small buffer.
template <typename Visit>
bool ScanRules(RecordFile& file, Visit&& visit) {
  const int64_t count = file.Size();
  if (count <= 0) return false;
  const size_t block_records = static_cast<size_t>(std::min<int64_t>(
      count, static_cast<int64_t>(RulesFileScope::kBlockRecords)));
  const auto block =
      std::make_unique_for_overwrite<uint8_t[]>(block_records * kRuleRecSize);
  for (int64_t first = 0; first < count;
       first += static_cast<int64_t>(block_records)) {
    const size_t wanted = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(block_records), count - first));
    const size_t got = file.ReadRecords(first, wanted, block.get());
    for (size_t n = 0; n < got; ++n) {
      if (visit(first + static_cast<int64_t>(n),
                static_cast<const uint8_t*>(block.get() + n * kRuleRecSize))) {
        return true;
      }
    }
    if (got < wanted) break;
  }
  return false;
}

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RULES_FILE_SCOPE_H_
