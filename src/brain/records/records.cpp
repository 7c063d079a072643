/*
 * Copies records field by field between the structs and their file images, so padding inside a
 * struct never reaches a file.
 */
#include "records/records.h"

#include "util/coding.h"

namespace orvanel {

// `out` must have room for 188 bytes.
void EncodeHistoryRecord(const HistoryRecord& rec, uint8_t* out) {
  using namespace history_layout;
  EncodeSentence(rec.input, out + kInput);
  EncodeSentence(rec.response, out + kResponse);
  EncodeInt32(out + kResponseID, rec.response_id);
  out[kRating] = rec.rating;
  EncodeSentence(rec.alternate, out + kAlternate);
}

HistoryRecord DecodeHistoryRecord(const uint8_t* in) {
  using namespace history_layout;
  HistoryRecord rec;
  rec.input = DecodeSentence(in + kInput);
  rec.response = DecodeSentence(in + kResponse);
  rec.response_id = DecodeInt32(in + kResponseID);
  // The byte is taken as it is, even above 4, so encoding the record again writes the same rating.
  rec.rating = in[kRating];
  rec.alternate = DecodeSentence(in + kAlternate);
  return rec;
}

void EncodeRuleRecord(const RuleRecord& rec, uint8_t* out) {
  using namespace rule_layout;
  EncodeSentence(rec.pattern, out + kPattern);
  EncodeSentence(rec.response_template, out + kTemplate);
  EncodeInt32(out + kStrength, rec.strength);
}

// `in` must hold a whole 126-byte image; the strength is read from bytes 122 to 125.
RuleRecord DecodeRuleRecord(const uint8_t* in) {
  using namespace rule_layout;
  RuleRecord rec;
  rec.pattern = DecodeSentence(in + kPattern);
  rec.response_template = DecodeSentence(in + kTemplate);
  rec.strength = DecodeInt32(in + kStrength);
  return rec;
}

}  // namespace orvanel
