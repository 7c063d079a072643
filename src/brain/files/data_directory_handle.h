// DataDirectoryHandle: the data directory, opened once for a whole command.
//
// A command names its data directory once (orvanel-cli's --dir) but reaches
// the files in it many times. Were each file reached through the
// directory's path, a symbolic link re-pointed or a directory renamed while
// the command runs could send the dictionary to one directory and the
// records to another, outside the cover of the lock taken on the first.
// So the directory is opened once: while a DataDirectoryHandle lives, every
// path in that directory (the path exactly as the handle was made with,
// then a "/" and a name) that the brain's file calls, the lock or the
// temporary-file registry are given is reached through the handle's
// descriptor (openat(2) and its siblings), and so is the directory itself
// ("." below the handle). Paths elsewhere are used as they are.
//
// The window needs none: it enters its data directory once at start, and
// a working directory is such a handle already.
//
// One handle at a time in a process. Make it before any data file is
// touched and keep it until the last one is closed; while it lives other
// threads may resolve paths through it. Not copyable.
#ifndef ORVANEL_BRAIN_FILES_DATA_DIRECTORY_HANDLE_H_
#define ORVANEL_BRAIN_FILES_DATA_DIRECTORY_HANDLE_H_

#include <string>

namespace orvanel {

class DataDirectoryHandle {
 public:
  // Opens `directory` (it needs no permission to read, only to be
  // searched). Raises IoError naming the directory and the operating
  // system's reason when it cannot be opened, or when another handle is
  // open. An empty `directory` is the working directory: nothing is opened.
  explicit DataDirectoryHandle(const std::string& directory);
  ~DataDirectoryHandle();

  DataDirectoryHandle(const DataDirectoryHandle&) = delete;
  DataDirectoryHandle& operator=(const DataDirectoryHandle&) = delete;
};

// Where a path is reached: the directory descriptor to resolve `rest` in
// (AT_FDCWD for a path outside the open handle's directory, `rest` then
// being the path itself). `rest` points into the path given.
struct ResolvedPath {
  int directory_fd;
  const char* rest;
};

// Resolves `path` against the open handle, if any. Async-signal-safe.
ResolvedPath ResolveDataPath(const char* path);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_FILES_DATA_DIRECTORY_HANDLE_H_
