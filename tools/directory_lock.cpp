/*
 * Gives commands the data directory's lock under two policies: a writer waits for it and raises if
 * it cannot have it, while an answering command tries once and goes on without it. A third
 * function borrows the lock briefly to judge a partial record at a file's end. The returned lock
 * object carries ownership, so callers must keep it for as long as they need the protection.
 */
#include "directory_lock.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>

#include "files/file_calls.h"
#include "interruption.h"
#include "util/terminal_text.h"

namespace orvanel::cli {

DataDirectoryLock LockForWriting(const GlobalOptions& global) {
  using std::chrono::milliseconds;
  // Any negative wait means no limit. Otherwise seconds become whole milliseconds, cut off and not
  // rounded: 0.25 gives 250, and 0 gives no patience at all.
  const milliseconds patience =
      global.wait_seconds < 0
          ? DataDirectoryLock::kForever
          : milliseconds(static_cast<long long>(global.wait_seconds * 1000));
  // Must exist before Acquire, which watches its flag while waiting.
  const InterruptionLatch latch;
  DataDirectoryLock lock;
  try {
    lock = DataDirectoryLock::Acquire(global.dir, patience, &latch.flag());
  } catch (const LockError& error) {
    // Never written unprotected: another writer could not keep out.
    throw CommandError(std::string(error.what()) + "; nothing was changed");
  }
  // Busy has two causes, patience running out or a signal ending the wait; the latch tells them
  // apart and supplies the exit status.
  if (lock.state() == DataDirectoryLock::State::kBusy) {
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
  return lock;
}

DataDirectoryLock LockIfFree(const GlobalOptions& global) {
  try {
    DataDirectoryLock lock = DataDirectoryLock::TryAcquire(global.dir);
    if (!lock.held() && global.verbose) {
      std::fprintf(stderr, "%s: %s; answering without saving new words\n",
                   kToolName, EscapeForTerminal(lock.BusyMessage()).c_str());
    }
    return lock;
  } catch (const LockError& error) {
    // An answer needs no lock: it is given, and no word is saved.
    if (global.verbose) {
      std::fprintf(stderr, "%s: %s; answering without saving new words\n",
                   kToolName, EscapeForTerminal(error.what()).c_str());
    }
    // A lock that holds nothing, so callers test held() for a busy directory and a failed attempt
    // alike.
    return DataDirectoryLock();
  }
}

bool PartialRecordBeingWritten(const GlobalOptions& global,
                               const std::string& path, size_t record_size) {
  DataDirectoryLock lock;
  try {
    lock = DataDirectoryLock::TryAcquire(global.dir);
  } catch (const IoError&) {
    return false;  // nobody can be writing
  }
  // Another process has the lock, so the file is not looked at.
  if (!lock.held()) return true;
  // Nobody appends while this process holds the lock.
  struct stat info;
  // With 64-byte records, a size of 130 leaves 2 bytes over and gives false, while 192 gives true.
  // A failed Stat also gives false.
  return Files().Stat(path.c_str(), &info) == 0 &&
         static_cast<size_t>(info.st_size) % record_size == 0;
}

}  // namespace orvanel::cli
