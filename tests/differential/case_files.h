// The files of one differential case: images of history and rules records
// and the way back, so each case can be written to a temporary directory
// and the brain's rules file compared with the reference's byte for byte.
#ifndef ORVANEL_TESTS_DIFFERENTIAL_CASE_FILES_H_
#define ORVANEL_TESTS_DIFFERENTIAL_CASE_FILES_H_

#include <vector>

#include "../brain/temp_dir.h"
#include "records.h"

namespace orvanel::differential {

inline std::vector<unsigned char> HistoryImage(
    const std::vector<THistoryRec>& history) {
  std::vector<unsigned char> bytes(history.size() * kHistoryRecSize);
  for (size_t i = 0; i < history.size(); ++i) {
    EncodeHistoryRec(history[i], bytes.data() + i * kHistoryRecSize);
  }
  return bytes;
}

inline std::vector<unsigned char> RulesImage(
    const std::vector<TRuleRec>& rules) {
  std::vector<unsigned char> bytes(rules.size() * kRuleRecSize);
  for (size_t i = 0; i < rules.size(); ++i) {
    EncodeRuleRec(rules[i], bytes.data() + i * kRuleRecSize);
  }
  return bytes;
}

inline std::vector<TRuleRec> DecodeRules(
    const std::vector<unsigned char>& bytes) {
  std::vector<TRuleRec> rules;
  for (size_t at = 0; at + kRuleRecSize <= bytes.size(); at += kRuleRecSize) {
    rules.push_back(DecodeRuleRec(bytes.data() + at));
  }
  return rules;
}

// Writes the history and rules files of one case into `dir`.
inline void WriteCase(const testing::TempDir& dir,
                      const std::vector<THistoryRec>& history,
                      const std::vector<TRuleRec>& rules) {
  dir.WriteBytes("orvanel.hst", HistoryImage(history));
  dir.WriteBytes("orvanel.ars", RulesImage(rules));
}

}  // namespace orvanel::differential

#endif  // ORVANEL_TESTS_DIFFERENTIAL_CASE_FILES_H_
