// OpenRulesFile: keeps the rules file open for one operation.
//
// The rules theory opens its rules file at the start of Consider
// and Think and must close it before returning, also when an error or a
// stop request ends the operation early. It closes the file on every path:
// Close() closes and reports a failing close; the destructor closes when
// Close() was not reached and absorbs a failure there, since an error is
// already on its way out.
//
// ScanRules reads the open rules file a block of rules per read call, for
// the scans of Consider, RuleExists and the pattern index.
#ifndef ORVANEL_BRAIN_RULES_OPEN_RULES_FILE_H_
#define ORVANEL_BRAIN_RULES_OPEN_RULES_FILE_H_

#include <cstdint>

#include "files/record_blocks.h"
#include "files/record_file.h"
#include "records/records.h"

namespace orvanel {

class OpenRulesFile {
 public:
  explicit OpenRulesFile(RecordFile& file) : file_(file) {}
  ~OpenRulesFile() {
    try {
      file_.Close();
    } catch (...) {
    }
  }
  OpenRulesFile(const OpenRulesFile&) = delete;
  OpenRulesFile& operator=(const OpenRulesFile&) = delete;

  void Close() { file_.Close(); }

 private:
  RecordFile& file_;
};

// Calls visit(index, image) for every whole rule of the open `file` in
// file order, through the one block reader (record_blocks.h); stops early
// when visit returns true. Returns true when stopped early. Raises IoError.
// A file that shrinks during the scan ends it at its new end.
template <typename Visit>
bool ScanRules(RecordFile& file, Visit&& visit) {
  RecordBlocks blocks = RecordBlocks::File(file, file.Size());
  bool stopped = false;
  blocks.ForEach(ScanOrder::kFirstToLast,
                 [&](int64_t index, const uint8_t* image) {
                   stopped = static_cast<bool>(visit(index, image));
                   return !stopped;
                 });
  return stopped;
}

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RULES_OPEN_RULES_FILE_H_
