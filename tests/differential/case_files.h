// The files of one differential case: each case is written to a temporary
// directory as history and rules images, so that the brain's rules file can
// be compared with the reference's byte for byte.
#ifndef ORVANEL_TESTS_DIFFERENTIAL_CASE_FILES_H_
#define ORVANEL_TESTS_DIFFERENTIAL_CASE_FILES_H_

#include <vector>

#include "records/records.h"
#include "support/record_images.h"
#include "support/temp_dir.h"

namespace orvanel::differential {

using testing::DecodeRules;
using testing::EncodeHistory;
using testing::EncodeRules;

// Writes the history and rules files of one case into `dir`.
inline void WriteCase(const testing::TempDir& dir,
                      const std::vector<HistoryRecord>& history,
                      const std::vector<RuleRecord>& rules) {
  dir.WriteBytes("orvanel.hst", EncodeHistory(history));
  dir.WriteBytes("orvanel.ars", EncodeRules(rules));
}

}  // namespace orvanel::differential

#endif  // ORVANEL_TESTS_DIFFERENTIAL_CASE_FILES_H_
