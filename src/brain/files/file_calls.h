// FileCalls: the operating system's file calls, as the brain makes them.
//
// Every data file the brain opens, reads, writes, replaces or looks at
// (the dictionary, the history, the rules and their temporary files) goes
// through the calls of the process's FileCalls. Normally these are the
// POSIX calls themselves. A program may put another set in their place for
// the whole process, before it touches any file: the fuzz targets keep
// their files in memory (fuzz/memory_files.h), which spares each input
// dozens of system calls.
//
// Not among them: the data directory's lock (data_directory_lock.h), which
// must be a real file that other processes see; the listing of leftover
// temporary files; and the removal of temporary files from a signal
// handler.
//
// The POSIX calls reach a path inside the open data directory through its
// handle (data_directory_handle.h).
//
// Each call keeps the contract of its POSIX namesake: on failure it returns
// -1 and sets errno, and it retries nothing (EINTR included) itself.
#ifndef ORVANEL_BRAIN_FILES_FILE_CALLS_H_
#define ORVANEL_BRAIN_FILES_FILE_CALLS_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace orvanel {

class FileCalls {
 public:
  virtual ~FileCalls() = default;

  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  // fcntl(fd, F_SETFL, flags).
  virtual int SetStatusFlags(int fd, int flags) = 0;
  virtual ssize_t PRead(int fd, void* out, size_t size, off_t offset) = 0;
  virtual ssize_t PWrite(int fd, const void* data, size_t size,
                         off_t offset) = 0;
  virtual int FStat(int fd, struct stat* info) = 0;
  virtual int FTruncate(int fd, off_t size) = 0;
  virtual int FSync(int fd) = 0;
  virtual int FChmod(int fd, mode_t mode) = 0;
  virtual int FChown(int fd, uid_t owner, gid_t group) = 0;
  virtual int Close(int fd) = 0;

  virtual int Stat(const char* path, struct stat* info) = 0;
  virtual int LStat(const char* path, struct stat* info) = 0;
  virtual ssize_t ReadLink(const char* path, char* out, size_t size) = 0;
  virtual int Access(const char* path, int mode) = 0;
  virtual int Truncate(const char* path, off_t size) = 0;
  virtual int Rename(const char* from, const char* to) = 0;
  virtual int Unlink(const char* path) = 0;
};

// The calls in use: the POSIX ones unless UseFileCalls put others in place.
FileCalls& Files();

// Puts `calls` in place of the POSIX calls for the whole process; nullptr
// goes back to them. `calls` must outlive its use. Call it before any file
// is opened and while no other thread works with files: files opened
// through one set of calls cannot be used through another.
void UseFileCalls(FileCalls* calls);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_FILES_FILE_CALLS_H_
