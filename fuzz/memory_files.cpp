/*
 * Two tables carry the state: a map from path to shared file, and a vector of descriptor slots
 * that hold the same file objects. Open ties a slot to a file and returns its number; descriptor
 * calls turn that number back through Find, while path calls look the name up in the map. Close,
 * Rename and Unlink each take a holder away and pass it to Drop, which keeps the byte buffer of a
 * file nobody else holds for NewFile to reuse.
 */
#include "memory_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace orvanel::fuzz {

namespace {

// Far above any real descriptor, so that one handed to a real call by
// mistake fails with EBADF instead of touching another file.
constexpr int kFirstDescriptor = 1 << 20;

int Fail(int error) {
  errno = error;
  return -1;
}

}  // namespace

// The pointer aims into descriptors_, so it must not be kept across an Open, which may grow that
// vector. Descriptor 1048576 is slot 0. A closed slot stays in the vector with a null file and
// fails here like a number never given out.
MemoryFiles::Descriptor* MemoryFiles::Find(int fd) {
  const auto slot = static_cast<size_t>(fd - kFirstDescriptor);
  if (fd < kFirstDescriptor || slot >= descriptors_.size() ||
      descriptors_[slot].file == nullptr) {
    errno = EBADF;
    return nullptr;
  }
  return &descriptors_[slot];
}

MemoryFiles::MemoryFiles() : owner_(::geteuid()), group_(::getegid()) {}

// Fields not set here stay zero, among them the times, device and inode number, so these cannot
// tell two files apart.
void MemoryFiles::Describe(const File& file, struct stat* info) const {
  std::memset(info, 0, sizeof *info);
  info->st_mode = S_IFREG | (file.mode & 07777);
  info->st_nlink = 1;
  info->st_uid = owner_;
  info->st_gid = group_;
  info->st_size = static_cast<off_t>(file.bytes.size());
  info->st_blksize = 4096;
}

std::shared_ptr<MemoryFiles::File> MemoryFiles::NewFile(mode_t mode) {
  auto file = std::make_shared<File>();
  if (!spare_bytes_.empty()) {
    file->bytes = std::move(spare_bytes_.back());
    spare_bytes_.pop_back();
    // Drops the old contents but keeps the capacity. Later resizes fill with zeros, so no bytes of
    // the earlier file show through.
    file->bytes.clear();
  }
  file->mode = mode & 07777;
  return file;
}

// Callers must move their holder in: a copy left in the map or a slot keeps the count above 1, and
// the buffer is not saved. A null pointer has count 0 and passes through untouched, as happens
// when Rename's new name was free.
void MemoryFiles::Drop(std::shared_ptr<File> file) {
  // The last holder of the file: its memory serves the next new file.
  if (file.use_count() == 1 && spare_bytes_.size() < kSpareFiles) {
    spare_bytes_.push_back(std::move(file->bytes));
  }
}

int MemoryFiles::Open(const char* path, int flags, mode_t mode) {
  if ((flags & O_DIRECTORY) != 0) return Fail(ENOTDIR);
  std::shared_ptr<File> file;
  if (const auto found = files_.find(path); found != files_.end()) {
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) return Fail(EEXIST);
    file = found->second;
    if ((flags & O_TRUNC) != 0) file->bytes.clear();  // keeps its memory
  } else {
    if ((flags & O_CREAT) == 0) return Fail(ENOENT);
    file = NewFile(mode);
    files_.emplace(path, file);
  }
  const auto free_slot =
      std::find_if(descriptors_.begin(), descriptors_.end(),
                   [](const Descriptor& d) { return d.file == nullptr; });
  // Taken as an index before emplace_back, which invalidates the iterator. The lowest free slot is
  // reused: with slots 0 to 2 open and 1 then closed, the next Open returns 1048577.
  const size_t slot = static_cast<size_t>(free_slot - descriptors_.begin());
  if (free_slot == descriptors_.end()) descriptors_.emplace_back();
  descriptors_[slot] = {std::move(file), flags & O_ACCMODE};
  return kFirstDescriptor + static_cast<int>(slot);
}

int MemoryFiles::SetStatusFlags(int fd, int /*flags*/) {
  return Find(fd) != nullptr ? 0 : -1;
}

