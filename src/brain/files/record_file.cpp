#include "files/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "files/file_calls.h"
#include "files/temporary_files.h"
#include "util/errors.h"

namespace orvanel {

namespace {

std::mutex hook_mutex;
IoFaultHook fault_hook;
std::atomic<bool> hook_installed{false};

// Returns true when the test hook asks this operation to fail.
bool FaultInjected(const std::string& path, const char* operation) {
  if (!hook_installed.load(std::memory_order_acquire)) return false;
  IoFaultHook hook;
  {
    std::lock_guard lock(hook_mutex);
    hook = fault_hook;
  }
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
  while (done < size) {
    const ssize_t n = Files().PRead(fd, bytes + done, size - done,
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
    const ssize_t n = Files().PWrite(fd, bytes + done, size - done,
                                     offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

int OpenNonBlocking(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = Files().Open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    // Regular files ignore the flag; drop it so that nothing else sees it.
    // Of the flags F_SETFL sets, callers here pass at most O_APPEND, so the
    // new flags are known without asking for the old ones first.
    Files().SetStatusFlags(fd, flags & O_APPEND);
  }
  return fd;
}

const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Raises IoError unless `fd` is a regular file.
void RequireRegularFile(int fd, const std::string& path) {
  struct stat info;
  if (Files().FStat(fd, &info) != 0) {
    const int error = errno;
    throw IoError(Describe(path, "get the kind of file", error), error);
  }
  if (!S_ISREG(info.st_mode)) {
    throw IoError(path + ": is " + KindOfFile(info.st_mode) +
                      ", not a regular file; refusing to use it",
                  S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  }
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info;
  return Files().LStat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links at `path` ends in, so that replacing
// it keeps the links. Raises IoError for a loop.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    char target[4096];
    const ssize_t n =
        Files().ReadLink(current.c_str(), target, sizeof target - 1);
    if (n < 0) return current;  // not a link (or gone): this is the file
    target[n] = '\0';
    const std::string next(target, static_cast<size_t>(n));
    current = next.front() == '/' ? next : DirectoryOf(current) + "/" + next;
  }
  throw IoError(path + ": too many levels of symbolic links", ELOOP);
}

void SyncDirectory(const std::string& directory) {
  const int dir_fd =
      Files().Open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir_fd >= 0) {
    Files().FSync(dir_fd);
    Files().Close(dir_fd);
  }
}

// Writes the file in place: for a directory where no temporary file can be
// made but the file itself may be written. Not crash-safe: a crash midway
// leaves a mix, as the classic program's saves did.
void WriteInPlace(const std::string& path, const std::string& hook_name,
                  const void* data, size_t size) {
  auto fail = [&](const char* operation, int error, int fd) {
    if (fd >= 0) Files().Close(fd);
    throw IoError(Describe(path, operation, error), error);
  };
  if (FaultInjected(path, "open")) fail("open for writing", EIO, -1);
  const int fd = OpenNonBlocking(path, O_WRONLY, 0);
  if (fd < 0) fail("open for writing", errno, -1);
  try {
    RequireRegularFile(fd, path);
  } catch (const IoError&) {
    Files().Close(fd);
    throw;
  }
  if (FaultInjected(hook_name, "write")) fail("write", EIO, fd);
  if (!WriteFully(fd, data, size, 0)) fail("write", errno, fd);
  if (Files().FTruncate(fd, static_cast<off_t>(size)) != 0) {
    fail("truncate", errno, fd);
  }
  if (FaultInjected(hook_name, "sync")) fail("flush", EIO, fd);
  if (Files().FSync(fd) != 0) fail("flush", errno, fd);
  if (Files().Close(fd) != 0) fail("close", errno, -1);
}

}  // namespace

bool IoFaultInjected(const std::string& path, const char* operation) {
  return FaultInjected(path, operation);
}

void SetIoFaultHook(IoFaultHook hook) {
  std::lock_guard lock(hook_mutex);
  fault_hook = std::move(hook);
  hook_installed.store(static_cast<bool>(fault_hook),
                       std::memory_order_release);
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) Files().Close(fd_);
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : path_(std::move(other.path_)),
      record_size_(other.record_size_),
      fd_(std::exchange(other.fd_, -1)),
      position_(other.position_) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) Files().Close(fd_);
    path_ = std::move(other.path_);
    record_size_ = other.record_size_;
    fd_ = std::exchange(other.fd_, -1);
    position_ = other.position_;
  }
  return *this;
}

void RecordFile::Assign(const std::string& path, size_t record_size) {
  if (fd_ >= 0) {
    Files().Close(fd_);
    fd_ = -1;
  }
  path_ = path;
  record_size_ = record_size == 0 ? 1 : record_size;
  position_ = 0;
}

