// LineSpool: numbered lines of text kept on disk rather than in memory.
//
// An import must see every line of its file before it writes anything, and
// then go over the good ones again; a file of a million lines (about 100 MB)
// should not sit in memory meanwhile, and standard input cannot be read
// twice. A LineSpool holds the lines in an unnamed temporary file, which
// vanishes when the spool is destroyed however the process ends, and reads
// them back in the order they were added, as often as needed. Memory stays
// at one buffer and the longest line, whatever the number of lines.
//
// A line is any text (tabs, carriage returns and NUL bytes included) with
// the number its caller gives it, usually its line number in a file.
//
// Add() and Next() raise IoError naming what failed (no temporary file can
// be made, a full disk, a read that comes back short). Use on one thread.
#ifndef ORVANEL_BRAIN_UTIL_LINE_SPOOL_H_
#define ORVANEL_BRAIN_UTIL_LINE_SPOOL_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

class LineSpool {
 public:
  // Makes no file until the first Add().
  LineSpool() = default;
  ~LineSpool();
  LineSpool(LineSpool&& other) noexcept;
  LineSpool& operator=(LineSpool&& other) noexcept;
  LineSpool(const LineSpool&) = delete;
  LineSpool& operator=(const LineSpool&) = delete;

  // Appends `text` as the last line, numbered `number`. May follow reading:
  // the next Rewind() reads it too.
  void Add(int64_t number, std::string_view text);

  // How many lines were added.
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Starts reading again at the first line.
  void Rewind();

  // Reads the next line into `number` and `text`; returns false after the
  // last one. Reading starts at the first line without a Rewind().
  bool Next(int64_t* number, std::string* text);

  // The texts of the first `count` lines (fewer when there are fewer), for
  // a message that shows only some of them. Rewinds.
  std::vector<std::string> First(size_t count);

 private:
  void Close() noexcept;

  std::FILE* file_ = nullptr;
  size_t size_ = 0;
  size_t read_ = 0;           // lines read since the last Rewind()
  uint64_t read_offset_ = 0;  // where line `read_` starts in the file
  bool reading_ = false;      // the file position is at `read_offset_`
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_LINE_SPOOL_H_