ssize_t MemoryFiles::PRead(int fd, void* out, size_t size, off_t offset) {
  const Descriptor* d = Find(fd);
  if (d == nullptr) return -1;
  if (d->access == O_WRONLY) return Fail(EBADF);
  if (offset < 0) return Fail(EINVAL);
  const std::vector<uint8_t>& bytes = d->file->bytes;
  if (static_cast<size_t>(offset) >= bytes.size()) return 0;
  // A read near the end is short: 4 bytes asked at offset 8 of a 10-byte file give 2.
  const size_t n = std::min(size, bytes.size() - static_cast<size_t>(offset));
  std::memcpy(out, bytes.data() + offset, n);
  return static_cast<ssize_t>(n);
}

ssize_t MemoryFiles::PWrite(int fd, const void* data, size_t size,
                            off_t offset) {
  const Descriptor* d = Find(fd);
  if (d == nullptr) return -1;
  if (d->access == O_RDONLY) return Fail(EBADF);
  if (offset < 0) return Fail(EINVAL);
  std::vector<uint8_t>& bytes = d->file->bytes;
  // Writing 2 bytes at offset 5 of a 3-byte file gives end 7, with bytes 3 and 4 as the gap. A
  // write that ends inside the file leaves its size alone.
  const size_t end = static_cast<size_t>(offset) + size;
  if (bytes.size() < end) bytes.resize(end);  // a gap reads as zeros
  if (size > 0) std::memcpy(bytes.data() + offset, data, size);
  return static_cast<ssize_t>(size);
}

int MemoryFiles::FStat(int fd, struct stat* info) {
  const Descriptor* d = Find(fd);
  if (d == nullptr) return -1;
  Describe(*d->file, info);
  return 0;
}

int MemoryFiles::FTruncate(int fd, off_t size) {
  const Descriptor* d = Find(fd);
  if (d == nullptr) return -1;
  if (d->access == O_RDONLY || size < 0) return Fail(EINVAL);
  d->file->bytes.resize(static_cast<size_t>(size));
  return 0;
}

int MemoryFiles::FSync(int fd) { return Find(fd) != nullptr ? 0 : -1; }

int MemoryFiles::FChmod(int fd, mode_t mode) {
  const Descriptor* d = Find(fd);
  if (d == nullptr) return -1;
  d->file->mode = mode & 07777;
  return 0;
}

int MemoryFiles::FChown(int fd, uid_t /*owner*/, gid_t /*group*/) {
  return Find(fd) != nullptr ? 0 : -1;
}

int MemoryFiles::Close(int fd) {
  Descriptor* d = Find(fd);
  if (d == nullptr) return -1;
  Drop(std::move(d->file));
  d->file = nullptr;
  return 0;
}

int MemoryFiles::Stat(const char* path, struct stat* info) {
  const auto found = files_.find(path);
  if (found == files_.end()) return Fail(ENOENT);
  Describe(*found->second, info);
  return 0;
}

int MemoryFiles::LStat(const char* path, struct stat* info) {
  return Stat(path, info);
}

ssize_t MemoryFiles::ReadLink(const char* path, char* /*out*/,
                              size_t /*size*/) {
  return Fail(files_.count(path) != 0 ? EINVAL : ENOENT);
}

int MemoryFiles::Access(const char* path, int /*mode*/) {
  return files_.count(path) != 0 ? 0 : Fail(ENOENT);
}

int MemoryFiles::Truncate(const char* path, off_t size) {
  const auto found = files_.find(path);
  if (found == files_.end()) return Fail(ENOENT);
  if (size < 0) return Fail(EINVAL);
  found->second->bytes.resize(static_cast<size_t>(size));
  return 0;
}

int MemoryFiles::Rename(const char* from, const char* to) {
  const auto found = files_.find(from);
  if (found == files_.end()) return Fail(ENOENT);
  if (std::strcmp(from, to) == 0) return 0;
  std::shared_ptr<File> file = std::move(found->second);
  files_.erase(found);
  // Finds the file being replaced or makes a null entry for a new name. The erase comes first
  // because this insertion may rehash the map and invalidate `found`.
  std::shared_ptr<File>& slot = files_[to];
  Drop(std::exchange(slot, std::move(file)));
  return 0;
}

int MemoryFiles::Unlink(const char* path) {
  const auto found = files_.find(path);
  if (found == files_.end()) return Fail(ENOENT);
  std::shared_ptr<File> file = std::move(found->second);
  files_.erase(found);
  Drop(std::move(file));
  return 0;
}

int MemoryFiles::OpenDescriptors() const {
  // Closed slots stay in the vector, so its size would give the peak number open at once instead.
  return static_cast<int>(
      std::count_if(descriptors_.begin(), descriptors_.end(),
                    [](const Descriptor& d) { return d.file != nullptr; }));
}

}  // namespace orvanel::fuzz
