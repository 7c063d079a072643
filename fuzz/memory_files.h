// MemoryFiles: regular files kept in memory, behind the brain's file calls.
//
// A fuzz target puts a MemoryFiles in place of the POSIX calls
// (UseFileCalls in file_calls.h) before its first input, so the brain's
// files, and the harness's own reads and writes of them, never leave the
// process: an input costs no system call for its files, and a rewritten
// file reuses its bytes' memory.
//
// Only what the brain relies on is modelled, with the errno values the
// kernel gives:
//   - a flat name space of regular files: any path names a file, no
//     directory is needed or checked, and there are no links (LStat is
//     Stat, ReadLink fails with EINVAL);
//   - open with O_CREAT, O_EXCL, O_TRUNC and an access mode; a read on a
//     descriptor opened O_WRONLY, or a write on one opened O_RDONLY, fails
//     with EBADF; O_DIRECTORY fails with ENOTDIR (a directory cannot be
//     flushed here, and needs not be);
//   - a file stays readable through its open descriptors after a rename
//     over it or an unlink, as on POSIX;
//   - permission bits are kept (FChmod, the mode at creation) but never
//     enforced: read-only files are the fault hook's business;
//   - FSync, FChown and SetStatusFlags succeed and do nothing.
//
// Not thread-safe: the fuzz targets run one input at a time.
#ifndef ORVANEL_FUZZ_MEMORY_FILES_H_
#define ORVANEL_FUZZ_MEMORY_FILES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/file_calls.h"

namespace orvanel::fuzz {

class MemoryFiles final : public FileCalls {
 public:
  MemoryFiles();

  int Open(const char* path, int flags, mode_t mode) override;
  int SetStatusFlags(int fd, int flags) override;
  ssize_t PRead(int fd, void* out, size_t size, off_t offset) override;
  ssize_t PWrite(int fd, const void* data, size_t size, off_t offset) override;
  int FStat(int fd, struct stat* info) override;
  int FTruncate(int fd, off_t size) override;
  int FSync(int fd) override;
  int FChmod(int fd, mode_t mode) override;
  int FChown(int fd, uid_t owner, gid_t group) override;
  int Close(int fd) override;

  int Stat(const char* path, struct stat* info) override;
  int LStat(const char* path, struct stat* info) override;
  ssize_t ReadLink(const char* path, char* out, size_t size) override;
  int Access(const char* path, int mode) override;
  int Truncate(const char* path, off_t size) override;
  int Rename(const char* from, const char* to) override;
  int Unlink(const char* path) override;

  // The number of descriptors open now: a check that an input closed what
  // it opened.
  int OpenDescriptors() const;

 private:
  struct File {
    std::vector<uint8_t> bytes;
    mode_t mode = 0644;
  };
  struct Descriptor {
    std::shared_ptr<File> file;  // nullptr: the slot is free
    int access = 0;              // O_RDONLY, O_WRONLY or O_RDWR
  };

  // Files dropped while nobody held them give their memory to new ones.
  static constexpr size_t kSpareFiles = 4;

  // The open descriptor `fd`, or nullptr (errno EBADF).
  Descriptor* Find(int fd);
  std::shared_ptr<File> NewFile(mode_t mode);
  void Drop(std::shared_ptr<File> file);
  void Describe(const File& file, struct stat* info) const;

  std::unordered_map<std::string, std::shared_ptr<File>> files_;
  std::vector<Descriptor> descriptors_;  // slot k is descriptor k + 2^20
  std::vector<std::vector<uint8_t>> spare_bytes_;
  uid_t owner_;  // every file's: this process's, asked once
  gid_t group_;
};

// Puts a MemoryFiles of its own in place of the process's file calls while
// it lives, and the POSIX calls back when it ends: for tests that run the
// brain in memory for a while.
class ScopedMemoryFiles {
 public:
  ScopedMemoryFiles() { UseFileCalls(&files_); }
  ~ScopedMemoryFiles() { UseFileCalls(nullptr); }
  ScopedMemoryFiles(const ScopedMemoryFiles&) = delete;
  ScopedMemoryFiles& operator=(const ScopedMemoryFiles&) = delete;

  const MemoryFiles& files() const { return files_; }

 private:
  MemoryFiles files_;
};

}  // namespace orvanel::fuzz

#endif  // ORVANEL_FUZZ_MEMORY_FILES_H_
