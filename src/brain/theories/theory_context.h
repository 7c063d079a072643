// TheoryContext: everything of its owner a theory may use.
//
// A theory sees its owner (the brain) only through this: the dictionary's
// words, read-only; the history, counted and read in blocks; the request to
// stop thinking; the progress it reports while it thinks; why its owner
// writes nothing, if it does; the name of the rules file; and, during one
// Best Response, the history scan the theories of that request share. So a
// theory can be made over any history source and words, such as a scratch
// history held in memory, and knows nothing of the brain's other parts.
//
// The owner makes one context and keeps it, and everything it refers to,
// alive as long as the theories made with it. The owner sets the shared
// scan for the duration of a request (SharedHistoryScan enters itself in
// shared_scan_slot()); theories only read it. The stop flag and the progress
// may be touched from another thread while a theory thinks; everything else
// belongs to the owner's thread.
#ifndef ORVANEL_BRAIN_THEORIES_THEORY_CONTEXT_H_
#define ORVANEL_BRAIN_THEORIES_THEORY_CONTEXT_H_

#include <atomic>
#include <string>

#include "history/history_source.h"
#include "history/shared_history_scan.h"
#include "records/dictionary.h"
#include "theories/think_progress.h"

namespace orvanel {

class TheoryContext {
 public:
  TheoryContext(const DictionaryWords& words, HistorySource& history,
                const std::atomic<bool>& stop_flag, ThinkProgress& progress,
                const std::string& write_refusal,
                const std::string& rules_file_name)
      : words_(words),
        history_(history),
        stop_flag_(stop_flag),
        progress_(progress),
        write_refusal_(write_refusal),
        rules_file_name_(rules_file_name) {}

  TheoryContext(const TheoryContext&) = delete;
  TheoryContext& operator=(const TheoryContext&) = delete;

  const DictionaryWords& words() const { return words_; }
  HistorySource& history() const { return history_; }

  // A request to end Think early, set from any thread.
  const std::atomic<bool>& stop_flag() const { return stop_flag_; }
  ThinkProgress& progress() const { return progress_; }

  // Why the owner writes nothing, or empty when it may write.
  const std::string& write_refusal() const { return write_refusal_; }

  // The rules file "orvanel.ars" in the owner's data directory.
  const std::string& rules_file_name() const { return rules_file_name_; }

  // The scan shared by the theories of the Best Response running now, or
  // nullptr outside one.
  SharedHistoryScan* shared_scan() const { return shared_scan_; }
  SharedHistoryScan*& shared_scan_slot() { return shared_scan_; }

 private:
  const DictionaryWords& words_;
  HistorySource& history_;
  const std::atomic<bool>& stop_flag_;
  ThinkProgress& progress_;
  const std::string& write_refusal_;
  const std::string& rules_file_name_;
  SharedHistoryScan* shared_scan_ = nullptr;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THEORIES_THEORY_CONTEXT_H_
