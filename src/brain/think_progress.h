// ThinkProgress: how far a running Think has got, readable from any thread.
//
// Whichever theory is thinking publishes its position here: the phase it is
// in (a ThinkPhase it defines, such as the rules theory's "mining pairs"),
// the work done and the work in all, and how many rules it appended and
// rescored. The windows and the command-line tool poll it from another
// thread while Think runs and show the phase's own label and counts, so
// they need not know which theories exist. Every field is an atomic, so a
// reader never blocks the thinker. A reader may see the fields of one
// snapshot from slightly different moments, which is harmless for a
// progress display.
//
// A phase may begin with a total of 0 and enter itself again with the real
// total once it has counted its work (the rules theory counts its pairs
// only after gathering the candidates), so a reader takes a total of 0 as
// "not counted yet".
#ifndef ORVANEL_BRAIN_THINK_PROGRESS_H_
#define ORVANEL_BRAIN_THINK_PROGRESS_H_

#include <atomic>
#include <cstdint>

namespace orvanel {

// A step of a theory's Think as a progress display names it. Theories
// define their phases as constants of static storage duration, since the
// progress keeps only their address.
struct ThinkPhase {
  const char* label;  // what the theory does, lower case: "mining pairs"
  const char* unit;   // what done and total count: "pairs"
};

class ThinkProgress {
 public:
  struct Snapshot {
    const ThinkPhase* phase = nullptr;  // null between phases
    int64_t done = 0;
    int64_t total = 0;
    int64_t rules_appended = 0;
    int64_t rules_rescored = 0;

    bool InPhase() const { return phase != nullptr; }
  };

  Snapshot Read() const {
    Snapshot s;
    s.phase = phase_.load(std::memory_order_relaxed);
    s.done = done_.load(std::memory_order_relaxed);
    s.total = total_.load(std::memory_order_relaxed);
    s.rules_appended = appended_.load(std::memory_order_relaxed);
    s.rules_rescored = rescored_.load(std::memory_order_relaxed);
    return s;
  }

  // Clears everything; called when a Think starts.
  void Reset() {
    phase_.store(nullptr, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    total_.store(0, std::memory_order_relaxed);
    appended_.store(0, std::memory_order_relaxed);
    rescored_.store(0, std::memory_order_relaxed);
  }

  // Enters `phase`, with `total` units of work to do. REQUIRES: `phase`
  // outlives every reader (a constant of static storage duration).
  void BeginPhase(const ThinkPhase& phase, int64_t total) {
    done_.store(0, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
    phase_.store(&phase, std::memory_order_relaxed);
  }
  void SetDone(int64_t done) { done_.store(done, std::memory_order_relaxed); }
  void RuleAppended() { appended_.fetch_add(1, std::memory_order_relaxed); }
  void RuleRescored() { rescored_.fetch_add(1, std::memory_order_relaxed); }
  // Leaves the current phase: its work is complete. A theory that stops
  // early on a stop request leaves its phase open, which is how the brain
  // tells a stopped Think from a finished one.
  void EndPhase() { phase_.store(nullptr, std::memory_order_relaxed); }

 private:
  std::atomic<const ThinkPhase*> phase_{nullptr};
  std::atomic<int64_t> done_{0};
  std::atomic<int64_t> total_{0};
  std::atomic<int64_t> appended_{0};
  std::atomic<int64_t> rescored_{0};
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THINK_PROGRESS_H_
