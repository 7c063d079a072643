#include "theories/fuzzy_match.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "files/record_blocks.h"
#include "history/history_scan.h"
#include "history/shared_history_scan.h"
#include "records/records.h"
#include "theories/theory_context.h"
#include "theories/word_overlap.h"
#include "util/buffer_lease.h"
#include "util/checked_int.h"
#include "util/errors.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvanel {

namespace {

// Weight of a record's overlap by its rating, Bad to Good.
constexpr int32_t kRatingWeight[5] = {-20, -10, 1, 5, 15};
constexpr int32_t kAlternateWeight = 20;

// RecordScore against one considered input: the overlap of a record's
// input with it, weighed by the record's rating or by the alternate weight.
class Scorer {
 public:
  explicit Scorer(const Sentence& input)
      : overlong_input_(input.count > kMaxWords) {
    const int usable = overlong_input_ ? kMaxWords : input.count;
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
    if (!overlong_input_) {
      // Every record passes through here: no branch depends on the words.
      for (int p = 0; p < count; ++p) {
        const auto id = static_cast<uint16_t>(StoredWord(input, p));
        shared += static_cast<int32_t>((bits_[id >> 6] >> (id & 63)) & 1);
      }
      return shared;
    }
    for (int p = 0; p < count; ++p) {
      const auto id = static_cast<uint16_t>(StoredWord(input, p));
      const bool found = (bits_[id >> 6] >> (id & 63)) & 1;
      // An input that claims more than 30 words is searched past its 30th
      // word only for ids not among them, and that search must fail.
      if (!found) CheckWordPosition(kMaxWords + 1);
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
bool SameAsImage(const Sentence& s, const uint8_t* image) {
  if (image[0] != s.count) return false;
  if (s.count > kMaxWords) return SameSentence(s, DecodeSentence(image));
  for (int i = 0; i < s.count; ++i) {
    if (StoredWord(image, i) != s.words[static_cast<size_t>(i)]) {
      return false;
    }
  }
  return true;
}

// A 32-bit digest of a stored sentence: its count and words in use. Equal
// sentences have equal keys; unequal ones almost never do, and every match
// of keys is confirmed on the record itself.
inline uint32_t SentenceKey(const uint8_t* image);

// The key of the empty sentence, which most alternates are.
const uint32_t kEmptyKey = [] {
  const uint8_t empty[kSentenceSize] = {};
  return SentenceKey(empty);
}();

#if defined(__SSE2__)

// The 61 bytes of a sentence image in four vectors, with every byte after
// the words in use set to zero. Reads nothing outside the image.
struct SentenceVectors {
  __m128i v[4];
};

inline uint32_t SentenceKey(const uint8_t* image) {
  // The ids in use, each times a prime above 8192 of its own position,
  // summed exactly in four 32-bit lanes (so sentences of dictionary ids,
  // which lie less than 8192 apart, that differ in one or two positions
  // never cancel), then folded with the count by multiplication. The ids
  // after the words in use do not count. Most sentences hold at most 16.
  const unsigned stored = image[0];
  const unsigned count = stored > kMaxWords ? kMaxWords : stored;
  const __m128i in_use = _mm_set1_epi16(static_cast<int16_t>(count));
  const auto ids = [&](int offset, int first_position) {
    const __m128i words =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(image + offset));
    const __m128i position =
        _mm_add_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                      _mm_set1_epi16(static_cast<int16_t>(first_position)));
    return _mm_and_si128(words, _mm_cmpgt_epi16(in_use, position));
  };
  const size_t first = sentence_layout::WordOffset(0);
  __m128i sum = _mm_add_epi32(
      _mm_madd_epi16(ids(first, 0), _mm_setr_epi16(8209, 8893, 9463, 10069,
                                                   10711, 11411, 12101, 12739)),
      _mm_madd_epi16(ids(first + 16, 8),
                     _mm_setr_epi16(13441, 14143, 14827, 15569, 16273, 17021,
                                    17791, 18541)));
  if (count > 16) {
    // Ids 25..30 are the last 12 bytes of the image: loaded from 4 bytes
    // earlier and moved down, so nothing outside the image is read.
    const __m128i last =
        _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(
                           image + sentence_layout::WordOffset(22))),
                       4);
    const __m128i last_position =
        _mm_setr_epi16(24, 25, 26, 27, 28, 29, 30, 31);
    sum = _mm_add_epi32(
        sum, _mm_madd_epi16(ids(first + 32, 16),
                            _mm_setr_epi16(19289, 20047, 20789, 21563, 22307,
                                           23071, 23833, 24593)));
    sum = _mm_add_epi32(
        sum, _mm_madd_epi16(
                 _mm_and_si128(last, _mm_cmpgt_epi16(in_use, last_position)),
                 _mm_setr_epi16(25349, 26113, 26891, 27653, 28411, 29179, 29947,
                                30707)));
  }
  uint64_t lanes[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sum);
  const uint64_t h = lanes[0] * 0x9E3779B97F4A7C15ull +
                     lanes[1] * 0xC2B2AE3D27D4EB4Full +
                     stored * 0x165667B19E3779F9ull;
  return static_cast<uint32_t>(h >> 32);
}

