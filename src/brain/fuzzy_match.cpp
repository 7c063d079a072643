#include "fuzzy_match.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "brain.h"
#include "checked_int.h"
#include "coding.h"
#include "errors.h"
#include "history_reader.h"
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

  // The number of positions of the record's input whose word occurs in the
  // considered input. Raises RangeError for a damaged record.
  int32_t Shared(const uint8_t* rec) const {
    const uint8_t* input = rec + history_layout::kInput;
    const int count = input[0];
    if (count > kMaxWords) CheckWordPosition(count);
    int32_t shared = 0;
    for (int p = 0; p < count; ++p) {
      const auto id = static_cast<uint16_t>(DecodeInt16(input + 1 + 2 * p));
      const bool found = (bits_[id >> 6] >> (id & 63)) & 1;
      // An input that claims more than 30 words is searched past its 30th
      // word only for ids not among them, and that search must fail.
      if (!found && overlong_input_) CheckWordPosition(kMaxWords + 1);
      shared += found;
    }
    return shared;
  }

  // RecordScore of a record that shares `shared` words with the input.
  static int32_t ScoreOf(int32_t shared, const uint8_t* rec,
                         bool use_alternate) {
    // A rating above Good exists only in a damaged file; such a record is
    // not trusted to answer, with or without an alternate.
    if (shared == 0 || rec[history_layout::kRating] > kGood) return 0;
    if (use_alternate && rec[history_layout::kAlternate] > 0) {
      return shared * kAlternateWeight;
    }
    return shared * kRatingWeight[rec[history_layout::kRating]];
  }

  int32_t Score(const uint8_t* rec, bool use_alternate) const {
    return ScoreOf(Shared(rec), rec, use_alternate);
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

// A 32-bit digest of a stored sentence: its count and words in use. Equal
// sentences have equal keys; unequal ones almost never do, and every match
// of keys is confirmed on the record itself.
uint32_t SentenceKey(const uint8_t* image) {
  const size_t count = image[0] > kMaxWords ? kMaxWords : image[0];
  const size_t used = 1 + 2 * count;  // the bytes after them do not count
  uint64_t h = 0x9E3779B97F4A7C15ull;
  size_t at = 0;
  for (; at + 8 <= used; at += 8) {
    uint64_t chunk;
    std::memcpy(&chunk, image + at, 8);
    h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  if (at < used) {
    uint64_t chunk = 0;
    if (at + 8 <= kSentenceSize) {
      // A whole load stays inside the sentence; keep only the used bytes.
      std::memcpy(&chunk, image + at, 8);
      chunk &= ~uint64_t{0} >> (8 * (8 - (used - at)));
    } else {
      std::memcpy(&chunk, image + at, used - at);
    }
    h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// A record that may support whichever answer pass 1 ends with: what it
// adds when its response is the answer, or when only its alternate is.
struct Support {
  int32_t index;
  int16_t by_response;   // RecordScore(index, false)
  int16_t by_alternate;  // RecordScore(index, true)
  uint32_t response_key;
  uint32_t alternate_key;
};
static_assert(sizeof(Support) == 16);

// Beyond this many supporting records (32 MiB of them) the support is
// counted by a second scan instead.
constexpr size_t kMaxSupports = size_t{1} << 21;

// The supports of the scan running on this thread. The vector is kept
// between scans so that a long history does not cost a large allocation,
// its page faults and its regrowth on every Consider; what it holds is
// cleared at the start of each scan, so no data outlives one. A scan that
// starts while another is running on the same thread uses its own.
class SupportList {
 public:
  SupportList() {
    Shared& shared = ThisThreads();
    if (!shared.in_use) {
      shared.in_use = true;
      list_ = &shared.list;
    }
    list_->clear();
  }
  ~SupportList() {
    if (list_ != &own_) ThisThreads().in_use = false;
  }
  SupportList(const SupportList&) = delete;
  SupportList& operator=(const SupportList&) = delete;

  std::vector<Support>& get() { return *list_; }

 private:
  struct Shared {
    std::vector<Support> list;
    bool in_use = false;
  };
  static Shared& ThisThreads() {
    thread_local Shared shared;
    return shared;
  }

  std::vector<Support> own_;
  std::vector<Support>* list_ = &own_;
};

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

  // Pass 1: the best record; scores of 0 and below never win. Every record
  // that scores at all is noted, since it may support the final answer.
  SupportList support_list;
  std::vector<Support>& supports = support_list.get();
  bool supports_complete = true;
  const int32_t count = brain.HistoryCount();
  ScanHistory(brain, count, order, [&](int32_t i, const uint8_t* rec) {
    AtRecord(i, [&] {
      const int32_t shared = scorer.Shared(rec);
      const int32_t score = Scorer::ScoreOf(shared, rec, true);
      if (score > answer.surety) {
        answer.surety = score;
        answer.response =
            rec[history_layout::kAlternate] > 0
                ? DecodeSentence(rec + history_layout::kAlternate)
                : DecodeSentence(rec + history_layout::kResponse);
      }
      if (score == 0 || !supports_complete) return;
      if (supports.size() == kMaxSupports) {
        supports_complete = false;
        supports.clear();
        return;
      }
      supports.push_back(
          {i, static_cast<int16_t>(Scorer::ScoreOf(shared, rec, false)),
           static_cast<int16_t>(score),
           SentenceKey(rec + history_layout::kResponse),
           SentenceKey(rec + history_layout::kAlternate)});
    });
  });
  if (answer.surety < 1) return;

  // Pass 2: every record that produced the same answer supports it.
  int32_t total = answer.surety;
  if (supports_complete && answer.response.Count <= kMaxWords) {
    // Only noted records can add anything, and only those whose keys match
    // the answer's are read again to compare.
    uint8_t image[kSentenceSize];
    EncodeSentence(answer.response, image);
    const uint32_t key = SentenceKey(image);
    HistoryReader reread(brain, count, /*block_records=*/64);
    for (const Support& s : supports) {
      if (s.response_key != key && s.alternate_key != key) continue;
      const uint8_t* rec = reread.Record(s.index);
      if (SameAsImage(answer.response, rec + history_layout::kResponse)) {
        total = CheckedAdd(total, s.by_response);
      } else if (SameAsImage(answer.response,
                             rec + history_layout::kAlternate)) {
        total = CheckedAdd(total, s.by_alternate);
      }
    }
  } else {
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
  }
  answer.surety = total;
}

}  // namespace orvanel
