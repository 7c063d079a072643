/*
 * Reads and writes fixed-size records through POSIX descriptors and reports failures as an IoError
 * that names the path. Assign sets the path and record size, and one of the open calls must then
 * succeed before records can be used. Read and Write share a record position, which Seek sets and
 * they advance; ReadRecords takes its own start and leaves that position alone. A process-wide
 * hook can make operations fail on purpose, so tests can reach the error paths.
 * WriteFileAtomically stands apart: it replaces a whole file through a temporary one.
 */
#include "record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "errors.h"

namespace orvanel {

namespace {

// Guards fault_hook; the flag below lets the usual case, no hook, skip the lock.
std::mutex hook_mutex;
IoFaultHook fault_hook;
std::atomic<bool> hook_installed{false};

// Returns true when the test hook asks this operation to fail.
bool FaultInjected(const std::string& path, const char* operation) {
  if (!hook_installed.load(std::memory_order_acquire)) return false;
  IoFaultHook hook;
  {
    // The hook is copied under the lock and called after its release, so a hook may itself call
    // SetIoFaultHook without deadlock.
    std::lock_guard lock(hook_mutex);
    hook = fault_hook;
  }
  // The copy can be empty if the hook was removed after the flag was read.
  return hook && hook(path, operation);
}

std::string Describe(const std::string& path, const char* operation,
                     int error) {
  return path + ": cannot " + operation + ": " + std::strerror(error);
}

// Reads exactly `size` bytes at `offset` unless the file ends first; returns
// the number of bytes read, or -1 with errno set.
ssize_t ReadFully(int fd, void* out, size_t size, off_t offset) {
  auto* bytes = static_cast<unsigned char*>(out);
  size_t done = 0;
  // pread may return fewer bytes than asked, so the loop goes on from `done`; a call interrupted
  // by a signal is repeated.
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes + done, size - done,
                              offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool WriteFully(int fd, const void* data, size_t size, off_t offset) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, bytes + done, size - done,
                               offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // No progress without an error could loop forever; it becomes ENOSPC so that callers find a
    // meaningful errno.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void SetIoFaultHook(IoFaultHook hook) {
  std::lock_guard lock(hook_mutex);
  fault_hook = std::move(hook);
  hook_installed.store(static_cast<bool>(fault_hook),
                       std::memory_order_release);
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : path_(std::move(other.path_)),
      record_size_(other.record_size_),
      fd_(std::exchange(other.fd_, -1)),
      position_(other.position_) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    record_size_ = other.record_size_;
    // The source is left closed, so two objects never close the same descriptor.
    fd_ = std::exchange(other.fd_, -1);
    position_ = other.position_;
  }
  return *this;
}

void RecordFile::Assign(const std::string& path, size_t record_size) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  path_ = path;
  // A size of 0 becomes 1, because Size and ReadRecords divide by it.
  record_size_ = record_size == 0 ? 1 : record_size;
  position_ = 0;
}

void RecordFile::Fail(const char* operation, int error) const {
  throw IoError(Describe(path_, operation, error));
}

void RecordFile::RequireOpen(const char* operation) const {
  if (fd_ < 0) Fail(operation, EBADF);
}

void RecordFile::Open(int flags, const char* operation) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (FaultInjected(path_, "open")) Fail(operation, EIO);
  int fd;
  do {
    fd = ::open(path_.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail(operation, errno);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    // close may change errno, so the fstat error is kept first.
    const int error = errno;
    ::close(fd);
    Fail(operation, error);
  }
  // Opening a directory for reading succeeds, so it has to be refused here.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    Fail(operation, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  }
  // Set only after the checks above have passed: a failed Open leaves the object closed.
  fd_ = fd;
  position_ = 0;
}

void RecordFile::OpenExisting() {
  Open(O_RDWR, "open for reading and writing");
}

void RecordFile::OpenForReading() { Open(O_RDONLY, "open for reading"); }

void RecordFile::CreateOrTruncate() {
  Open(O_RDWR | O_CREAT | O_TRUNC, "create");
}

void RecordFile::Seek(int64_t record) {
  RequireOpen("seek");
  if (record < 0) Fail("seek to a negative record", EINVAL);
  position_ = record;
}

