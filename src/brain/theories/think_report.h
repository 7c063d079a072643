// ThinkReport: what the last Think did, for whoever shows it afterwards.
//
// Brain::Think leaves one behind (Brain::last_think()): how it ended, what
// the thinking theories counted (their counters, think_progress.h, such as
// the rules theory's rules appended and rescored), and how long it took.
// The knowledge window's header and orvanel-cli show it, so a finished
// Think and a stopped one no longer look the same. A plain value.
#ifndef ORVANEL_BRAIN_THEORIES_THINK_REPORT_H_
#define ORVANEL_BRAIN_THEORIES_THINK_REPORT_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "theories/think_progress.h"

namespace orvanel {

struct ThinkReport {
  enum class End {
    kFinished,  // every theory's step ran to its end
    kStopped,   // a stop request ended it early
    kFailed,    // a theory's step raised an exception
  };

  End end = End::kFinished;
  std::vector<ThinkCount> counts;  // every declared counter, in order
  std::chrono::milliseconds duration{0};

  // The value of `counter`, or 0 when nothing declared it.
  int64_t Count(const ThinkCounter& counter) const {
    return CountOf(counts, counter);
  }

  // One line for a person: "finished in 1.2 s: rules appended 3, rescored
  // 40" (or "stopped after 0.4 s: ...", "failed after ..."), each counter
  // by its label, in order; without counters the line ends after "s".
  std::string Describe() const {
    const char* how = end == End::kFinished  ? "finished in "
                      : end == End::kStopped ? "stopped after "
                                             : "failed after ";
    const int64_t tenths = (duration.count() + 50) / 100;
    std::string line = how + std::to_string(tenths / 10) + "." +
                       std::to_string(tenths % 10) + " s";
    const char* between = ": ";
    for (const ThinkCount& count : counts) {
      line += between;
      line += count.counter->label;
      line += " " + std::to_string(count.value);
      between = ", ";
    }
    return line;
  }
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THEORIES_THINK_REPORT_H_
