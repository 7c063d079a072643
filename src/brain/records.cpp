#include "records.h"

#include "coding.h"

namespace orvanel {

void EncodeHistoryRec(const THistoryRec& rec, uint8_t* out) {
  using namespace history_layout;
  EncodeSentence(rec.Input, out + kInput);
  EncodeSentence(rec.Response, out + kResponse);
  EncodeInt32(out + kResponseID, rec.ResponseID);
  out[kRating] = rec.Rating;
  EncodeSentence(rec.Alternate, out + kAlternate);
}

THistoryRec DecodeHistoryRec(const uint8_t* in) {
  using namespace history_layout;
  THistoryRec rec;
  rec.Input = DecodeSentence(in + kInput);
  rec.Response = DecodeSentence(in + kResponse);
  rec.ResponseID = DecodeInt32(in + kResponseID);
  rec.Rating = in[kRating];
  rec.Alternate = DecodeSentence(in + kAlternate);
  return rec;
}

void EncodeRuleRec(const TRuleRec& rec, uint8_t* out) {
  using namespace rule_layout;
  EncodeSentence(rec.Pattern, out + kPattern);
  EncodeSentence(rec.Template, out + kTemplate);
  EncodeInt32(out + kStrength, rec.Strength);
}

TRuleRec DecodeRuleRec(const uint8_t* in) {
  using namespace rule_layout;
  TRuleRec rec;
  rec.Pattern = DecodeSentence(in + kPattern);
  rec.Template = DecodeSentence(in + kTemplate);
  rec.Strength = DecodeInt32(in + kStrength);
  return rec;
}

}  // namespace orvanel
