/*
 * Holds numbered lines in a temporary file and reads them back one at a time. Add creates the file
 * when the first line arrives and writes a header and the text for each line. Next keeps its own
 * count and byte offset apart from the stream's position, and flushes and seeks to that offset
 * whenever `reading_` is clear.
 */
#include "util/line_spool.h"

#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "util/errors.h"

namespace orvanel {

namespace {

// Each line is stored as its number, its length and its bytes, in this
// machine's byte order: the file never outlives the process.
struct LineHeader {
  int64_t number;
  uint64_t length;
};

// Large enough that a spooled import costs few system calls.
constexpr size_t kBufferSize = 1 << 16;

[[noreturn]] void RaiseOsError(const std::string& what, int error) {
  throw IoError(what + ": " + std::strerror(error), error);
}

// Next clears errno before reading, so a non-zero value here stems from that read. A stream error
// without one, or a plain end of file, gets the message about ending early.
[[noreturn]] void RaiseReadError(std::FILE* file) {
  const int error = errno;
  if (std::ferror(file) && error != 0) {
    RaiseOsError("cannot read the held lines back", error);
  }
  throw IoError(
      "cannot read the held lines back: the temporary file ended "
      "early");
}

}  // namespace

LineSpool::~LineSpool() { Close(); }

// The source is left without a file and with zero counts, so its destructor closes nothing and its
// Next returns false.
LineSpool::LineSpool(LineSpool&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      read_(std::exchange(other.read_, 0)),
      read_offset_(std::exchange(other.read_offset_, 0)),
      reading_(std::exchange(other.reading_, false)) {}

LineSpool& LineSpool::operator=(LineSpool&& other) noexcept {
  // Without this test a self-move would close the file and lose the lines.
  if (this != &other) {
    Close();
    file_ = std::exchange(other.file_, nullptr);
    size_ = std::exchange(other.size_, 0);
    read_ = std::exchange(other.read_, 0);
    read_offset_ = std::exchange(other.read_offset_, 0);
    reading_ = std::exchange(other.reading_, false);
  }
  return *this;
}

void LineSpool::Close() noexcept {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void LineSpool::Add(int64_t number, std::string_view text) {
  if (file_ == nullptr) {
    file_ = std::tmpfile();
    if (file_ == nullptr) {
      RaiseOsError("cannot make a temporary file to hold the lines", errno);
    }
    // The buffer must be set before any other operation on the stream.
    std::setvbuf(file_, nullptr, _IOFBF, kBufferSize);
  }
  // Between reading and writing a stream must be positioned anew.
  if (reading_ && ::fseeko(file_, 0, SEEK_END) != 0) {
    RaiseOsError("cannot hold the lines in a temporary file", errno);
  }
  reading_ = false;
  const LineHeader header{number, text.size()};
  if (std::fwrite(&header, sizeof header, 1, file_) != 1 ||
      std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    RaiseOsError("cannot hold the lines in a temporary file", errno);
  }
  ++size_;
}

void LineSpool::Rewind() {
  read_ = 0;
  read_offset_ = 0;
  reading_ = false;
}

bool LineSpool::Next(int64_t* number, std::string* text) {
  // Also covers a spool that never got a line: `size_` rises only after a write, so past this
  // point `file_` is open.
  if (read_ >= size_) return false;
  if (!reading_) {
    // Writes still in the buffer must reach the file before it is read.
    if (std::fflush(file_) != 0 ||
        ::fseeko(file_, static_cast<off_t>(read_offset_), SEEK_SET) != 0) {
      RaiseOsError("cannot read the held lines back", errno);
    }
    reading_ = true;
  }
  LineHeader header;
  errno = 0;
  if (std::fread(&header, sizeof header, 1, file_) != 1) RaiseReadError(file_);
  text->resize(static_cast<size_t>(header.length));
  if (std::fread(text->data(), 1, text->size(), file_) != text->size()) {
    RaiseReadError(file_);
  }
  *number = header.number;
  ++read_;
  read_offset_ += sizeof header + header.length;
  return true;
}

// Rewinds on both sides, so a reading in progress loses its place and a following Next starts from
// the first line. The size test comes first, so a count of 0 reads nothing.
std::vector<std::string> LineSpool::First(size_t count) {
  std::vector<std::string> texts;
  Rewind();
  int64_t number = 0;
  std::string text;
  while (texts.size() < count && Next(&number, &text)) {
    texts.push_back(std::move(text));
  }
  Rewind();
  return texts;
}

}  // namespace orvanel
