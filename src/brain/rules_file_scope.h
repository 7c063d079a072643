// RulesFileScope: keeps the rules file open for one operation.
//
// The rules theory opens the brain's rules file at the start of Consider
// and Think and must close it before returning, also when an error or a
// stop request ends the operation early. The scope closes it on every path:
// Close() closes and reports a failing close; the destructor closes when
// Close() was not reached and absorbs a failure there, since an error is
// already on its way out.
#ifndef ORVANEL_BRAIN_RULES_FILE_SCOPE_H_
#define ORVANEL_BRAIN_RULES_FILE_SCOPE_H_

#include <cstddef>

#include "record_file.h"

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

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RULES_FILE_SCOPE_H_