#else  // !__SSE2__

inline uint32_t SentenceKey(const uint8_t* image) {
  const size_t count = image[0] > kMaxWords ? kMaxWords : image[0];
  // The bytes after the words in use do not count.
  const size_t used = sentence_layout::UsedBytes(static_cast<int>(count));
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
    std::memcpy(&chunk, image + at, used - at);
    h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  return static_cast<uint32_t>(h ^ (h >> 32));
}

#endif  // __SSE2__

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

// The records that scored in pass 1, in the order noted, or incomplete
// when there were too many to note.
struct SupportList {
  LeasedArray<Support> list;
  bool complete = true;

  // Notes record `index` of pass 1, whose RecordScore(index, true) is
  // `score` and which shares `shared` words with the input.
  void Note(int32_t index, int32_t shared, int32_t score, const uint8_t* rec) {
    if (score == 0 || !complete) return;
    if (list.size() == kMaxSupports) {
      complete = false;
      list.clear();
      return;
    }
    list.push_back({index,
                    static_cast<int16_t>(Scorer::ScoreOf(shared, rec, false)),
                    static_cast<int16_t>(score),
                    SentenceKey(rec + history_layout::kResponse),
                    rec[history_layout::kAlternate] == 0
                        ? kEmptyKey
                        : SentenceKey(rec + history_layout::kAlternate)});
  }

  // Notes the records noted[0..n) of a block whose first record is
  // `first`, each with its overlap and its RecordScore(i, true), in scan
  // order (the list runs backwards when `forward` is false). Ends as n
  // calls of Note would.
  void NoteBlock(int32_t first, const uint8_t* images, const uint16_t* noted,
                 size_t n, const uint8_t* shared, const int16_t* score,
                 bool forward);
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

// The image of the sentence a record answers with: its alternate when it
// has one, else its response.
const uint8_t* AnswerImage(const uint8_t* rec) {
  return rec[history_layout::kAlternate] > 0 ? rec + history_layout::kAlternate
                                             : rec + history_layout::kResponse;
}

Sentence AnswerOf(const uint8_t* rec) {
  return DecodeSentence(AnswerImage(rec));
}

// What a record weighs per shared word, by its Rating byte: in pass 1,
// where the alternate counts, indexed by 2 * Rating + (has an alternate);
// and by its rating alone. A rating above Good weighs nothing.
struct RecordWeights {
  int16_t with_alternate[512];
  int16_t by_rating[256];

