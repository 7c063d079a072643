// The bytes of the brain's record files, made from records and read back.
//
// A test writes a history or a rules file of its own making (whole records,
// then perhaps a cut one of its own), or looks at what the brain wrote one
// record at a time. The images are exactly what the brain's files hold:
// records back to back, no header. Plain functions on values; any thread.
#ifndef ORVANEL_TESTS_SUPPORT_RECORD_IMAGES_H_
#define ORVANEL_TESTS_SUPPORT_RECORD_IMAGES_H_

#include <vector>

#include "records/records.h"

namespace orvanel::testing {

// The image of a history file holding `records`.
std::vector<unsigned char> EncodeHistory(
    const std::vector<HistoryRecord>& records);

// The image of a rules file holding `rules`.
std::vector<unsigned char> EncodeRules(const std::vector<RuleRecord>& rules);

// The whole records of a history file's image; a trailing partial record
// is ignored, as the brain ignores it.
std::vector<HistoryRecord> DecodeHistory(
    const std::vector<unsigned char>& bytes);

// The whole rules of a rules file's image; a trailing partial record is
// ignored, as the brain ignores it.
std::vector<RuleRecord> DecodeRules(const std::vector<unsigned char>& bytes);

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_SUPPORT_RECORD_IMAGES_H_