void RecordFile::Fail(const char* operation, int error) const {
  throw IoError(Describe(path_, operation, error), error);
}

void RecordFile::RequireOpen(const char* operation) const {
  if (fd_ < 0) Fail(operation, EBADF);
}

void RecordFile::Open(int flags, const char* operation) {
  if (fd_ >= 0) {
    Files().Close(fd_);
    fd_ = -1;
  }
  if (FaultInjected(path_, "open")) Fail(operation, EIO);
  // Never wait: a FIFO or a device at a data file's name must be refused
  // at once, not block the program until somebody writes to it.
  const int fd = OpenNonBlocking(path_, flags, 0666);
  if (fd < 0) Fail(operation, errno);
  try {
    RequireRegularFile(fd, path_);
  } catch (const IoError&) {
    Files().Close(fd);
    throw;
  }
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

void RecordFile::OpenOrCreate() {
  // Open first, create only what is missing, and create exclusively: a
  // link to a missing file is never followed to make a file elsewhere.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      Open(O_RDWR, "open for reading and writing");
      return;
    } catch (const IoError& error) {
      if (error.os_error() != ENOENT) throw;
    }
    try {
      Open(O_RDWR | O_CREAT | O_EXCL, "create");
      // The new name reaches the device too, or a power cut could lose the
      // file with every record synced into it.
      SyncDirectory(DirectoryOf(path_));
      return;
    } catch (const IoError& error) {
      if (error.os_error() != EEXIST) throw;
      if (IsSymbolicLink(path_)) {
        throw IoError(path_ +
                          ": is a symbolic link to a missing file; refusing "
                          "to create a file through it",
                      EEXIST);
      }
      // Another process created it meanwhile: open that one.
    }
  }
  Fail("create", EEXIST);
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
  return static_cast<size_t>(n) / record_size_;
}

int64_t RecordFile::Size() const {
  RequireOpen("get the size");
  if (FaultInjected(path_, "size")) Fail("get the size", EIO);
  struct stat info;
  if (Files().FStat(fd_, &info) != 0) Fail("get the size", errno);
  return static_cast<int64_t>(info.st_size) /
         static_cast<int64_t>(record_size_);
}

void RecordFile::Sync() {
  RequireOpen("flush");
  if (FaultInjected(path_, "sync")) Fail("flush", EIO);
  if (Files().FSync(fd_) != 0) Fail("flush", errno);
}

void RecordFile::Close() {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  const bool injected = FaultInjected(path_, "close");
  if (Files().Close(fd) != 0) Fail("close", errno);
  if (injected) Fail("close", EIO);
}

bool RecordFile::IsSymbolicLink(const std::string& path) {
  return orvanel::IsSymbolicLink(path);
}

