#include "data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli.h"
#include "files/data_directory_handle.h"
#include "util/errors.h"

namespace orvanel::cli {

namespace {

// Takes the error number as an argument because errno may have changed by the time this is called,
// for instance through close.
[[noreturn]] void FailToRead(const std::string& path, int error) {
  throw IoError(path + ": cannot read: " + std::strerror(error));
}

// Opens the regular file at `path` for reading without blocking and
// returns its descriptor and size, or -1 when it is missing. Raises IoError
// for anything but a regular file (a FIFO must be refused, not waited on).
int OpenRegularFile(const std::string& path, off_t* size) {
  const ResolvedPath at = ResolveDataPath(path.c_str());
  const int fd =
      ::openat(at.directory_fd, at.rest, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return -1;
    FailToRead(path, errno);
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    FailToRead(path, error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw IoError(path + ": is not a regular file; refusing to read it");
  }
  *size = info.st_size;
  return fd;
}

}  // namespace

FileBytes ReadFileBytes(const std::string& path) {
  FileBytes file;
  off_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) return file;
  file.exists = true;
  // Read no more than the file held when it was opened: a file that grows
  // meanwhile (a writer appending) is read as it was.
  file.bytes.resize(static_cast<size_t>(size));
  size_t done = 0;
  // One pread may return less than asked, so the loop goes on from where the last one ended.
  while (done < file.bytes.size()) {
    const ssize_t got =
        ::pread(fd, file.bytes.data() + done, file.bytes.size() - done,
                static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      FailToRead(path, error);
    }
    if (got == 0) break;  // it shrank meanwhile
    done += static_cast<size_t>(got);
  }
  // Cuts off the zero-filled rest when the file turned out shorter than its opening size.
  file.bytes.resize(done);
  ::close(fd);
  return file;
}

RecordStream::RecordStream(const std::string& path, size_t record_size)
    : path_(path), record_size_(record_size) {
  off_t size = 0;
  fd_ = OpenRegularFile(path, &size);
  // The counts keep their defaults of zero for a missing file.
  if (fd_ < 0) return;
  records_ = static_cast<int64_t>(size) / static_cast<int64_t>(record_size);
  trailing_bytes_ = static_cast<size_t>(size) % record_size;
}

RecordStream::~RecordStream() {
  if (fd_ >= 0) ::close(fd_);
}

// The block reader's callback, static so it can be passed as a plain function; self is the stream.
// It returns whole records read, fewer than count if the file ended early.
size_t RecordStream::Read(void* self, int64_t first, size_t count,
                          uint8_t* out) {
  const auto& stream = *static_cast<RecordStream*>(self);
  const size_t want = count * stream.record_size_;
  size_t done = 0;
  while (done < want) {
    // The offset counts from the start of the file: with 10-byte records, first 3 and 4 bytes
    // done, reading goes on at byte 34.
    const ssize_t got = ::pread(
        stream.fd_, out + done, want - done,
        static_cast<off_t>(first * static_cast<int64_t>(stream.record_size_) +
                           static_cast<int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      // Nothing is closed here, since the destructor owns the descriptor.
      FailToRead(stream.path_, errno);
    }
    if (got == 0) break;  // it shrank meanwhile
    done += static_cast<size_t>(got);
  }
  return done / stream.record_size_;
}

void WarnAboutTrailingBytes(const std::string& path, size_t records,
                            size_t trailing) {
  if (trailing == 0) return;
  std::fprintf(stderr,
               "%s: %s record %zu: ignoring a trailing partial record of %zu "
               "bytes\n",
               kToolName, path.c_str(), records, trailing);
}

}  // namespace orvanel::cli
