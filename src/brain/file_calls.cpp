/*
 * Routes file calls through one process-wide pointer: Files() returns the set that UseFileCalls
 * stored, or the forwarding POSIX set while the pointer is null. The forwarders pass arguments and
 * results through unchanged, so errno is still the system's when the caller reads it. The pointer
 * does not own its target.
 */
#include "file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace orvanel {

namespace {

class PosixFileCalls final : public FileCalls {
 public:
  int Open(const char* path, int flags, mode_t mode) override {
    return ::open(path, flags, mode);
  }
  int SetStatusFlags(int fd, int flags) override {
    return ::fcntl(fd, F_SETFL, flags);
  }
  ssize_t PRead(int fd, void* out, size_t size, off_t offset) override {
    return ::pread(fd, out, size, offset);
  }
  ssize_t PWrite(int fd, const void* data, size_t size, off_t offset) override {
    return ::pwrite(fd, data, size, offset);
  }
  int FStat(int fd, struct stat* info) override { return ::fstat(fd, info); }
  int FTruncate(int fd, off_t size) override { return ::ftruncate(fd, size); }
  int FSync(int fd) override { return ::fsync(fd); }
  int FChmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int FChown(int fd, uid_t owner, gid_t group) override {
    return ::fchown(fd, owner, group);
  }
  int Close(int fd) override { return ::close(fd); }

  int Stat(const char* path, struct stat* info) override {
    return ::stat(path, info);
  }
  int LStat(const char* path, struct stat* info) override {
    return ::lstat(path, info);
  }
  ssize_t ReadLink(const char* path, char* out, size_t size) override {
    // The result is a byte count and no terminating zero is written; a count equal to `size` may
    // mean a cut-off target.
    return ::readlink(path, out, size);
  }
  int Access(const char* path, int mode) override {
    return ::access(path, mode);
  }
  int Truncate(const char* path, off_t size) override {
    return ::truncate(path, size);
  }
  int Rename(const char* from, const char* to) override {
    return ::rename(from, to);
  }
  int Unlink(const char* path) override { return ::unlink(path); }
};

// Made on first use, so that a file touched while other static objects
// are built still finds it.
FileCalls& PosixCalls() {
  static PosixFileCalls calls;
  return calls;
}

// Constant initialization sets this before any dynamic initializer runs, so Files() works that
// early too.
std::atomic<FileCalls*> calls_in_use{nullptr};  // nullptr: the POSIX calls

}  // namespace

FileCalls& Files() {
  // Acquire pairs with the release store in UseFileCalls: a thread that sees the new pointer also
  // sees the writes that built its object.
  FileCalls* calls = calls_in_use.load(std::memory_order_acquire);
  return calls != nullptr ? *calls : PosixCalls();
}

void UseFileCalls(FileCalls* calls) {
  calls_in_use.store(calls, std::memory_order_release);
}

}  // namespace orvanel
