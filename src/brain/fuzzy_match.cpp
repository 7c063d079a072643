#include "fuzzy_match.h"

#include <bitset>
#include <string>

#include "brain.h"
#include "checked_int.h"
#include "coding.h"
#include "errors.h"
#include "history_reader.h"
#include "records.h"

namespace orvanel {

namespace {

// Weight of a record's overlap by its rating, Bad to Good. A rating above
// Good (only a damaged file holds one) weighs 0.
constexpr int32_t kRatingWeight[5] = {-20, -10, 1, 5, 15};
constexpr int32_t kAlternateWeight = 20;

int32_t RatingWeight(uint8_t rating) {
  return rating < 5 ? kRatingWeight[rating] : 0;
}

// The set of word ids of the considered input, for constant-time tests.
class InputWords {
 public:
  explicit InputWords(const TSentence& input)
      : overlong_(input.Count > kMaxWords) {
    const int usable = overlong_ ? kMaxWords : input.Count;
    for (int i = 1; i <= usable; ++i) {
      words_.set(static_cast<uint16_t>(input.Word(i)));
    }
  }

  // True when `id` is among the input's ids. An input that claims more than
  // 30 words raises when the search would have to look past position 30.
  bool Contains(int16_t id) const {
    if (words_.test(static_cast<uint16_t>(id))) return true;
    if (overlong_) CheckWordPosition(kMaxWords + 1);
    return false;
  }

 private:
  std::bitset<65536> words_;
  bool overlong_;
};

class Scorer {
 public:
  explicit Scorer(const TSentence& input) : words_(input) {}

  // RecordScore of one record image.
  int32_t Score(const uint8_t* rec, bool use_alternate) const {
    const uint8_t* input = rec + history_layout::kInput;
    const int count = input[0];
    int32_t shared = 0;
    for (int p = 1; p <= count; ++p) {
      CheckWordPosition(p);
      if (words_.Contains(DecodeInt16(input + 1 + 2 * (p - 1)))) ++shared;
    }
    if (shared == 0) return 0;
    if (use_alternate && rec[history_layout::kAlternate] > 0) {
      return CheckedMul(shared, kAlternateWeight);
    }
    return CheckedMul(shared, RatingWeight(rec[history_layout::kRating]));
  }

 private:
  InputWords words_;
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

// Visits the indexes of a scan in its order.
template <typename Visit>
void Scan(int32_t count, ScanOrder order, Visit visit) {
  if (order == ScanOrder::kFirstToLast) {
    for (int32_t i = 0; i < count; ++i) visit(i);
  } else {
    for (int32_t i = count - 1; i >= 0; --i) visit(i);
  }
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
  {
    HistoryReader history(brain, brain.HistoryCount());
    Scan(history.count(), order, [&](int32_t i) {
      AtRecord(i, [&] {
        const uint8_t* rec = history.Record(i);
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
  }
  if (answer.surety < 1) return;

  // Pass 2: every record that produced the same answer supports it.
  int32_t total = answer.surety;
  HistoryReader history(brain, brain.HistoryCount());
  Scan(history.count(), order, [&](int32_t i) {
    AtRecord(i, [&] {
      const uint8_t* rec = history.Record(i);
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
