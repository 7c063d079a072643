// DataDirectoryLock: one writer at a time in a data directory.
//
// The window and orvanel-cli work on the same three files. A process that
// may write them holds an advisory flock(2) on the data directory itself,
// opened for reading, while it works; everybody else who wants to write
// waits or refuses. The lock is no file: nobody who may use the directory
// can delete, replace or plant it, no file's permissions can shut anybody
// out of it, and it holds through any rename inside the directory or of
// the directory itself. The kernel drops it when its holder's descriptor is
// closed or the process dies, so a crash never leaves a stale lock.
//
// Who holds a busy lock is asked of the kernel: /proc/locks names the
// process holding the directory's flock, /proc/PID/comm its program. A
// message names the real holder ("orvanel-cli (pid 4242)"), or "another
// process" when the kernel does not say (a process of another PID
// namespace).
//
// When the lock cannot be taken for any reason but another holder (the
// directory cannot be opened for reading, or its file system keeps no such
// locks, as a network file system may not), Acquire raises LockError with
// one sentence that names the directory and the reason. A writer then
// refuses rather than write unprotected; readers need no lock at all.
//
// The lock is advisory: it binds only the processes that ask for it. The
// directory is reached through the data directory handle when one is open
// (data_directory_handle.h), so the lock covers exactly the files written.
//
// A DataDirectoryLock is movable, not copyable, and used by one thread at a
// time. Destroying a held lock releases it.
#ifndef ORVANEL_BRAIN_FILES_DATA_DIRECTORY_LOCK_H_
#define ORVANEL_BRAIN_FILES_DATA_DIRECTORY_LOCK_H_

#include <atomic>
#include <chrono>
#include <string>
#include <utility>

#include "util/errors.h"

namespace orvanel {

// The lock of a data directory cannot be taken, for another reason than
// another holder: "cannot lock the data directory /data: Permission
// denied".
class LockError : public IoError {
 public:
  LockError(std::string directory, std::string reason, int os_error)
      : IoError("cannot lock the data directory " + directory + ": " + reason,
                os_error),
        directory_(std::move(directory)),
        reason_(std::move(reason)) {}

  // The directory, absolute, and the reason ("Permission denied").
  const std::string& directory() const { return directory_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string directory_;
  std::string reason_;
};

class DataDirectoryLock {
 public:
  enum class State {
    kHeld,  // this object holds the lock
    kBusy,  // another process holds it (or this one let it go)
  };

  // A patience of kForever waits until the lock is free or cancelled.
  static constexpr std::chrono::milliseconds kForever{-1};

  // Tries once to take the lock of `directory` (empty: the working
  // directory), without waiting. Raises LockError when it cannot be taken
  // for another reason than another holder.
  static DataDirectoryLock TryAcquire(const std::string& directory);

  // Like TryAcquire, but while another process holds the lock, tries again
  // every few milliseconds until `patience` has passed (kForever: no limit)
  // or `*cancel` becomes true; then returns a Busy lock.
  static DataDirectoryLock Acquire(const std::string& directory,
                                   std::chrono::milliseconds patience,
                                   const std::atomic<bool>* cancel = nullptr);

  // A lock of nothing, held by nobody: Busy, without a directory or a
  // holder. For a reader that goes on without the lock.
  DataDirectoryLock() = default;

  DataDirectoryLock(DataDirectoryLock&& other) noexcept;
  DataDirectoryLock& operator=(DataDirectoryLock&& other) noexcept;
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;
  ~DataDirectoryLock();

  State state() const { return state_; }
  bool held() const { return state_ == State::kHeld; }

  // Releases a held lock; afterwards the state is Busy and holder() empty.
  // Does nothing otherwise.
  void Release();

  // The data directory as a user knows it: an absolute path.
  const std::string& directory() const { return directory_; }

  // Who holds the lock when Busy: "orvanel-cli (pid 4242)", or "another
  // process" when the kernel does not say.
  const std::string& holder() const { return holder_; }

  // The one sentence both front ends show for a Busy lock: "the data in
  // /data is in use by orvanel-cli (pid 4242)".
  std::string BusyMessage() const;

 private:
  State state_ = State::kBusy;
  int fd_ = -1;
  std::string directory_;
  std::string holder_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_FILES_DATA_DIRECTORY_LOCK_H_
