/*
 * Keeps one process-wide directory descriptor with the path text it was opened by. The constructor
 * fills this shared state, ResolveDataPath turns paths beginning with that text into names below
 * the descriptor, and the destructor withdraws it. Only text is compared, so another spelling of
 * the same directory counts as outside.
 */
#include "files/data_directory_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "util/errors.h"

namespace orvanel {

namespace {

constexpr size_t kLongestPath = 4096;

// Written while no other thread resolves paths (before the handle is
// published and after it is withdrawn); read without a lock, also from a
// signal handler.
char handle_path[kLongestPath];
size_t handle_path_size = 0;
std::atomic<int> handle_fd{-1};

}  // namespace

DataDirectoryHandle::DataDirectoryHandle(const std::string& directory) {
  if (directory.empty()) return;
  if (handle_fd.load() >= 0) {
    throw IoError(directory + ": a data directory is open already");
  }
  // The terminating zero needs a place too, so at most 4095 characters fit.
  if (directory.size() >= kLongestPath) {
    throw IoError(directory + ": the path of the data directory is too long");
  }
  int fd;
  do {
    fd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    throw IoError("cannot open the data directory " + directory + ": " +
                  std::strerror(errno));
  }
  std::memcpy(handle_path, directory.c_str(), directory.size() + 1);
  handle_path_size = directory.size();
  // Stored last: a descriptor of 0 or more tells ResolveDataPath that path and size are filled in.
  handle_fd.store(fd);
}

DataDirectoryHandle::~DataDirectoryHandle() {
  const int fd = handle_fd.exchange(-1);
  if (fd >= 0) ::close(fd);
}

ResolvedPath ResolveDataPath(const char* path) {
  const int fd = handle_fd.load();
  if (fd < 0 || std::strncmp(path, handle_path, handle_path_size) != 0) {
    return {AT_FDCWD, path};
  }
  // With "/data" open, "/data//x" gives "x"; a slash left in front would make openat ignore the
  // descriptor.
  const char* rest = path + handle_path_size;
  const bool ends_in_slash = handle_path[handle_path_size - 1] == '/';
  if (*rest == '\0') return {fd, "."};
  if (*rest != '/' && !ends_in_slash) return {AT_FDCWD, path};  // "dir2/x"
  while (*rest == '/') ++rest;
  return {fd, *rest == '\0' ? "." : rest};
}

}  // namespace orvanel
