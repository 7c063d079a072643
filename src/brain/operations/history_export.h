// Exporting the history as lines that an import reads back.
//
// The window's Export... and "orvanel-cli export" both call ExportHistory,
// so they write the same lines and stop at the same damage. Each record
// becomes a HistoryLine (history_lines.h) rendered with the dictionary. The
// export stops, raising ExportRefused, at a record an import could not
// bring back: a rating above 4, a word id the dictionary cannot render, or
// (for the tab-separated form) a word that would need escaping (control
// bytes, a backslash, broken UTF-8: only a damaged dictionary holds one),
// since no import line yields such a word.
//
// The history file is read in blocks, as large as it was when opened, and
// never created or changed. Use on one thread.
#ifndef ORVANEL_BRAIN_OPERATIONS_HISTORY_EXPORT_H_
#define ORVANEL_BRAIN_OPERATIONS_HISTORY_EXPORT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "brain.h"
#include "history/history_lines.h"
#include "util/errors.h"

namespace orvanel {

class ExportRefused : public OrvanelError {
 public:
  using OrvanelError::OrvanelError;
};

enum class ExportForm {
  kImportLines,  // every word must be writable as import text
  kAnyText,      // words are passed on as they are (JSON escapes them)
};

struct ExportSummary {
  int64_t records = 0;
  int64_t trailing_bytes = 0;  // a partial record after the last whole one
};

// Calls visit(index, line) for each record of the history file at
// `history_path`, rendered with the words of the brain `dictionary`
// returns. The history's size is taken before the dictionary is asked for:
// a writer saves words before the records that name them, so every record
// counted names a word the dictionary then holds. A missing file has no
// records. Raises ExportRefused naming the record and field ("orvanel.hst
// record 3 field Rating: 7 is above 4 (run 'orvanel-cli check')"), IoError
// when the file cannot be read.
ExportSummary ExportHistory(
    const std::string& history_path,
    const std::function<const Brain&()>& dictionary, ExportForm form,
    const std::function<void(int64_t index, const HistoryLine& line)>& visit);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_OPERATIONS_HISTORY_EXPORT_H_
