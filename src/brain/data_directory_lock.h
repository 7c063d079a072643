// DataDirectoryLock: one writer at a time in a data directory.
//
// The window and orvanel-cli work on the same three files. A process that
// may write them holds an advisory flock(2) on the file "orvanel.lock" in
// the data directory while it works; everybody else who wants to write
// waits or refuses. The lock file is created when missing and never
// deleted: deleting it would let two processes lock two different files of
// the same name. The kernel drops the lock when its holder's descriptor is
// closed or the process dies, so a crash never leaves a stale lock.
//
// The holder writes "PID PROGRAM\n" into the file, so that a process that
// finds the lock taken can say who has it ("orvanel-cli (pid 4242)"). That
// text is only for messages; the lock itself is the flock.
//
// The lock is advisory: it binds only the processes that ask for it, and on
// a network file system it may not hold at all.
//
// When "orvanel.lock" can be neither created nor opened because the
// directory or the file system is read-only (or the user lacks the right),
// the lock is Unavailable: the caller runs without one, since a directory
// it cannot write in is one it cannot damage either. A lock file that is
// not a regular file (a symbolic link, a FIFO, a directory) is refused with
// IoError, because following it could lock or write something elsewhere.
//
// A DataDirectoryLock is movable, not copyable, and used by one thread at a
// time. Destroying a held lock releases it.
#ifndef ORVANEL_BRAIN_DATA_DIRECTORY_LOCK_H_
#define ORVANEL_BRAIN_DATA_DIRECTORY_LOCK_H_

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

namespace orvanel {

inline constexpr char kLockFileName[] = "orvanel.lock";

class DataDirectoryLock {
 public:
  enum class State {
    kHeld,         // this object holds the lock
    kBusy,         // another process holds it
    kUnavailable,  // no lock file can be made here (read-only directory)
  };

  // A patience of kForever waits until the lock is free or cancelled.
  static constexpr std::chrono::milliseconds kForever{-1};

  // Tries once to take the lock of `directory` (empty: the working
  // directory) for `program`, without waiting. Raises IoError when the lock
  // file is not a regular file or cannot be opened for another reason than
  // a read-only directory.
  static DataDirectoryLock TryAcquire(const std::string& directory,
                                      std::string_view program);

  // Like TryAcquire, but while another process holds the lock, tries again
  // every few milliseconds until `patience` has passed (kForever: no limit)
  // or `*cancel` becomes true; then returns a Busy lock.
  static DataDirectoryLock Acquire(const std::string& directory,
                                   std::string_view program,
                                   std::chrono::milliseconds patience,
                                   const std::atomic<bool>* cancel = nullptr);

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
  // program" when the holder left no readable note.
  const std::string& holder() const { return holder_; }

  // Why there is no lock when Unavailable: "cannot create
  // /data/orvanel.lock: Read-only file system".
  const std::string& problem() const { return problem_; }

  // The one sentence both front ends show for a Busy lock: "the data in
  // /data is in use by orvanel-cli (pid 4242)".
  std::string BusyMessage() const;

  // The one sentence for an Unavailable lock: "cannot create
  // /data/orvanel.lock: Read-only file system; working without a lock".
  std::string UnavailableMessage() const;

 private:
  DataDirectoryLock() = default;

  State state_ = State::kBusy;
  int fd_ = -1;
  std::string directory_;
  std::string holder_;
  std::string problem_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_DATA_DIRECTORY_LOCK_H_
