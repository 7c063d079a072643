/*
 * Takes the data directory's lock in two ways: waiting up to a limit for commands that must write,
 * or trying once for those that can do without. A waiting caller gets an exception when the lock
 * stays busy or a signal arrives, while the single try returns a busy lock for the caller to
 * examine. Either way, a lock that cannot be made is noted on standard error and returned.
 */
#include "directory_lock.h"

#include <chrono>
#include <cstdio>

#include "interruption.h"

namespace orvanel::cli {

namespace {

void NoteUnavailable(const DataDirectoryLock& lock) {
  if (lock.state() != DataDirectoryLock::State::kUnavailable) return;
  std::fprintf(stderr, "%s: %s\n", kToolName,
               lock.UnavailableMessage().c_str());
}

}  // namespace

DataDirectoryLock LockForWriting(const GlobalOptions& global) {
  using std::chrono::milliseconds;
  // A negative wait means no limit; otherwise seconds become whole milliseconds, so 2 gives 2000.
  const milliseconds patience =
      global.wait_seconds < 0
          ? DataDirectoryLock::kForever
          : milliseconds(static_cast<long long>(global.wait_seconds * 1000));
  // Set up before Acquire, which gets its flag, so a signal during the wait is noticed.
  const InterruptionLatch latch;
  DataDirectoryLock lock = DataDirectoryLock::Acquire(global.dir, kToolName,
                                                      patience, &latch.flag());
  if (lock.state() == DataDirectoryLock::State::kBusy) {
    // A busy lock means either that the patience ran out or that a signal cut the wait short; the
    // latch tells which.
    if (latch.signal() != 0) {
      throw CommandInterrupted("interrupted by " + latch.SignalName() +
                                   " while waiting: " + lock.BusyMessage() +
                                   "; nothing was changed",
                               latch.ExitStatus());
    }
    throw CommandError(lock.BusyMessage() +
                       "; nothing was changed (try again when it has "
                       "finished, or wait for it with --wait)");
  }
  if (latch.signal() != 0) {
    // Asked to stop while the lock was being taken: stop before writing.
    lock.Release();
    throw CommandInterrupted(
        "interrupted by " + latch.SignalName() + "; nothing was changed",
        latch.ExitStatus());
  }
  NoteUnavailable(lock);
  return lock;
}

DataDirectoryLock LockIfFree(const GlobalOptions& global) {
  DataDirectoryLock lock = DataDirectoryLock::TryAcquire(global.dir, kToolName);
  if (lock.state() == DataDirectoryLock::State::kBusy && global.verbose) {
    std::fprintf(stderr, "%s: %s; answering without saving new words\n",
                 kToolName, lock.BusyMessage().c_str());
  }
  NoteUnavailable(lock);
  return lock;
}

}  // namespace orvanel::cli