  constexpr RecordWeights() : with_alternate{}, by_rating{} {
    for (int rating = 0; rating <= kGood; ++rating) {
      by_rating[rating] = static_cast<int16_t>(kRatingWeight[rating]);
      with_alternate[2 * rating] = static_cast<int16_t>(kRatingWeight[rating]);
      with_alternate[2 * rating + 1] = static_cast<int16_t>(kAlternateWeight);
    }
  }
};
constexpr RecordWeights kWeights;

void SupportList::NoteBlock(int32_t first, const uint8_t* images,
                            const uint16_t* noted, size_t n,
                            const uint8_t* shared, const int16_t* score,
                            bool forward) {
  if (!complete || n == 0) return;
  if (list.size() + n > kMaxSupports) {
    complete = false;
    list.clear();
    return;
  }
  for (size_t j = 0; j < n; ++j) {
    const size_t k = noted[forward ? j : n - 1 - j];
    const uint8_t* rec = images + k * kHistoryRecordSize;
    // The key of an empty alternate is kEmptyKey, as Note gives it.
    list.push_back(
        {first + static_cast<int32_t>(k),
         static_cast<int16_t>(shared[k] *
                              kWeights.by_rating[rec[history_layout::kRating]]),
         score[k], SentenceKey(rec + history_layout::kResponse),
         SentenceKey(rec + history_layout::kAlternate)});
  }
}

// Pass 1 of a match: RecordScore(i, true) of every history record
// 0..count-1, visited in `order` a block at a time and each block in parts
// of 128 records. lead(i, rec, score) is called in scan order for every
// record that scores above 0 and at least lead_floor(), the least score
// that could change the lead as it stands then (it may be called for
// others too, and ignores what cannot lead); every record that scores at
// all is noted in `supports`, in scan order. A part holding
// a record that cannot be scored (its input, or the considered input,
// claims more than 30 words) is taken record by record, so the RangeError
// comes at the same record as in a plain scan, with the lead and the notes
// of every record before it in scan order.
template <typename LeadFloor, typename Lead>
void ScoreHistory(HistorySource& history, int32_t count, ScanOrder order,
                  const Sentence& input, SupportList& supports,
                  LeadFloor lead_floor, Lead lead) {
  // Each block is taken in parts small enough to stay in the first-level
  // cache from the word count to the notes.
  constexpr size_t kPart = 128;
  const Scorer scorer(input);
  std::optional<WordOverlap> overlap;
  if (input.count <= kMaxWords) overlap.emplace(input);
  const bool forward = order == ScanOrder::kFirstToLast;
  uint8_t shared[kPart];
  int16_t score[kPart];
  uint16_t noted[kPart];
  const auto score_part = [&](int32_t first, const uint8_t* images, size_t n) {
    if (!overlap || !overlap->CountRecords(images, n, shared)) {
      for (size_t step = 0; step < n; ++step) {
        const size_t k = forward ? step : n - 1 - step;
        const int32_t i = first + static_cast<int32_t>(k);
        const uint8_t* rec = images + k * kHistoryRecordSize;
        AtRecord(i, [&] {
          const int32_t m = scorer.Shared(rec);
          const int32_t s = Scorer::ScoreOf(m, rec, true);
          if (s > 0) lead(i, rec, s);
          supports.Note(i, m, s, rec);
        });
      }
      return;
    }
    // Every record alike, without a branch that depends on it.
    int32_t best = 0;
    size_t noted_count = 0;
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* rec = images + k * kHistoryRecordSize;
      const int32_t s =
          shared[k] *
          kWeights.with_alternate[2 * rec[history_layout::kRating] +
                                  (rec[history_layout::kAlternate] != 0)];
      score[k] = static_cast<int16_t>(s);
      best = s > best ? s : best;
      noted[noted_count] = static_cast<uint16_t>(k);
      noted_count += s != 0;
    }
    int32_t floor = lead_floor();
    if (best > 0 && best >= floor) {
      // Only the records that reach the floor, which rises as they lead.
      for (size_t step = 0; step < n; ++step) {
        const size_t k = forward ? step : n - 1 - step;
        if (score[k] > 0 && score[k] >= floor) {
          lead(first + static_cast<int32_t>(k), images + k * kHistoryRecordSize,
               int32_t{score[k]});
          floor = lead_floor();
        }
      }
    }
    supports.NoteBlock(first, images, noted, noted_count, shared, score,
                       forward);
  };
  RecordBlocks blocks = RecordBlocks::History(history, count);
  blocks.ForEachBlock(
      order, [&](int64_t first_index, const uint8_t* images, size_t n) {
        const auto first = static_cast<int32_t>(first_index);
        const size_t parts = (n + kPart - 1) / kPart;
        for (size_t step = 0; step < parts; ++step) {
          const size_t part = forward ? step : parts - 1 - step;
          const size_t begin = part * kPart;
          score_part(first + static_cast<int32_t>(begin),
                     images + begin * kHistoryRecordSize,
                     std::min(kPart, n - begin));
        }
      });
}

