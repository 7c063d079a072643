/*
 * Signal state lives in file-level atomics that all latches share, while each latch keeps the
 * handlers it replaced.
 */
#include "interruption.h"

namespace orvanel::cli {

namespace {

std::atomic<int> arrived{0};
std::atomic<bool> interrupted{false};
int latches = 0;  // living latches, on the thread that makes them

extern "C" void NoteSignal(int signal_number) {
  int none = 0;
  // Swaps only while the value is 0, so the first signal wins: Ctrl-C followed by SIGTERM still
  // gives status 130.
  arrived.compare_exchange_strong(none, signal_number);
  interrupted.store(true);
}

}  // namespace

InterruptionLatch::InterruptionLatch() {
  // Only the outermost latch clears the state, and does so before installing the handlers, so no
  // signal they note is wiped.
  if (latches++ == 0) {
    arrived.store(0);
    interrupted.store(false);
  }
  struct sigaction action = {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_int_);
  sigaction(SIGTERM, &action, &previous_term_);
}

InterruptionLatch::~InterruptionLatch() {
  // An inner latch puts back the outer one's handler, hence the last-made, first-destroyed order.
  sigaction(SIGINT, &previous_int_, nullptr);
  sigaction(SIGTERM, &previous_term_, nullptr);
  --latches;
}

int InterruptionLatch::signal() const { return arrived.load(); }

const std::atomic<bool>& InterruptionLatch::flag() const { return interrupted; }

std::string InterruptionLatch::SignalName() const {
  return signal() == SIGTERM ? "SIGTERM" : "Ctrl-C";
}

int InterruptionLatch::ExitStatus() const {
  return signal() == SIGTERM ? 128 + SIGTERM : 128 + SIGINT;
}

}  // namespace orvanel::cli
