// Read-only access to the history and rules files for the commands that
// list or check them (dump, check).
//
// The brain opens the history for reading and writing and creates it when
// it is missing; these functions only read, so looking never changes a
// file. The dictionary is read whole (ReadFileBytes); the history and the
// rules are streamed a block of records at a time in a fixed amount of
// memory whatever their size (RecordStream), and bytes after the last
// whole record (a trailing partial record, which only an interrupted write
// leaves) are counted, not decoded.
//
// Failures to read raise IoError naming the file. A missing file is not an
// error: it reads as empty, with `exists` false.
#ifndef ORVANEL_TOOLS_DATA_FILES_H_
#define ORVANEL_TOOLS_DATA_FILES_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/record_blocks.h"
#include "records/records.h"

namespace orvanel::cli {

struct FileBytes {
  bool exists = false;
  std::vector<uint8_t> bytes;
};

// Reads the whole file at `path`, as large as it was when opened. Raises
// IoError, without waiting, for anything but a regular file (a FIFO, a
// device, a directory) or a link to one.
FileBytes ReadFileBytes(const std::string& path);

// A history or rules file opened for reading in blocks, as large as it was
// when opened: records appended later are not seen. Reads go through the
// brain's one block reader (record_blocks.h).
class RecordStream {
 public:
  // Opens the file at `path` as ReadFileBytes does, with the same errors;
  // a missing file has no records and exists() false.
  RecordStream(const std::string& path, size_t record_size);
  ~RecordStream();
  RecordStream(const RecordStream&) = delete;
  RecordStream& operator=(const RecordStream&) = delete;

  bool exists() const { return fd_ >= 0; }
  int64_t records() const { return records_; }
  size_t trailing_bytes() const { return trailing_bytes_; }

  // Calls visit(index, image) for each whole record in file order. Raises
  // IoError ("<path>: cannot read: <reason>") when a read fails. Returns
  // the number of records visited: records(), or fewer when the file
  // shrank meanwhile.
  template <typename Visit>
  int64_t ForEach(Visit&& visit) {
    if (fd_ < 0) return 0;
    RecordBlocks blocks =
        RecordBlocks::Custom(&RecordStream::Read, this, record_size_, records_,
                             std::max<size_t>(1, kBlockBytes / record_size_));
    int64_t visited = 0;
    blocks.ForEach(ScanOrder::kFirstToLast,
                   [&](int64_t index, const uint8_t* image) {
                     visit(index, image);
                     ++visited;
                   });
    return visited;
  }

 private:
  static constexpr size_t kBlockBytes = size_t{1} << 20;

  static size_t Read(void* self, int64_t first, size_t count, uint8_t* out);

  std::string path_;
  size_t record_size_;
  int fd_ = -1;
  int64_t records_ = 0;
  size_t trailing_bytes_ = 0;
};

// Prints a warning on standard error when `trailing` bytes follow the
// `records` whole records of the file at `path`.
void WarnAboutTrailingBytes(const std::string& path, size_t records,
                            size_t trailing);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_DATA_FILES_H_
