// The checker of history and rule records: what makes a record damaged.
//
// "orvanel-cli check" streams the history and the rules a record at a time
// and asks these functions about each, so a file of any size is checked in
// a fixed amount of memory. Each looks at one decoded record, changes
// nothing, and appends one finding per problem: where in the record it is
// ("record 3 field Rating") and what is wrong ("7 is above 4"). The caller
// adds the file's name.
//
//   history  a sentence Count above 30, an id that names no dictionary
//            word, a rating above 4
//   rules    a Count above 30, a literal id that names no dictionary word,
//            a template reference that does not point at a variable of the
//            pattern, a strength whose surety (RulesTheory::SuretyOf)
//            leaves 32 bits
//
// Ids are checked against the dictionary's word count. When that count is
// unknown (the dictionary cannot be loaded) the id checks are skipped.
// Pure functions; use from any thread.
#ifndef ORVANEL_BRAIN_CHECK_RECORD_CHECK_H_
#define ORVANEL_BRAIN_CHECK_RECORD_CHECK_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/records.h"

namespace orvanel {

struct RecordFinding {
  std::string where;  // "record 3 field Rating"
  std::string what;   // "7 is above 4"
};

// Checks history record `index`.
void CheckHistoryRecord(size_t index, const HistoryRecord& rec,
                        std::optional<int> word_count,
                        std::vector<RecordFinding>& findings);

// Checks rule `index`.
void CheckRuleRecord(size_t index, const RuleRecord& rule,
                     std::optional<int> word_count,
                     std::vector<RecordFinding>& findings);

// Reports `trailing` bytes after `records` whole records (a partial record
// left by an interrupted write) as a finding of the record they would be.
void CheckTrailingBytes(size_t records, size_t trailing,
                        std::vector<RecordFinding>& findings);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_CHECK_RECORD_CHECK_H_