bool RecordFile::Exists(const std::string& path) {
  struct stat info;
  return Files().Stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void RenameFile(const std::string& from, const std::string& to) {
  if (FaultInjected(from, "rename")) {
    throw IoError(Describe(from, "rename", EIO));
  }
  if (Files().Rename(from.c_str(), to.c_str()) != 0) {
    throw IoError(Describe(from, ("rename to " + to).c_str(), errno));
  }
}

void WriteFileAtomically(const std::string& path, const void* data,
                         size_t size) {
  WriteFileAtomically(path,
                      [data, size](const ByteSink& sink) { sink(data, size); });
}

namespace {

// Refuses to replace anything but a regular file at `target` (where `path`
// leads), and to create a file through a link to a missing one.
// `existing` is null when nothing is there.
void RequireReplaceable(const std::string& path, const std::string& target,
                        const struct stat* existing) {
  if (existing != nullptr && !S_ISREG(existing->st_mode)) {
    throw IoError(target + ": is " + KindOfFile(existing->st_mode) +
                      ", not a regular file; refusing to replace it",
                  EINVAL);
  }
  if (existing == nullptr && target != path) {
    throw IoError(path +
                      ": is a symbolic link to a missing file; refusing to "
                      "create a file through it",
                  ENOENT);
  }
}

// The temporary file a save writes in full before it takes the place of
// `target`. It is removed only where a step fails (Fail), never by a
// destructor: a name that was not created here is never unlinked.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& path, const std::string& target)
      : path_(path),
        target_(target),
        hook_name_(path + ".tmp"),
        name_(TemporaryNameFor(target)) {}

  // The one stable name the fault hook knows the temporary file by.
  const std::string& hook_name() const { return hook_name_; }

  // Creates the file with `mode`. Returns 0, or the errno of the last
  // attempt, with nothing left registered.
  int Create(mode_t mode) {
    if (FaultInjected(hook_name_, "open")) Fail("create", EIO);
    // Exclusive and without following links: the name is ours alone. A
    // file or link already there (planted, or left by an earlier process
    // of the same pid) is never touched; the next name is tried instead.
    for (int attempt = 0; attempt < 100; ++attempt) {
      registered_ = RegisterTemporaryFile(name_);
      fd_ = OpenNonBlocking(name_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                            mode);
      if (fd_ >= 0 || errno != EEXIST) break;
      if (registered_) UnregisterTemporaryFile(name_);
      registered_ = false;
      name_ = TemporaryNameFor(target_);
    }
    if (fd_ >= 0) return 0;
    const int error = errno;
    if (registered_) UnregisterTemporaryFile(name_);
    registered_ = false;
    return error;
  }

  // Keeps what the user set up on the file being replaced: the permission
  // bits exactly (the umask may have cleared some at creation) and, where
  // allowed, the owner.
  void KeepModeAndOwner(const struct stat& existing) {
    Files().FChmod(fd_, existing.st_mode & 07777);
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored =
          Files().FChown(fd_, existing.st_uid, existing.st_gid);
    }
  }

  // Writes what `produce` passes to its sink, in order.
  void Write(const std::function<void(const ByteSink&)>& produce) {
    if (FaultInjected(hook_name_, "write")) Fail("write", EIO);
    off_t written = 0;
    try {
      produce([&](const void* data, size_t size) {
        if (!WriteFully(fd_, data, size, written)) Fail("write", errno);
        written += static_cast<off_t>(size);
      });
    } catch (...) {
      CleanUp();  // a failed write, or the producer's own error
      throw;
    }
  }

  // Flushes and closes the file and renames it over the target.
  void Commit() {
    if (FaultInjected(hook_name_, "sync")) Fail("flush", EIO);
    if (Files().FSync(fd_) != 0) Fail("flush", errno);
    const int closing = std::exchange(fd_, -1);
    if (Files().Close(closing) != 0) Fail("close", errno);
    if (FaultInjected(path_, "rename")) Fail("rename", EIO);
    if (Files().Rename(name_.c_str(), target_.c_str()) != 0) {
      Fail("rename", errno);
    }
    if (registered_) UnregisterTemporaryFile(name_);
    // Make the rename itself durable; failure here leaves a complete file.
    SyncDirectory(DirectoryOf(target_));
  }

 private:
  // Removes the temporary file; safe to call more than once.
  void CleanUp() {
    if (fd_ >= 0) Files().Close(std::exchange(fd_, -1));
    Files().Unlink(name_.c_str());
    if (registered_) UnregisterTemporaryFile(name_);
    registered_ = false;
  }

  [[noreturn]] void Fail(const char* operation, int error) {
    CleanUp();
    // Named after the file being saved: the temporary one is gone by now.
    throw IoError(
        Describe(
            path_,
            (std::string(operation) + " the temporary file for it").c_str(),
            error),
        error);
  }

  const std::string& path_;
  const std::string& target_;
  const std::string hook_name_;
  std::string name_;
  int fd_ = -1;
  bool registered_ = false;
};

// Rewrites `target` in place with what `produce` passes, for a directory
// where no temporary file can be made but the file itself may be written.
void RewriteInPlace(const std::string& target, const std::string& hook_name,
                    const std::function<void(const ByteSink&)>& produce) {
  // The producer may be reading the file being rewritten: take all of its
  // bytes before the first one is overwritten.
  std::vector<uint8_t> bytes;
  produce([&bytes](const void* data, size_t size) {
    const auto* first = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), first, first + size);
  });
  WriteInPlace(target, hook_name, bytes.data(), bytes.size());
}

}  // namespace

void WriteFileAtomically(const std::string& path,
                         const std::function<void(const ByteSink&)>& produce) {
  // Replace the file a link points to, so the link stays a link.
  const std::string target = FollowLinks(path);
  struct stat existing;
  const bool exists = Files().Stat(target.c_str(), &existing) == 0;
  RequireReplaceable(path, target, exists ? &existing : nullptr);
  TemporaryFile temporary(path, target);
  const int error =
      temporary.Create(exists ? (existing.st_mode & 07777) : 0666);
  if (error != 0) {
    if (exists && IsReadOnlyError(error) &&
        Files().Access(target.c_str(), W_OK) == 0) {
      RewriteInPlace(target, temporary.hook_name(), produce);
      return;
    }
    throw IoError(Describe(path, "create the temporary file for it", error),
                  error);
  }
  if (exists) temporary.KeepModeAndOwner(existing);
  temporary.Write(produce);
  temporary.Commit();
}

}  // namespace orvanel
