// THistoryRec and TRuleRec: the records of the history and rules files.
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
// The encode and decode functions here are the only code that knows these
// offsets.
#ifndef ORVANEL_BRAIN_RECORDS_H_
#define ORVANEL_BRAIN_RECORDS_H_

#include <cstddef>
#include <cstdint>

#include "sentence.h"

namespace orvanel {

enum Rating : uint8_t { kBad = 0, kPoor = 1, kNeutral = 2, kFair = 3, kGood = 4 };

struct THistoryRec {
  TSentence Input;
  TSentence Response;
  int32_t ResponseID = 0;
  uint8_t Rating = 0;
  TSentence Alternate;

  friend bool operator==(const THistoryRec&, const THistoryRec&) = default;
};

struct TRuleRec {
  TSentence Pattern;
  TSentence Template;
  int32_t Strength = 0;

  friend bool operator==(const TRuleRec&, const TRuleRec&) = default;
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

inline constexpr size_t kHistoryRecSize = history_layout::kSize;
inline constexpr size_t kRuleRecSize = rule_layout::kSize;
static_assert(kHistoryRecSize == 188, "a history record is 188 bytes");
static_assert(kRuleRecSize == 126, "a rule record is 126 bytes");

void EncodeHistoryRec(const THistoryRec& rec, uint8_t* out);
THistoryRec DecodeHistoryRec(const uint8_t* in);

void EncodeRuleRec(const TRuleRec& rec, uint8_t* out);
TRuleRec DecodeRuleRec(const uint8_t* in);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RECORDS_H_