// Calls add(amount) for every noted record whose response or alternate is
// `response`, with what it adds to the surety, in index order. Only
// records whose keys match are read again, to compare.
// REQUIRES: response.count <= 30.
template <typename Add>
void ForEachSupporter(HistorySource& history, int32_t count,
                      const Support* begin, const Support* end,
                      const Sentence& response, Add add) {
  uint8_t image[kSentenceSize];
  EncodeSentence(response, image);
  const uint32_t key = SentenceKey(image);
  RecordBlocks reread =
      RecordBlocks::History(history, count, /*block_records=*/64);
  for (const Support* s = begin; s != end; ++s) {
    if (s->response_key != key && s->alternate_key != key) continue;
    const uint8_t* rec = reread.Record(s->index);
    if (SameAsImage(response, rec + history_layout::kResponse)) {
      add(s->by_response);
    } else if (SameAsImage(response, rec + history_layout::kAlternate)) {
      add(s->by_alternate);
    }
  }
}

// Pass 2 by a whole scan in `order`, for when the supports were too many
// to note or the answer claims more than 30 words.
int32_t SupportByScan(HistorySource& history, const Scorer& scorer,
                      ScanOrder order, const Sentence& response,
                      int32_t total) {
  ScanHistory(
      history, history.HistoryCount(), order,
      [&](int32_t i, const uint8_t* rec) {
        AtRecord(i, [&] {
          if (SameAsImage(response, rec + history_layout::kResponse)) {
            total = CheckedAdd(total, scorer.Score(rec, false));
          } else if (SameAsImage(response, rec + history_layout::kAlternate)) {
            total = CheckedAdd(total, scorer.Score(rec, true));
          }
        });
      });
  return total;
}

// One theory's match, reading the history for itself.
void MatchAlone(HistorySource& history, const Sentence& input, ScanOrder order,
                FuzzyAnswer& answer) {
  answer = FuzzyAnswer{};

  // Pass 1: the best record; scores of 0 and below never win. Every record
  // that scores at all is noted, since it may support the final answer.
  SupportList supports;
  const int32_t count = history.HistoryCount();
  ScoreHistory(
      history, count, order, input, supports, [&] { return answer.surety + 1; },
      [&](int32_t, const uint8_t* rec, int32_t score) {
        if (score > answer.surety) {
          answer.surety = score;
          answer.response = AnswerOf(rec);
        }
      });
  if (answer.surety < 1) return;

  // Pass 2: every record that produced the same answer supports it.
  int32_t total = answer.surety;
  if (supports.complete && answer.response.count <= kMaxWords) {
    ForEachSupporter(history, count, supports.list.begin(), supports.list.end(),
                     answer.response, [&](int32_t amount) {
                       total = CheckedAdd(total, amount);
                     });
  } else {
    total =
        SupportByScan(history, Scorer(input), order, answer.response, total);
  }
  answer.surety = total;
}

// What the first matcher of a BestResponse leaves for the second: pass 1
// for both scan orders, from one forward scan, and the supporters of the
// last answer settled.
class SharedMatch : public SharedHistoryScan::Entry {
 public:
  // True when the scan for `input` is done and usable; runs it first when
  // it has not been tried for this input. False when it met a record it
  // could not score: each matcher then reads for itself, so that it raises
  // its own error with its own partial answer.
  bool ReadyFor(HistorySource& history, const Sentence& input) {
    if (!tried_ || !(input_ == input)) Scan(history, input);
    return usable_;
  }

