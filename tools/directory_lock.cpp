#include "directory_lock.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>

namespace orvanel::cli {

namespace {

std::atomic<bool> wait_interrupted{false};

extern "C" void StopWaiting(int) { wait_interrupted.store(true); }

// Catches Ctrl-C and SIGTERM while it lives, so that a wait for the lock
// ends cleanly; restores the previous handlers when destroyed.
class InterruptibleWait {
 public:
  InterruptibleWait() {
    wait_interrupted.store(false);
    struct sigaction action = {};
    action.sa_handler = StopWaiting;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_int_);
    sigaction(SIGTERM, &action, &previous_term_);
  }
  ~InterruptibleWait() {
    sigaction(SIGINT, &previous_int_, nullptr);
    sigaction(SIGTERM, &previous_term_, nullptr);
  }
  InterruptibleWait(const InterruptibleWait&) = delete;
  InterruptibleWait& operator=(const InterruptibleWait&) = delete;

 private:
  struct sigaction previous_int_ = {};
  struct sigaction previous_term_ = {};
};

void NoteUnavailable(const DataDirectoryLock& lock) {
  if (lock.state() != DataDirectoryLock::State::kUnavailable) return;
  std::fprintf(stderr, "%s: %s\n", kToolName,
               lock.UnavailableMessage().c_str());
}

}  // namespace

DataDirectoryLock LockForWriting(const GlobalOptions& global) {
  using std::chrono::milliseconds;
  const milliseconds patience =
      global.wait_seconds < 0
          ? DataDirectoryLock::kForever
          : milliseconds(static_cast<long long>(global.wait_seconds * 1000));
  InterruptibleWait wait;
  DataDirectoryLock lock = DataDirectoryLock::Acquire(
      global.dir, kToolName, patience, &wait_interrupted);
  if (lock.state() == DataDirectoryLock::State::kBusy) {
    if (wait_interrupted.load()) {
      throw CommandInterrupted("interrupted while waiting: " +
                               lock.BusyMessage() + "; nothing was changed");
    }
    throw CommandError(lock.BusyMessage() +
                       "; nothing was changed (try again when it has "
                       "finished, or wait for it with --wait)");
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
