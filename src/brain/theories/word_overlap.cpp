#include "theories/word_overlap.h"

#include <utility>

#include "records/records.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ORVANEL_WORD_OVERLAP_AVX2 1
#endif

namespace orvanel {

namespace {

// Above this many distinct input words, comparing every stored word with
// each of them costs more than one bit look-up per stored word.
constexpr int kMostComparedWords = 16;

#if defined(__SSE2__)

// kInUse[c] has its 16-bit lane k all ones when k < c: it keeps the words
// in use of a sentence of c words, loaded 32 lanes at a time.
struct InUseMasks {
  alignas(32) int16_t lanes[kMaxWords + 1][32];
  constexpr InUseMasks() : lanes{} {
    for (int c = 0; c <= kMaxWords; ++c) {
      for (int k = 0; k < 32; ++k) lanes[c][k] = k < c ? -1 : 0;
    }
  }
};
constexpr InUseMasks kInUse;

// Asks for record k + 32 to be brought into the cache: every line of a
// record is looked at, and the processor's own prefetcher falls behind on
// the records' stride. The record asked for may lie past the n given (the
// rest of the caller's block, whose first records are the next call's); a
// prefetch hint never faults, so the address is only computed, never read.
// Three lines a record, consecutive records, cover every line.
inline void PrefetchAhead(const uint8_t* records, size_t k) {
  constexpr size_t kAhead = 32;
  const auto* line = reinterpret_cast<const char*>(
      reinterpret_cast<uintptr_t>(records) + (k + kAhead) * kHistoryRecordSize);
  _mm_prefetch(line, _MM_HINT_T0);
  _mm_prefetch(line + 64, _MM_HINT_T0);
  _mm_prefetch(line + 128, _MM_HINT_T0);
}

// Counts, record by record, the words of each record's input equal to one
// of `needles` (each a broadcast input id).
bool CountCompared(const uint8_t* records, size_t n, const __m128i* needles,
                   int needle_count, uint8_t* shared) {
  unsigned overlong = 0;
  const __m128i minus_one = _mm_set1_epi16(-1);
  for (size_t k = 0; k < n; ++k) {
    PrefetchAhead(records, k);
    const uint8_t* input =
        records + k * kHistoryRecordSize + history_layout::kInput;
    const unsigned count = input[sentence_layout::kCount];
    overlong |= count > kMaxWords;
    const unsigned usable = count > kMaxWords ? kMaxWords : count;
    // 64 bytes from the first id: the 30 ids and 4 bytes of the response
    // that follows, which the in-use mask drops.
    const uint8_t* ids = input + sentence_layout::WordOffset(0);
    const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids));
    const __m128i w1 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids + 16));
    const __m128i w2 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids + 32));
    const __m128i w3 =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids + 48));
    __m128i h0 = _mm_setzero_si128();
    __m128i h1 = h0;
    __m128i h2 = h0;
    __m128i h3 = h0;
    for (int i = 0; i < needle_count; ++i) {
      const __m128i needle = needles[i];
      h0 = _mm_or_si128(h0, _mm_cmpeq_epi16(w0, needle));
      h1 = _mm_or_si128(h1, _mm_cmpeq_epi16(w1, needle));
      h2 = _mm_or_si128(h2, _mm_cmpeq_epi16(w2, needle));
      h3 = _mm_or_si128(h3, _mm_cmpeq_epi16(w3, needle));
    }
    const auto* mask = reinterpret_cast<const __m128i*>(kInUse.lanes[usable]);
    // Each lane is -1 for a shared word in use; four lanes sum to -4..0.
    const __m128i lanes = _mm_add_epi16(
        _mm_add_epi16(_mm_and_si128(h0, mask[0]), _mm_and_si128(h1, mask[1])),
        _mm_add_epi16(_mm_and_si128(h2, mask[2]), _mm_and_si128(h3, mask[3])));
    __m128i sum = _mm_madd_epi16(lanes, minus_one);
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    shared[k] = static_cast<uint8_t>(_mm_cvtsi128_si32(sum));
  }
  return overlong == 0;
}

#endif  // __SSE2__

#if defined(ORVANEL_WORD_OVERLAP_AVX2)

