/*
 * Converts between records and one flat byte image in which record i starts at i times the record
 * size, so encoding and decoding keep the order of the records.
 */
#include "support/record_images.h"

namespace orvanel::testing {

std::vector<unsigned char> EncodeHistory(
    const std::vector<HistoryRecord>& records) {
  std::vector<unsigned char> bytes(records.size() * kHistoryRecordSize);
  for (size_t i = 0; i < records.size(); ++i) {
    EncodeHistoryRecord(records[i], bytes.data() + i * kHistoryRecordSize);
  }
  return bytes;
}

std::vector<unsigned char> EncodeRules(const std::vector<RuleRecord>& rules) {
  std::vector<unsigned char> bytes(rules.size() * kRuleRecordSize);
  for (size_t i = 0; i < rules.size(); ++i) {
    EncodeRuleRecord(rules[i], bytes.data() + i * kRuleRecordSize);
  }
  return bytes;
}

std::vector<HistoryRecord> DecodeHistory(
    const std::vector<unsigned char>& bytes) {
  std::vector<HistoryRecord> records;
  // The test is on where the record would end, so a cut one is not read: an image two and a half
  // records long gives two, an empty one none.
  for (size_t at = 0; at + kHistoryRecordSize <= bytes.size();
       at += kHistoryRecordSize) {
    records.push_back(DecodeHistoryRecord(bytes.data() + at));
  }
  return records;
}

std::vector<RuleRecord> DecodeRules(const std::vector<unsigned char>& bytes) {
  std::vector<RuleRecord> rules;
  for (size_t at = 0; at + kRuleRecordSize <= bytes.size();
       at += kRuleRecordSize) {
    rules.push_back(DecodeRuleRecord(bytes.data() + at));
  }
  return rules;
}

}  // namespace orvanel::testing
