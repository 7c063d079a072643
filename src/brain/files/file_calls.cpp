/*
 * Supplies the process's file calls: Files() hands out the set that UseFileCalls stored, or the
 * POSIX set when none is stored. In the POSIX set, calls that take a path first pass it through
 * ResolveDataPath and then use the *at form of the system call, while calls on a descriptor go
 * straight to the system. The pointer to the set in use is the state shared between threads.
 */
#include "files/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "files/data_directory_handle.h"

namespace orvanel {

namespace {

class PosixFileCalls final : public FileCalls {
 public:
  // `mode` counts only when `flags` ask for a file to be created.
  int Open(const char* path, int flags, mode_t mode) override {
    const ResolvedPath at = ResolveDataPath(path);
    return ::openat(at.directory_fd, at.rest, flags, mode);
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
    const ResolvedPath at = ResolveDataPath(path);
    // Flag 0 follows a symbolic link to its target, where LStat reports on the link itself.
    return ::fstatat(at.directory_fd, at.rest, info, 0);
  }
  int LStat(const char* path, struct stat* info) override {
    const ResolvedPath at = ResolveDataPath(path);
    return ::fstatat(at.directory_fd, at.rest, info, AT_SYMLINK_NOFOLLOW);
  }
  // As with readlink(2), `out` gets no terminating zero, and a longer target is cut to `size`
  // bytes without an error.
  ssize_t ReadLink(const char* path, char* out, size_t size) override {
    const ResolvedPath at = ResolveDataPath(path);
    return ::readlinkat(at.directory_fd, at.rest, out, size);
  }
  int Access(const char* path, int mode) override {
    const ResolvedPath at = ResolveDataPath(path);
    // Flag 0 checks with the real user and group IDs, as access(2) does, not the effective ones.
    return ::faccessat(at.directory_fd, at.rest, mode, 0);
  }
  // POSIX has no truncate relative to a directory descriptor, so the file is opened for writing
  // and cut through its own descriptor. O_NONBLOCK keeps the open from waiting when the path is a
  // FIFO without a reader.
  int Truncate(const char* path, off_t size) override {
    const ResolvedPath at = ResolveDataPath(path);
    const int fd =
        ::openat(at.directory_fd, at.rest, O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    const int result = ::ftruncate(fd, size);
    // close may overwrite errno, and the caller needs the one ftruncate set.
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
  }
  int Rename(const char* from, const char* to) override {
    // Each path is resolved by itself, so one may lie in the open directory and the other outside.
    const ResolvedPath source = ResolveDataPath(from);
    const ResolvedPath target = ResolveDataPath(to);
    return ::renameat(source.directory_fd, source.rest, target.directory_fd,
                      target.rest);
  }
  int Unlink(const char* path) override {
    const ResolvedPath at = ResolveDataPath(path);
    return ::unlinkat(at.directory_fd, at.rest, 0);
  }
};

// Made on first use, so that a file touched while other static objects
// are built still finds it.
FileCalls& PosixCalls() {
  static PosixFileCalls calls;
  return calls;
}

std::atomic<FileCalls*> calls_in_use{nullptr};  // nullptr: the POSIX calls

}  // namespace

FileCalls& Files() {
  // Pairs with the release store in UseFileCalls: a thread that sees the pointer also sees the
  // object behind it fully built.
  FileCalls* calls = calls_in_use.load(std::memory_order_acquire);
  return calls != nullptr ? *calls : PosixCalls();
}

void UseFileCalls(FileCalls* calls) {
  calls_in_use.store(calls, std::memory_order_release);
}

}  // namespace orvanel