// CountCompared 32 lanes at a time, for processors that have AVX2, made
// for each number of distinct input words so that the comparisons unroll.
template <int kNeedles>
__attribute__((target("avx2,popcnt"))) bool CountComparedAvx2(
    const uint8_t* records, size_t n, const uint16_t* distinct,
    uint8_t* shared) {
  constexpr int needle_count = kNeedles;
  __m256i needles[kNeedles > 0 ? kNeedles : 1];
  for (int i = 0; i < needle_count; ++i) {
    needles[i] = _mm256_set1_epi16(static_cast<int16_t>(distinct[i]));
  }
  unsigned overlong = 0;
  for (size_t k = 0; k < n; ++k) {
    const uint8_t* input =
        records + k * kHistoryRecordSize + history_layout::kInput;
    PrefetchAhead(records, k);
    const unsigned count = input[sentence_layout::kCount];
    overlong |= count > kMaxWords;
    const unsigned usable = count > kMaxWords ? kMaxWords : count;
    const uint8_t* ids = input + sentence_layout::WordOffset(0);
    const __m256i w0 =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ids));
    const __m256i w1 =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ids + 32));
    __m256i h0 = _mm256_setzero_si256();
    __m256i h1 = h0;
    for (int i = 0; i < needle_count; ++i) {
      h0 = _mm256_or_si256(h0, _mm256_cmpeq_epi16(w0, needles[i]));
    }
    // Most sentences hold at most 16 words.
    if (usable > 16) {
      for (int i = 0; i < needle_count; ++i) {
        h1 = _mm256_or_si256(h1, _mm256_cmpeq_epi16(w1, needles[i]));
      }
    }
    const int16_t* mask = kInUse.lanes[usable];
    h0 = _mm256_and_si256(
        h0, _mm256_load_si256(reinterpret_cast<const __m256i*>(mask)));
    h1 = _mm256_and_si256(
        h1, _mm256_load_si256(reinterpret_cast<const __m256i*>(mask + 16)));
    // Two mask bits per shared word.
    const auto bits0 = static_cast<unsigned>(_mm256_movemask_epi8(h0));
    const auto bits1 = static_cast<unsigned>(_mm256_movemask_epi8(h1));
    shared[k] = static_cast<uint8_t>(
        (__builtin_popcount(bits0) + __builtin_popcount(bits1)) >> 1);
  }
  return overlong == 0;
}

using CountFn = bool (*)(const uint8_t*, size_t, const uint16_t*, uint8_t*);

template <size_t... kCounts>
constexpr std::array<CountFn, sizeof...(kCounts)> Avx2CountsFor(
    std::index_sequence<kCounts...>) {
  return {&CountComparedAvx2<static_cast<int>(kCounts)>...};
}

// CountComparedAvx2 for 0..kMostComparedWords distinct input words.
constexpr auto kAvx2Counts = Avx2CountsFor(
    std::make_index_sequence<static_cast<size_t>(kMostComparedWords) + 1>());

bool HasAvx2() {
  static const bool has =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return has;
}

#endif  // ORVANEL_WORD_OVERLAP_AVX2

}  // namespace

bool WordOverlap::Available(Method method) {
  switch (method) {
    case Method::kFastest:
    case Method::kOneByOne:
      return true;
    case Method::kCompared128:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case Method::kCompared256:
#if defined(ORVANEL_WORD_OVERLAP_AVX2)
      return HasAvx2();
#else
      return false;
#endif
  }
  return false;
}

WordOverlap::WordOverlap(const Sentence& input, Method method) {
  const int usable = input.count > kMaxWords ? kMaxWords : input.count;
  for (int i = 0; i < usable; ++i) {
    const auto id = static_cast<uint16_t>(input.words[static_cast<size_t>(i)]);
    uint64_t& word = bits_[id >> 6];
    const uint64_t bit = uint64_t{1} << (id & 63);
    if ((word & bit) == 0) {
      distinct_[static_cast<size_t>(distinct_count_++)] = id;
    }
    word |= bit;
  }
  if (method == Method::kFastest) {
    method = Available(Method::kCompared256) ? Method::kCompared256
                                             : Method::kCompared128;
  }
  // Comparing with more distinct words costs more than a look-up per word.
  if (!Available(method) || distinct_count_ > kMostComparedWords) {
    method = Method::kOneByOne;
  }
  method_ = method;
}

bool WordOverlap::CountRecords(const uint8_t* records, size_t n,
                               uint8_t* shared) const {
#if defined(ORVANEL_WORD_OVERLAP_AVX2)
  if (method_ == Method::kCompared256) {
    return kAvx2Counts[static_cast<size_t>(distinct_count_)](
        records, n, distinct_.data(), shared);
  }
#endif
#if defined(__SSE2__)
  if (method_ == Method::kCompared128) {
    __m128i needles[kMostComparedWords];
    for (int i = 0; i < distinct_count_; ++i) {
      needles[i] = _mm_set1_epi16(
          static_cast<int16_t>(distinct_[static_cast<size_t>(i)]));
    }
    return CountCompared(records, n, needles, distinct_count_, shared);
  }
#endif
  return CountRecordsOneByOne(records, n, shared);
}

bool WordOverlap::CountRecordsOneByOne(const uint8_t* records, size_t n,
                                       uint8_t* shared) const {
  for (size_t k = 0; k < n; ++k) {
    const uint8_t* input =
        records + k * kHistoryRecordSize + history_layout::kInput;
    if (input[sentence_layout::kCount] > kMaxWords) return false;
    shared[k] = static_cast<uint8_t>(CountSentence(input));
  }
  return true;
}

int WordOverlap::CountSentence(const uint8_t* sentence) const {
  const int count = sentence[sentence_layout::kCount];
  int shared = 0;
  for (int p = 0; p < count; ++p) {
    const auto id = static_cast<uint16_t>(StoredWord(sentence, p));
    shared += static_cast<int>((bits_[id >> 6] >> (id & 63)) & 1);
  }
  return shared;
}

}  // namespace orvanel
