// The plain algorithms, written for clarity rather than speed.
//
// These are the brain's matching and mining rules done the obvious way: on
// whole records held in vectors, every pair of history records tried, every
// rule checked against every record, stored patterns looked up by scanning.
// The differential test runs them beside the brain's fast implementation on
// many random histories and rules files and expects identical results.
#ifndef ORVANEL_TESTS_DIFFERENTIAL_REFERENCE_H_
#define ORVANEL_TESTS_DIFFERENTIAL_REFERENCE_H_

#include <cstdint>
#include <vector>

#include "records/records.h"

namespace orvanel::reference {

struct Answer {
  int32_t surety = 0;
  Sentence response;
  int32_t id = 0;
};

// A fuzzy matcher's Consider; `forward` picks the scan order (theory 200
// scans first to last, theory 300 last to first).
Answer FuzzyConsider(const std::vector<HistoryRecord>& history,
                     const Sentence& input, bool forward);

// The rules theory's Consider; `previous_id` is its ID before the call.
Answer RulesConsider(const std::vector<RuleRecord>& rules,
                     const Sentence& input, int32_t previous_id);

// A whole Think without stop requests: returns the rules file afterwards.
std::vector<RuleRecord> Think(const std::vector<HistoryRecord>& history,
                              std::vector<RuleRecord> rules);

}  // namespace orvanel::reference

#endif  // ORVANEL_TESTS_DIFFERENTIAL_REFERENCE_H_
