// InterruptionLatch: Ctrl-C and SIGTERM as a request, not a sudden end.
//
// While a latch lives, SIGINT and SIGTERM only note which signal arrived;
// the command looks at signal() between steps and ends cleanly: a wait for
// the lock gives up, an import undoes what it wrote. The previous handlers
// are restored when the latch is destroyed.
//
// A latch made while another lives (the lock's wait inside an import that
// has its own) shares what the outer one noted: a signal that came before
// the inner latch was made is still there for it, and for the outer one
// after it is gone. Latches are made and destroyed on one thread, the
// inner one last made, first destroyed.
#ifndef ORVANEL_TOOLS_INTERRUPTION_H_
#define ORVANEL_TOOLS_INTERRUPTION_H_

#include <atomic>
#include <csignal>
#include <string>

namespace orvanel::cli {

class InterruptionLatch {
 public:
  InterruptionLatch();
  ~InterruptionLatch();
  InterruptionLatch(const InterruptionLatch&) = delete;
  InterruptionLatch& operator=(const InterruptionLatch&) = delete;

  // The signal that arrived (SIGINT or SIGTERM), or 0.
  int signal() const;

  // Becomes true when a signal arrived; for waits that poll a flag.
  const std::atomic<bool>& flag() const;

  // "Ctrl-C" or "SIGTERM", for messages.
  std::string SignalName() const;

  // The exit status a command ended by the signal returns: 130 for Ctrl-C,
  // 143 for SIGTERM.
  int ExitStatus() const;

 private:
  struct sigaction previous_int_ = {};
  struct sigaction previous_term_ = {};
};

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_INTERRUPTION_H_
