// The files of one differential case: images of history and rules records
// and the way back, so each case can be written to a temporary directory
// and the brain's rules file compared with the reference's byte for byte.
#ifndef ORVANEL_TESTS_DIFFERENTIAL_CASE_FILES_H_
#define ORVANEL_TESTS_DIFFERENTIAL_CASE_FILES_H_

#include <vector>

#include "../brain/temp_dir.h"
#include "records/records.h"

namespace orvanel::differential {

inline std::vector<unsigned char> HistoryImage(
    const std::vector<HistoryRecord>& history) {
  std::vector<unsigned char> bytes(history.size() * kHistoryRecordSize);
  for (size_t i = 0; i < history.size(); ++i) {
    EncodeHistoryRecord(history[i], bytes.data() + i * kHistoryRecordSize);
  }
  return bytes;
}

inline std::vector<unsigned char> RulesImage(
    const std::vector<RuleRecord>& rules) {
  std::vector<unsigned char> bytes(rules.size() * kRuleRecordSize);
  for (size_t i = 0; i < rules.size(); ++i) {
    EncodeRuleRecord(rules[i], bytes.data() + i * kRuleRecordSize);
  }
  return bytes;
}

inline std::vector<RuleRecord> DecodeRules(
    const std::vector<unsigned char>& bytes) {
  std::vector<RuleRecord> rules;
  for (size_t at = 0; at + kRuleRecordSize <= bytes.size();
       at += kRuleRecordSize) {
    rules.push_back(DecodeRuleRecord(bytes.data() + at));
  }
  return rules;
}

// Writes the history and rules files of one case into `dir`.
inline void WriteCase(const testing::TempDir& dir,
                      const std::vector<HistoryRecord>& history,
                      const std::vector<RuleRecord>& rules) {
  dir.WriteBytes("orvanel.hst", HistoryImage(history));
  dir.WriteBytes("orvanel.ars", RulesImage(rules));
}

}  // namespace orvanel::differential

#endif  // ORVANEL_TESTS_DIFFERENTIAL_CASE_FILES_H_
