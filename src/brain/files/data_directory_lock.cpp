#include "files/data_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "files/data_directory_handle.h"
#include "files/record_file.h"

namespace orvanel {

namespace {

constexpr std::chrono::milliseconds kPollInterval{20};

std::string AbsoluteDirectory(const std::string& directory) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(
      directory.empty() ? std::filesystem::path(".")
                        : std::filesystem::path(directory),
      error);
  if (error) return directory.empty() ? "." : directory;
  path = path.lexically_normal();
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Why the lock cannot be taken, in words: the errno's text, and for the
// errors of a file system without such locks what that means.
std::string Reason(int error) {
  switch (error) {
    case ENOLCK:
    case EOPNOTSUPP:
    case EBADF:  // a network file system's flock wants a file open to write
      return std::string(std::strerror(error)) +
             " (its file system keeps no locks here)";
    default:
      return std::strerror(error);
  }
}

[[noreturn]] void FailToLock(const std::string& directory, int error) {
  throw LockError(directory, Reason(error), error);
}

// The program of process `pid`, as the kernel names it; empty when it
// cannot be read. Only letters, digits and "._-" are kept.
std::string ProgramOf(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  std::string program;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '.' || c == '_' || c == '-') program += c;
  }
  return program;
}

// Whether process `pid` has the file `info` names open: false when it has
// not, or when its descriptors cannot be looked at (another user's).
bool HasOpen(long pid, const struct stat& info) {
  std::error_code error;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (std::filesystem::directory_iterator it(fds, error), end;
       !error && it != end; it.increment(error)) {
    struct stat open_file;
    if (::stat(it->path().c_str(), &open_file) == 0 &&
        open_file.st_dev == info.st_dev && open_file.st_ino == info.st_ino) {
      return true;
    }
  }
  return false;
}

// Who holds a flock on the file `info` names: "PROGRAM (pid PID)" from the
// kernel's table of locks, or "another process" when the table does not
// say. A line of /proc/locks reads "1: FLOCK  ADVISORY  WRITE 4242
// 08:01:1234 0 EOF" (a waiter's line has "->" after the number). The
// device there is the file system's, which is not always the one stat
// reports (btrfs gives each subvolume a device of its own), so a line of
// the right inode on another device counts when its process has the file
// open, or when it is the only such line and that cannot be looked at.
std::string HolderOf(const struct stat& info) {
  std::ifstream locks("/proc/locks");
  std::string line;
  long exact = 0;
  std::vector<long> same_inode;
  while (std::getline(locks, line)) {
    char kind[16];
    long pid = 0;
    unsigned major_number = 0;
    unsigned minor_number = 0;
    uintmax_t inode = 0;
    if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %ld %x:%x:%" SCNuMAX, kind,
                    &pid, &major_number, &minor_number, &inode) != 5 ||
        std::string_view(kind) != "FLOCK" || inode != info.st_ino || pid <= 0) {
      continue;  // a waiter's line, another lock, or one of another shape
    }
    if (major_number == major(info.st_dev) &&
        minor_number == minor(info.st_dev)) {
      exact = pid;
      break;
    }
    same_inode.push_back(pid);
  }
  long holder = exact;
  for (size_t i = 0; holder == 0 && i < same_inode.size(); ++i) {
    if (HasOpen(same_inode[i], info)) holder = same_inode[i];
  }
  if (holder == 0 && same_inode.size() == 1) holder = same_inode[0];
  if (holder == 0) return "another process";
  const std::string program = ProgramOf(holder);
  return (program.empty() ? std::string("a process") : program) + " (pid " +
         std::to_string(holder) + ")";
}

}  // namespace

DataDirectoryLock DataDirectoryLock::TryAcquire(const std::string& directory) {
  return Acquire(directory, std::chrono::milliseconds(0));
}

DataDirectoryLock DataDirectoryLock::Acquire(const std::string& directory,
                                             std::chrono::milliseconds patience,
                                             const std::atomic<bool>* cancel) {
  DataDirectoryLock lock;
  lock.directory_ = AbsoluteDirectory(directory);

  // Through the open data directory handle, when there is one: the lock is
  // then on the very directory the files are written in.
  const std::string where = directory.empty() ? "." : directory;
  const ResolvedPath at = ResolveDataPath(where.c_str());
  int fd;
  do {
    fd = ::openat(at.directory_fd, at.rest,
                  O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) FailToLock(lock.directory_, errno);
  lock.fd_ = fd;

  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (IoFaultInjected(lock.directory_, "lock")) {
      FailToLock(lock.directory_, EIO);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock.state_ = State::kHeld;
      return lock;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      FailToLock(lock.directory_, errno);  // closes fd with `lock`
    }
    const bool cancelled = cancel != nullptr && cancel->load();
    const bool out_of_time =
        patience != kForever && std::chrono::steady_clock::now() >= deadline;
    if (cancelled || out_of_time) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  lock.state_ = State::kBusy;
  struct stat info;
  lock.holder_ = ::fstat(fd, &info) == 0 ? HolderOf(info) : "another process";
  return lock;
}

DataDirectoryLock::DataDirectoryLock(DataDirectoryLock&& other) noexcept
    : state_(other.state_),
      fd_(std::exchange(other.fd_, -1)),
      directory_(std::move(other.directory_)),
      holder_(std::move(other.holder_)) {
  other.state_ = State::kBusy;
}

DataDirectoryLock& DataDirectoryLock::operator=(
    DataDirectoryLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    state_ = std::exchange(other.state_, State::kBusy);
    fd_ = std::exchange(other.fd_, -1);
    directory_ = std::move(other.directory_);
    holder_ = std::move(other.holder_);
  }
  return *this;
}

DataDirectoryLock::~DataDirectoryLock() {
  // Closing the descriptor drops the flock.
  if (fd_ >= 0) ::close(fd_);
}

void DataDirectoryLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (state_ == State::kHeld) {
    state_ = State::kBusy;
    holder_.clear();
  }
}

std::string DataDirectoryLock::BusyMessage() const {
  return "the data in " + directory_ + " is in use by " +
         (holder_.empty() ? std::string("another process") : holder_);
}

}  // namespace orvanel