void RecordFile::Read(void* record) {
  RequireOpen("read");
  if (FaultInjected(path_, "read")) Fail("read", EIO);
  const off_t offset = static_cast<off_t>(position_ * record_size_);
  const ssize_t n = ReadFully(fd_, record, record_size_, offset);
  if (n < 0) Fail("read", errno);
  // With 188-byte records and a 400-byte file, record 2 starts at byte 376 and yields only 24
  // bytes: this throws, and the position stays at 2.
  if (static_cast<size_t>(n) != record_size_) {
    throw IoError(path_ + ": cannot read record " + std::to_string(position_) +
                  ": read beyond the end of the file");
  }
  ++position_;
}

void RecordFile::Write(const void* record) {
  RequireOpen("write");
  if (FaultInjected(path_, "write")) Fail("write", EIO);
  const off_t offset = static_cast<off_t>(position_ * record_size_);
  if (!WriteFully(fd_, record, record_size_, offset)) Fail("write", errno);
  ++position_;
}

size_t RecordFile::ReadRecords(int64_t first, size_t count, void* out) {
  RequireOpen("read");
  if (first < 0) Fail("read a negative record", EINVAL);
  if (FaultInjected(path_, "read")) Fail("read", EIO);
  const off_t offset = static_cast<off_t>(first * record_size_);
  const ssize_t n = ReadFully(fd_, out, count * record_size_, offset);
  if (n < 0) Fail("read", errno);
  // The division drops a partial last record: 400 bytes at 188 each count as 2, though the other
  // 24 bytes are in `out` too.
  return static_cast<size_t>(n) / record_size_;
}

int64_t RecordFile::Size() const {
  RequireOpen("get the size");
  if (FaultInjected(path_, "size")) Fail("get the size", EIO);
  struct stat info;
  if (::fstat(fd_, &info) != 0) Fail("get the size", errno);
  return static_cast<int64_t>(info.st_size) /
         static_cast<int64_t>(record_size_);
}

void RecordFile::Sync() {
  RequireOpen("flush");
  if (FaultInjected(path_, "sync")) Fail("flush", EIO);
  if (::fsync(fd_) != 0) Fail("flush", errno);
}

void RecordFile::Close() {
  if (fd_ < 0) return;
  // Cleared before closing, so that after a failed close the destructor does not close a number
  // that may by then belong to another file.
  const int fd = std::exchange(fd_, -1);
  // An injected fault is raised only after the real close, so it leaks no descriptor.
  const bool injected = FaultInjected(path_, "close");
  if (::close(fd) != 0) Fail("close", errno);
  if (injected) Fail("close", EIO);
}

bool RecordFile::Exists(const std::string& path) {
  struct stat info;
  // A directory, or a path that stat cannot examine, counts as absent.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void RenameFile(const std::string& from, const std::string& to) {
  if (FaultInjected(from, "rename")) {
    throw IoError(Describe(from, "rename", EIO));
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    throw IoError(Describe(from, ("rename to " + to).c_str(), errno));
  }
}

void WriteFileAtomically(const std::string& path, const void* data,
                         size_t size) {
  // The temporary lies in the target's own directory, since rename cannot cross file systems.
  const std::string temporary = path + ".tmp";
  int fd = -1;
  // Always throws, so the steps below need no return after it. The error comes in as an argument,
  // read before close and unlink can change errno.
  auto fail = [&](const char* operation, int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    throw IoError(Describe(temporary, operation, error));
  };
  if (FaultInjected(temporary, "open")) fail("create", EIO);
  fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
              0666);
  if (fd < 0) fail("create", errno);
  if (FaultInjected(temporary, "write")) fail("write", EIO);
  if (!WriteFully(fd, data, size, 0)) fail("write", errno);
  if (FaultInjected(temporary, "sync")) fail("flush", EIO);
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on incomplete contents.
  if (::fsync(fd) != 0) fail("flush", errno);
  // `fd` becomes -1 first, so that fail does not close it a second time.
  const int closing = std::exchange(fd, -1);
  if (::close(closing) != 0) fail("close", errno);
  if (FaultInjected(path, "rename")) fail("rename", EIO);
  if (::rename(temporary.c_str(), path.c_str()) != 0) fail("rename", errno);
  // Make the rename itself durable; failure here leaves a complete file.
  std::string directory = ".";
  // "data/x" gives "data", "/x" gives "/", and "x" keeps ".".
  if (const auto slash = path.find_last_of('/'); slash != std::string::npos) {
    directory = slash == 0 ? "/" : path.substr(0, slash);
  }
  const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY |
                                                   O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

}  // namespace orvanel
