#include "pattern_index.h"

#include "record_file.h"
#include "records.h"
#include "rules_file_scope.h"

namespace orvanel {

std::string PatternIndex::Key(const TSentence& pattern) {
  std::string key(1 + 2 * pattern.Count, '\0');
  key[0] = static_cast<char>(pattern.Count);
  for (int i = 0; i < pattern.Count; ++i) {
    const auto id = static_cast<uint16_t>(pattern.Words[static_cast<size_t>(i)]);
    key[static_cast<size_t>(1 + 2 * i)] = static_cast<char>(id & 0xFF);
    key[static_cast<size_t>(2 + 2 * i)] = static_cast<char>(id >> 8);
  }
  return key;
}

void PatternIndex::Load(RecordFile& rules_file) {
  keys_.clear();
  ScanRules(rules_file, [&](int64_t, const uint8_t* image) {
    Add(DecodeSentence(image + rule_layout::kPattern));
    return false;
  });
}

}  // namespace orvanel
