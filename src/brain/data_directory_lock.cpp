#include "data_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "errors.h"

namespace orvanel {

namespace {

constexpr std::chrono::milliseconds kPollInterval{20};
constexpr size_t kLongestNote = 128;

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

int OpenLockFile(const std::string& path, int access) {
  int fd;
  do {
    fd = ::open(path.c_str(),
                access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                    (access == O_RDWR ? O_CREAT : 0),
                0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Reads the holder's note "PID PROGRAM" and returns "PROGRAM (pid PID)",
// or "another program" when there is no usable note. Only letters, digits
// and "._-" of the program name are kept: the note is outside input.
std::string ReadHolder(int fd) {
  char buffer[kLongestNote + 1];
  const ssize_t got = ::pread(fd, buffer, kLongestNote, 0);
  if (got <= 0) return "another program";
  const std::string note(buffer, static_cast<size_t>(got));
  size_t at = 0;
  while (at < note.size() && std::isdigit(static_cast<unsigned char>(note[at])))
    ++at;
  if (at == 0 || at > 10 || at >= note.size() || note[at] != ' ') {
    return "another program";
  }
  const std::string pid = note.substr(0, at);
  std::string program;
  for (size_t i = at + 1; i < note.size() && program.size() < 64; ++i) {
    const unsigned char c = static_cast<unsigned char>(note[i]);
    if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
      program += static_cast<char>(c);
    } else {
      break;
    }
  }
  if (program.empty()) program = "a program";
  return program + " (pid " + pid + ")";
}

void WriteHolderNote(int fd, std::string_view program) {
  const std::string note =
      std::to_string(::getpid()) + " " + std::string(program) + "\n";
  // Only for messages: a failure here leaves the lock as good as before.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written =
        ::pwrite(fd, note.data(), note.size(), 0);
  }
}

}  // namespace

DataDirectoryLock DataDirectoryLock::TryAcquire(const std::string& directory,
                                                std::string_view program) {
  return Acquire(directory, program, std::chrono::milliseconds(0));
}

DataDirectoryLock DataDirectoryLock::Acquire(const std::string& directory,
                                             std::string_view program,
                                             std::chrono::milliseconds patience,
                                             const std::atomic<bool>* cancel) {
  DataDirectoryLock lock;
  lock.directory_ = AbsoluteDirectory(directory);
  const std::string path = lock.directory_ + "/" + kLockFileName;

  bool writable = true;
  int fd = OpenLockFile(path, O_RDWR);
  if (fd < 0 && IsReadOnlyError(errno)) {
    // An existing lock file can be locked through a read-only descriptor.
    writable = false;
    fd = OpenLockFile(path, O_RDONLY);
    if (fd < 0 && (errno == ENOENT || IsReadOnlyError(errno))) {
      lock.state_ = State::kUnavailable;
      lock.problem_ = "cannot create " + path + ": " +
                      std::strerror(errno == ENOENT ? EACCES : errno);
      return lock;
    }
  }
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP) {
      throw IoError(path +
                    ": is a symbolic link; refusing to use it as the "
                    "lock file");
    }
    throw IoError(path +
                  ": cannot open the lock file: " + std::strerror(error));
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw IoError(path +
                  ": is not a regular file; refusing to use it as the "
                  "lock file");
  }
  lock.fd_ = fd;

  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock.state_ = State::kHeld;
      if (writable) WriteHolderNote(fd, program);
      return lock;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const int error = errno;
      if (error == ENOLCK || error == EOPNOTSUPP) {
        // A file system without locks: like a read-only one, work without.
        lock.Release();
        lock.state_ = State::kUnavailable;
        lock.problem_ = "cannot lock " + path + ": " + std::strerror(error);
        return lock;
      }
      throw IoError(path + ": cannot lock: " + std::strerror(error));
    }
    const bool cancelled = cancel != nullptr && cancel->load();
    const bool out_of_time =
        patience != kForever && std::chrono::steady_clock::now() >= deadline;
    if (cancelled || out_of_time) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  lock.state_ = State::kBusy;
  lock.holder_ = ReadHolder(fd);
  return lock;
}

DataDirectoryLock::DataDirectoryLock(DataDirectoryLock&& other) noexcept
    : state_(other.state_),
      fd_(std::exchange(other.fd_, -1)),
      directory_(std::move(other.directory_)),
      holder_(std::move(other.holder_)),
      problem_(std::move(other.problem_)) {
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
    problem_ = std::move(other.problem_);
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
         (holder_.empty() ? std::string("another program") : holder_);
}

std::string DataDirectoryLock::UnavailableMessage() const {
  return problem_ + "; working without a lock";
}

}  // namespace orvanel
