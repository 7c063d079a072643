#include "terminal_think.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

namespace orvanel::cli {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free,
              "stop_flag() is set from a signal handler");
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free,
              "the handler reads the flag's address atomically");

std::atomic<std::atomic<bool>*> g_stop_flag{nullptr};
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void StopOnInterrupt(int) {
  g_interrupted = 1;
  if (std::atomic<bool>* flag = g_stop_flag.load()) flag->store(true);
}

// Installs StopOnInterrupt for the life of the object.
class InterruptStopsThinking {
 public:
  explicit InterruptStopsThinking(std::atomic<bool>& flag) {
    g_interrupted = 0;
    g_stop_flag.store(&flag);
    struct sigaction action = {};
    action.sa_handler = StopOnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous_);
  }
  ~InterruptStopsThinking() {
    sigaction(SIGINT, &previous_, nullptr);
    g_stop_flag.store(nullptr);
  }
  InterruptStopsThinking(const InterruptStopsThinking&) = delete;
  InterruptStopsThinking& operator=(const InterruptStopsThinking&) = delete;

 private:
  struct sigaction previous_ = {};
};

// What the thinking theory says it is doing, or a plain word between
// phases.
const char* PhaseLabel(const ThinkProgress::Snapshot& s) {
  return s.InPhase() ? s.phase->label : "thinking";
}

void DrawBar(const ThinkProgress::Snapshot& s) {
  DrawProgressBar(PhaseLabel(s), s.done, s.total);
}

}  // namespace

void DrawProgressBar(const char* label, int64_t done, int64_t total) {
  constexpr int kWidth = 30;
  const int64_t whole = total > 0 ? total : 1;
  const int64_t shown = done < whole ? done : whole;
  const int filled = static_cast<int>(shown * kWidth / whole);
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r%-16s [%s] %3d%%  %lld/%lld\033[K", label, bar,
               static_cast<int>(shown * 100 / whole),
               static_cast<long long>(done), static_cast<long long>(total));
  std::fflush(stderr);
}

void ClearProgressBar() {
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

ThinkOutcome RunThink(Brain& brain, bool show_progress) {
  brain.stop_flag() = false;
  InterruptStopsThinking interrupts(brain.stop_flag());
  std::future<void> thinking =
      std::async(std::launch::async, [&brain] { brain.Think(); });
  while (thinking.wait_for(std::chrono::milliseconds(100)) !=
         std::future_status::ready) {
    if (show_progress) DrawBar(brain.progress().Read());
  }
  if (show_progress) ClearProgressBar();
  thinking.get();  // raises what Think raised
  ThinkOutcome outcome;
  outcome.progress = brain.progress().Read();
  // The brain tells a stopped Think from one that a late Ctrl-C, after the
  // last of the work, found finished.
  outcome.interrupted = g_interrupted != 0 && brain.last_think() &&
                        brain.last_think()->end == ThinkReport::End::kStopped;
  return outcome;
}

namespace {

// Each counter as "name: value", each followed by `after` but the last,
// which is followed by `end`.
std::string JoinCounts(const ThinkOutcome& outcome, const char* after,
                       const char* end) {
  std::string text;
  const std::vector<ThinkCount>& counts = outcome.progress.counts;
  for (size_t i = 0; i < counts.size(); ++i) {
    text += counts[i].counter->name;
    text += ": " + std::to_string(counts[i].value);
    text += i + 1 < counts.size() ? after : end;
  }
  return text;
}

}  // namespace

std::string DescribeCounts(const ThinkOutcome& outcome) {
  return JoinCounts(outcome, "\n", "\n");
}

std::string DescribeCountsInLine(const ThinkOutcome& outcome) {
  return JoinCounts(outcome, ", ", "");
}

std::string DescribeStop(const ThinkOutcome& outcome) {
  const ThinkProgress::Snapshot& s = outcome.progress;
  if (!s.InPhase()) return "stopped before thinking started";
  std::string said = std::string("stopped while ") + s.phase->label + ", ";
  if (s.total <= 0) {
    // The phase had not counted its work yet (mining counts its pairs once
    // it has gathered the candidates), so there is no "of" to give.
    return said + "before the " + s.phase->unit + " were counted";
  }
  return said + "after " + std::to_string(s.done) + " of " +
         std::to_string(s.total) + " " + s.phase->unit;
}

}  // namespace orvanel::cli
