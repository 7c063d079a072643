// ThinkReport: what the last Think did, for whoever shows it afterwards.
//
// Brain::Think leaves one behind (Brain::LastThink()): how
// it ended, how many rules it appended and rescored, and how long it took.
// The knowledge window's header and orvanel-cli show it, so a finished
// Think and a stopped one no longer look the same. A plain value.
#ifndef ORVANEL_BRAIN_THINK_REPORT_H_
#define ORVANEL_BRAIN_THINK_REPORT_H_

#include <chrono>
#include <cstdint>
#include <string>

namespace orvanel {

struct ThinkReport {
  enum class End {
    kFinished,  // every theory's step ran to its end
    kStopped,   // a stop request ended it early
    kFailed,    // a theory's step raised an exception
  };

  End end = End::kFinished;
  int64_t rules_appended = 0;
  int64_t rules_rescored = 0;
  std::chrono::milliseconds duration{0};

  // One line for a person: "finished in 1.2 s: rules appended 3, rescored
  // 40" (or "stopped after 0.4 s: ...", "failed after ...").
  std::string Describe() const {
    const char* how = end == End::kFinished  ? "finished in "
                      : end == End::kStopped ? "stopped after "
                                             : "failed after ";
    const int64_t tenths = (duration.count() + 50) / 100;
    return how + std::to_string(tenths / 10) + "." +
           std::to_string(tenths % 10) + " s: rules appended " +
           std::to_string(rules_appended) + ", rescored " +
           std::to_string(rules_rescored);
  }
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THINK_REPORT_H_
