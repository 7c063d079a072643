// Read-only access to the history and rules files for the commands that
// list or rewrite them (dump, export, forget, check).
//
// The brain opens the history for reading and writing and creates it when
// it is missing; these functions only read, so looking never changes a
// file. A file is read whole and split into its fixed-size records; bytes
// after the last whole record (a trailing partial record, which only an
// interrupted write leaves) are counted, not decoded.
//
// Failures to read raise IoError naming the file. A missing file is not an
// error: it reads as empty, with `exists` false.
#ifndef ORVANEL_TOOLS_DATA_FILES_H_
#define ORVANEL_TOOLS_DATA_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records.h"

namespace orvanel::cli {

struct FileBytes {
  bool exists = false;
  std::vector<uint8_t> bytes;
};

// Reads the whole file at `path`, as large as it was when opened. Raises
// IoError, without waiting, for anything but a regular file (a FIFO, a
// device, a directory) or a link to one.
FileBytes ReadFileBytes(const std::string& path);

template <typename Record>
struct RecordsFile {
  bool exists = false;
  std::vector<Record> records;
  std::vector<std::vector<uint8_t>> images;  // the raw bytes of each record
  size_t trailing_bytes = 0;                 // a partial record at the end
};

using HistoryContents = RecordsFile<THistoryRec>;
using RulesContents = RecordsFile<TRuleRec>;

HistoryContents SplitHistory(const FileBytes& file);
RulesContents SplitRules(const FileBytes& file);

// Prints a warning on standard error when `trailing` bytes follow the
// `records` whole records of the file at `path`.
void WarnAboutTrailingBytes(const std::string& path, size_t records,
                            size_t trailing);

inline HistoryContents ReadHistoryFile(const std::string& path) {
  return SplitHistory(ReadFileBytes(path));
}
inline RulesContents ReadRulesFile(const std::string& path) {
  return SplitRules(ReadFileBytes(path));
}

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_DATA_FILES_H_
