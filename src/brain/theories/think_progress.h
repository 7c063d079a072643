// ThinkProgress: how far a running Think has got, readable from any thread.
//
// Whichever theory is thinking publishes its position here: the phase it is
// in (a ThinkPhase it defines, such as the rules theory's "mining pairs"),
// the work done and the work in all, and the counts it keeps (ThinkCounters
// it defines, such as the rules theory's "rules appended" and "rescored").
// The windows and the command-line tool poll it from another thread while
// Think runs and show the phase's own label and counts and every counter by
// its own name, so they need not know which theories exist. Every value is
// an atomic, so a reader never blocks the thinker. A reader may see the
// values of one snapshot from slightly different moments, which is harmless
// for a progress display.
//
// A phase may begin with a total of 0 and enter itself again with the real
// total once it has counted its work (the rules theory counts its pairs
// only after gathering the candidates), so a reader takes a total of 0 as
// "not counted yet".
//
// Counters. A theory declares its counters when it is made, so they show
// (at 0) before it has counted anything, and adds to them while it thinks;
// a counter first added undeclared is declared then. Counters keep the
// order they were declared in, and stay declared across Thinks; Reset sets
// them to 0. Declaring and adding are done by one thread at a time (the
// owner's while it makes its theories, the thinker's while Think runs);
// reading is safe from any thread. At most kMaxCounters counters are kept;
// one declared beyond them is not counted.
#ifndef ORVANEL_BRAIN_THEORIES_THINK_PROGRESS_H_
#define ORVANEL_BRAIN_THEORIES_THINK_PROGRESS_H_

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvanel {

// A step of a theory's Think as a progress display names it. Theories
// define their phases as constants of static storage duration, since the
// progress keeps only their address.
struct ThinkPhase {
  const char* label;  // what the theory does, lower case: "mining pairs"
  const char* unit;   // what done and total count: "pairs"
};

// Something a theory counts while it thinks, as a person reads it. Defined,
// like a phase, as a constant of static storage duration.
struct ThinkCounter {
  const char* label;  // in a list after the theory's others: "rescored"
  const char* name;   // standing alone: "rules rescored"
  // After its number in a sentence, for a count of one and for any other
  // count: "1 new rule", "3 new rules". Without them the label stands there.
  const char* one = nullptr;
  const char* many = nullptr;
};

// A counter's value at one moment.
struct ThinkCount {
  const ThinkCounter* counter;
  int64_t value;

  friend bool operator==(const ThinkCount&, const ThinkCount&) = default;
};

// The value of `counter` among `counts`, or 0 when it is not there.
inline int64_t CountOf(const std::vector<ThinkCount>& counts,
                       const ThinkCounter& counter) {
  for (const ThinkCount& count : counts) {
    if (count.counter == &counter) return count.value;
  }
  return 0;
}

class ThinkProgress {
 public:
  static constexpr size_t kMaxCounters = 16;

  struct Snapshot {
    const ThinkPhase* phase = nullptr;  // null between phases
    int64_t done = 0;
    int64_t total = 0;
    std::vector<ThinkCount> counts;  // every declared counter, in order

    bool InPhase() const { return phase != nullptr; }
    int64_t Count(const ThinkCounter& counter) const {
      return CountOf(counts, counter);
    }
  };

  Snapshot Read() const {
    Snapshot s;
    s.phase = phase_.load(std::memory_order_relaxed);
    s.done = done_.load(std::memory_order_relaxed);
    s.total = total_.load(std::memory_order_relaxed);
    const size_t declared = declared_.load(std::memory_order_acquire);
    s.counts.reserve(declared);
    for (size_t i = 0; i < declared; ++i) {
      s.counts.push_back({counters_[i].counter.load(std::memory_order_relaxed),
                          counters_[i].value.load(std::memory_order_relaxed)});
    }
    return s;
  }

  // Clears the phase and sets every counter to 0; called when a Think
  // starts.
  void Reset() {
    phase_.store(nullptr, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    total_.store(0, std::memory_order_relaxed);
    const size_t declared = declared_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < declared; ++i) {
      counters_[i].value.store(0, std::memory_order_relaxed);
    }
  }

  // Enters `phase`, with `total` units of work to do. REQUIRES: `phase`
  // outlives every reader (a constant of static storage duration).
  void BeginPhase(const ThinkPhase& phase, int64_t total) {
    done_.store(0, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
    phase_.store(&phase, std::memory_order_relaxed);
  }
  void SetDone(int64_t done) { done_.store(done, std::memory_order_relaxed); }
  // Leaves the current phase: its work is complete. A theory that stops
  // early on a stop request leaves its phase open, which is how the brain
  // tells a stopped Think from a finished one.
  void EndPhase() { phase_.store(nullptr, std::memory_order_relaxed); }

  // Makes `counter` show, at 0 until added to, after those declared
  // before it; nothing when it is declared already. REQUIRES: `counter`
  // outlives every reader (a constant of static storage duration).
  void Declare(const ThinkCounter& counter) { Slot(counter); }

  // Adds `n` to `counter`, declaring it first when it is new.
  void Add(const ThinkCounter& counter, int64_t n = 1) {
    if (std::atomic<int64_t>* value = Slot(counter)) {
      value->fetch_add(n, std::memory_order_relaxed);
    }
  }

 private:
  struct Counter {
    std::atomic<const ThinkCounter*> counter{nullptr};
    std::atomic<int64_t> value{0};
  };

  // The value of `counter`, declared when new; nullptr when every slot is
  // taken.
  std::atomic<int64_t>* Slot(const ThinkCounter& counter) {
    const size_t declared = declared_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < declared; ++i) {
      if (counters_[i].counter.load(std::memory_order_relaxed) == &counter) {
        return &counters_[i].value;
      }
    }
    if (declared == kMaxCounters) return nullptr;
    counters_[declared].counter.store(&counter, std::memory_order_relaxed);
    counters_[declared].value.store(0, std::memory_order_relaxed);
    // Published last, so a reader sees the slot only once it is filled.
    declared_.store(declared + 1, std::memory_order_release);
    return &counters_[declared].value;
  }

  std::atomic<const ThinkPhase*> phase_{nullptr};
  std::atomic<int64_t> done_{0};
  std::atomic<int64_t> total_{0};
  std::array<Counter, kMaxCounters> counters_;
  std::atomic<size_t> declared_{0};
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THEORIES_THINK_PROGRESS_H_
