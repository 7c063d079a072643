#include "pattern_index.h"

#include <vector>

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
  const int64_t count = rules_file.Size();
  std::vector<uint8_t> block(RulesFileScope::kBlockRecords * kRuleRecSize);
  for (int64_t first = 0; first < count;
       first += RulesFileScope::kBlockRecords) {
    const size_t got = rules_file.ReadRecords(
        first, RulesFileScope::kBlockRecords, block.data());
    for (size_t n = 0; n < got && first + static_cast<int64_t>(n) < count;
         ++n) {
      Add(DecodeSentence(block.data() + n * kRuleRecSize +
                         rule_layout::kPattern));
    }
    if (got < RulesFileScope::kBlockRecords) break;
  }
}

}  // namespace orvanel
