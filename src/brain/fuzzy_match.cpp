#include "fuzzy_match.h"

#include <array>
#include <string>

#include "brain.h"
#include "checked_int.h"
#include "coding.h"
#include "errors.h"
#include "history_scan.h"
#include "records.h"

namespace orvanel {

namespace {

// Weight of a record's overlap by its rating, Bad to Good.
constexpr int32_t kRatingWeight[5] = {-20, -10, 1, 5, 15};
constexpr int32_t kAlternateWeight = 20;

// RecordScore against one considered input: the overlap of a record's
// input with it, weighed by the record's rating or by the alternate weight.
class Scorer {
 public:
  explicit Scorer(const TSentence& input)
      : overlong_input_(input.Count > kMaxWords) {
    const int usable = overlong_input_ ? kMaxWords : input.Count;
    for (int i = 1; i <= usable; ++i) {
      const auto id = static_cast<uint16_t>(input.Word(i));
      bits_[id >> 6] |= uint64_t{1} << (id & 63);
    }
  }

  // RecordScore of one record image.
  int32_t Score(const uint8_t* rec, bool use_alternate) const {
    const uint8_t* input = rec + history_layout::kInput;
    const int count = input[0];
    if (count > kMaxWords) CheckWordPosition(count);  // damaged record
    int32_t shared = 0;
    for (int p = 0; p < count; ++p) {
      const auto id = static_cast<uint16_t>(DecodeInt16(input + 1 + 2 * p));
      const bool found = (bits_[id >> 6] >> (id & 63)) & 1;
      // An input that claims more than 30 words is searched past its 30th
      // word only for ids not among them, and that search must fail.
      if (!found && overlong_input_) CheckWordPosition(kMaxWords + 1);
      shared += found;
    }
    // A rating above Good exists only in a damaged file; such a record is
    // not trusted to answer, with or without an alternate.
    if (shared == 0 || rec[history_layout::kRating] > kGood) return 0;
    if (use_alternate && rec[history_layout::kAlternate] > 0) {
      return shared * kAlternateWeight;
    }
    return shared * kRatingWeight[rec[history_layout::kRating]];
  }

 private:
  std::array<uint64_t, 65536 / 64> bits_{};
  bool overlong_input_;
};

// SameSentence(s, the sentence stored at `image`), without decoding the
// image unless the counts agree.
bool SameAsImage(const TSentence& s, const uint8_t* image) {
  if (image[0] != s.Count) return false;
  if (s.Count > kMaxWords) return SameSentence(s, DecodeSentence(image));
  for (int i = 0; i < s.Count; ++i) {
    if (DecodeInt16(image + 1 + 2 * i) != s.Words[static_cast<size_t>(i)]) {
      return false;
    }
  }
  return true;
}

// Adds the record index to errors raised while looking at one record.
template <typename Body>
void AtRecord(int32_t index, Body body) {
  try {
    body();
  } catch (const RangeError& e) {
    throw RangeError("history record " + std::to_string(index) + ": " +
                     e.what());
  }
}

}  // namespace

void FuzzyMatch(TOrvanelBrain& brain, const TSentence& input, ScanOrder order,
                FuzzyAnswer& answer) {
  answer = FuzzyAnswer{};
  const Scorer scorer(input);

  // Pass 1: the best record; scores of 0 and below never win.
  ScanHistory(brain, brain.HistoryCount(), order,
              [&](int32_t i, const uint8_t* rec) {
      AtRecord(i, [&] {
        const int32_t score = scorer.Score(rec, true);
        if (score > answer.surety) {
          answer.surety = score;
          answer.response =
              rec[history_layout::kAlternate] > 0
                  ? DecodeSentence(rec + history_layout::kAlternate)
                  : DecodeSentence(rec + history_layout::kResponse);
        }
      });
    });
  if (answer.surety < 1) return;

  // Pass 2: every record that produced the same answer supports it.
  int32_t total = answer.surety;
  ScanHistory(brain, brain.HistoryCount(), order,
              [&](int32_t i, const uint8_t* rec) {
    AtRecord(i, [&] {
      if (SameAsImage(answer.response, rec + history_layout::kResponse)) {
        total = CheckedAdd(total, scorer.Score(rec, false));
      } else if (SameAsImage(answer.response,
                             rec + history_layout::kAlternate)) {
        total = CheckedAdd(total, scorer.Score(rec, true));
      }
    });
  });
  answer.surety = total;
}

}  // namespace orvanel
