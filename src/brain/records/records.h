// HistoryRecord and RuleRecord: the records of the history and rules files.
//
// Both files are headerless sequences of one fixed-size record; record n
// starts at byte n * size. All integers are little-endian.
//
// History record (188 bytes):
//
//   offset   0  Input       sentence, 61 bytes
//   offset  61  Response    sentence, 61 bytes
//   offset 122  ResponseID  signed 32-bit
//   offset 126  Rating      unsigned byte: 0 Bad .. 4 Good
//   offset 127  Alternate   sentence, 61 bytes
//
// Rule record (126 bytes):
//
//   offset   0  Pattern     sentence, 61 bytes
//   offset  61  Template    sentence, 61 bytes
//   offset 122  Strength    signed 32-bit
//
// Sentences inside both records take 61 bytes each (sentence.h).
//
// This header is the only code that knows these offsets: the encode and
// decode functions, and the layout constants below for the scans that look
// at record images without decoding them.
#ifndef ORVANEL_BRAIN_RECORDS_RECORDS_H_
#define ORVANEL_BRAIN_RECORDS_RECORDS_H_

#include <cstddef>
#include <cstdint>

#include "records/sentence.h"
#include "util/coding.h"

namespace orvanel {

enum Rating : uint8_t {
  kBad = 0,
  kPoor = 1,
  kNeutral = 2,
  kFair = 3,
  kGood = 4
};

struct HistoryRecord {
  Sentence input;
  Sentence response;
  int32_t response_id = 0;
  uint8_t rating = 0;
  Sentence alternate;

  friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

struct RuleRecord {
  Sentence pattern;
  Sentence response_template;
  int32_t strength = 0;

  friend bool operator==(const RuleRecord&, const RuleRecord&) = default;
};

namespace history_layout {
inline constexpr size_t kInput = 0;
inline constexpr size_t kResponse = kInput + kSentenceSize;
inline constexpr size_t kResponseID = kResponse + kSentenceSize;
inline constexpr size_t kRating = kResponseID + 4;
inline constexpr size_t kAlternate = kRating + 1;
inline constexpr size_t kSize = kAlternate + kSentenceSize;
}  // namespace history_layout

namespace rule_layout {
inline constexpr size_t kPattern = 0;
inline constexpr size_t kTemplate = kPattern + kSentenceSize;
inline constexpr size_t kStrength = kTemplate + kSentenceSize;
inline constexpr size_t kSize = kStrength + 4;
}  // namespace rule_layout

inline constexpr size_t kHistoryRecordSize = history_layout::kSize;
inline constexpr size_t kRuleRecordSize = rule_layout::kSize;
static_assert(kHistoryRecordSize == 188, "a history record is 188 bytes");
static_assert(kRuleRecordSize == 126, "a rule record is 126 bytes");

void EncodeHistoryRecord(const HistoryRecord& rec, uint8_t* out);
HistoryRecord DecodeHistoryRecord(const uint8_t* in);

void EncodeRuleRecord(const RuleRecord& rec, uint8_t* out);
RuleRecord DecodeRuleRecord(const uint8_t* in);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RECORDS_RECORDS_H_
