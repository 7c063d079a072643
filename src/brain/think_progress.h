// ThinkProgress: how far a running Think has got, readable from any thread.
//
// The rules theory publishes its position here while it thinks: the phase
// (mining pairs of history records, then rescoring rules), the work done
// and the work in all, and how many rules it appended and rescored. The
// windows and the command-line tool poll it from another thread while Think
// runs; every field is an atomic, so a reader never blocks the thinker. A
// reader may see the fields of one snapshot from slightly different
// moments, which is harmless for a progress display.
#ifndef ORVANEL_BRAIN_THINK_PROGRESS_H_
#define ORVANEL_BRAIN_THINK_PROGRESS_H_

#include <atomic>
#include <cstdint>

namespace orvanel {

enum class ThinkPhase : int { kIdle = 0, kMining = 1, kRescoring = 2 };

class ThinkProgress {
 public:
  struct Snapshot {
    ThinkPhase phase = ThinkPhase::kIdle;
    int64_t done = 0;
    int64_t total = 0;
    int64_t rules_appended = 0;
    int64_t rules_rescored = 0;
  };

  Snapshot Read() const {
    Snapshot s;
    s.phase = static_cast<ThinkPhase>(phase_.load(std::memory_order_relaxed));
    s.done = done_.load(std::memory_order_relaxed);
    s.total = total_.load(std::memory_order_relaxed);
    s.rules_appended = appended_.load(std::memory_order_relaxed);
    s.rules_rescored = rescored_.load(std::memory_order_relaxed);
    return s;
  }

  // Clears everything; called when a Think starts.
  void Reset() {
    phase_.store(0, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    total_.store(0, std::memory_order_relaxed);
    appended_.store(0, std::memory_order_relaxed);
    rescored_.store(0, std::memory_order_relaxed);
  }

  void BeginPhase(ThinkPhase phase, int64_t total) {
    done_.store(0, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
    phase_.store(static_cast<int>(phase), std::memory_order_relaxed);
  }
  void SetDone(int64_t done) { done_.store(done, std::memory_order_relaxed); }
  void RuleAppended() { appended_.fetch_add(1, std::memory_order_relaxed); }
  void RuleRescored() { rescored_.fetch_add(1, std::memory_order_relaxed); }
  void EndPhase() { phase_.store(0, std::memory_order_relaxed); }

 private:
  std::atomic<int> phase_{0};
  std::atomic<int64_t> done_{0};
  std::atomic<int64_t> total_{0};
  std::atomic<int64_t> appended_{0};
  std::atomic<int64_t> rescored_{0};
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THINK_PROGRESS_H_