  void Answer(HistorySource& history, ScanOrder order, FuzzyAnswer& answer) {
    const int o = order == ScanOrder::kFirstToLast ? 0 : 1;
    answer = FuzzyAnswer{};
    if (best_score_[o] < 1) return;
    answer.surety = best_score_[o];
    answer.response = best_answer_[o];

    int32_t total = answer.surety;
    if (!supports_.complete || answer.response.count > kMaxWords) {
      answer.surety =
          SupportByScan(history, Scorer(input_), order, answer.response, total);
      return;
    }
    if (!settled_ || !(settled_answer_ == answer.response)) {
      // The supporters of this answer, in index order, with what each
      // adds; the other matcher often settles on the same answer.
      settled_amounts_.clear();
      ForEachSupporter(
          history, count_, supports_.list.begin(), supports_.list.end(),
          answer.response, [&](int32_t amount) {
            settled_amounts_.push_back(static_cast<int16_t>(amount));
          });
      settled_answer_ = answer.response;
      settled_ = true;
    }
    // Summed in the matcher's own order, so that an overflow raises
    // exactly where its own scan would.
    if (order == ScanOrder::kFirstToLast) {
      for (const int16_t amount : settled_amounts_) {
        total = CheckedAdd(total, amount);
      }
    } else {
      for (size_t k = settled_amounts_.size(); k-- > 0;) {
        total = CheckedAdd(total, settled_amounts_[k]);
      }
    }
    answer.surety = total;
  }

 private:
  void Scan(HistorySource& history, const Sentence& input) {
    tried_ = true;
    usable_ = false;
    settled_ = false;
    input_ = input;
    supports_.list.clear();
    supports_.complete = true;
    best_score_[0] = best_score_[1] = 0;
    best_answer_[0] = best_answer_[1] = Sentence{};
    count_ = history.HistoryCount();
    // Forwards, the first record of the best score wins; backwards, the
    // last, which a forward scan finds by letting an equal score win too.
    uint8_t last_answer[kSentenceSize];
    try {
      ScoreHistory(
          history, count_, ScanOrder::kFirstToLast, input, supports_,
          [&] { return best_score_[1] > 1 ? best_score_[1] : 1; },
          [&](int32_t, const uint8_t* rec, int32_t score) {
            if (score < best_score_[1]) return;
            if (score > best_score_[0]) {
              best_score_[0] = score;
              best_answer_[0] = AnswerOf(rec);
            }
            best_score_[1] = score;
            std::memcpy(last_answer, AnswerImage(rec), kSentenceSize);
          });
    } catch (const RangeError&) {
      return;
    }
    if (best_score_[1] > 0) best_answer_[1] = DecodeSentence(last_answer);
    usable_ = true;
  }

  bool tried_ = false;
  bool usable_ = false;
  Sentence input_;
  int32_t count_ = 0;
  SupportList supports_;
  int32_t best_score_[2] = {0, 0};
  Sentence best_answer_[2];
  bool settled_ = false;
  Sentence settled_answer_;
  LeasedArray<int16_t> settled_amounts_;
};

// The key of the fuzzy matchers' part of a shared scan.
constexpr char kSharedMatchKey = 0;

}  // namespace

void FuzzyMatch(const TheoryContext& context, const Sentence& input,
                ScanOrder order, FuzzyAnswer& answer) {
  HistorySource& history = context.history();
  if (SharedHistoryScan* scan = context.shared_scan()) {
    auto& shared = scan->EntryFor<SharedMatch>(&kSharedMatchKey);
    if (shared.ReadyFor(history, input)) {
      shared.Answer(history, order, answer);
      return;
    }
  }
  MatchAlone(history, input, order, answer);
}

}  // namespace orvanel
