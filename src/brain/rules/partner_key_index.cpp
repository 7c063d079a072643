#include "rules/partner_key_index.h"

#include <algorithm>
#include <array>
#include <vector>

#include "rules/mining_candidates.h"

namespace orvanel {

namespace {

// Candidates read, or roles moved, between two looks at the stop flag.
constexpr size_t kCandidatesPerStopCheck = 4096;
constexpr size_t kRolesPerStopCheck = 65536;

uint64_t Mix(uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t WordHash(int16_t word) {
  return Mix(static_cast<uint16_t>(word) + 0x9E3779B97F4A7C15ull);
}

// The key of (K, v), where `kept_sum` is the sum of WordHash over K: a sum
// does not depend on the order of K's words.
uint32_t RoleKey(uint64_t kept_sum, uint32_t places) {
  return static_cast<uint32_t>(
      Mix(kept_sum ^ Mix(places + 0xD1B54A32D192ED03ull)) >> 32);
}

bool KeyOrder(const PartnerKeyIndex::Role& x, const PartnerKeyIndex::Role& y) {
  return x.key != y.key ? x.key < y.key : x.position < y.position;
}

bool StopAsked(const std::atomic<bool>& stop) {
  return stop.load(std::memory_order_relaxed);
}

// Appends to `roles` every role of the candidate at `position`, whose
// words are at `words_at` and hold `input`, with `words` its CandidateWords
// (at least one repeated word, at most kMaxRoleWords).
void AppendRoles(std::span<const int16_t> input,
                 const PartnerKeyIndex::CandidateWords& words,
                 uint32_t position, uint32_t words_at,
                 std::vector<PartnerKeyIndex::Role>& roles) {
  const int repeated = words.repeated_count;
  std::array<uint64_t, PartnerKeyIndex::kMaxRoleWords> hashes;
  std::array<uint32_t, PartnerKeyIndex::kMaxRoleWords> places;
  uint64_t total = 0;
  for (int d = 0; d < words.distinct_count; ++d) {
    total += WordHash(words.distinct[static_cast<size_t>(d)]);
  }
  for (int b = 0; b < repeated; ++b) {
    const int16_t w = words.repeated[static_cast<size_t>(b)];
    hashes[static_cast<size_t>(b)] = WordHash(w);
    places[static_cast<size_t>(b)] =
        static_cast<uint32_t>(std::count(input.begin(), input.end(), w));
  }
  for (uint32_t subset = 1; subset < (1u << repeated); ++subset) {
    uint64_t sum = 0;
    uint32_t v = 0;
    for (int b = 0; b < repeated; ++b) {
      if ((subset >> b & 1) != 0) {
        sum += hashes[static_cast<size_t>(b)];
        v += places[static_cast<size_t>(b)];
      }
    }
    roles.push_back(PartnerKeyIndex::Role{RoleKey(total - sum, v), position,
                                          words_at,
                                          static_cast<uint8_t>(subset)});
  }
}

// Appends the roles of `group`'s members to `roles`, in history order, and
// its wide members to `wide`. The buffers keep their sizes from group to
// group, so they grow only up to the largest group. Returns false on a
// stop.
bool ListRoles(const MiningCandidates& candidates, uint32_t group,
               const std::atomic<bool>& stop,
               std::vector<PartnerKeyIndex::Role>& roles,
               std::vector<uint32_t>& wide) {
  const std::vector<uint32_t>& members = candidates.Group(group);
  const std::vector<uint32_t>& member_words = candidates.GroupWords(group);
  const MiningCandidates::Lengths lengths = candidates.GroupLengths(group);
  PartnerKeyIndex::CandidateWords words;
  for (size_t n = 0; n < members.size(); ++n) {
    if (n % kCandidatesPerStopCheck == 0 && StopAsked(stop)) return false;
    const std::span<const int16_t> input =
        candidates.InputWordsAt(member_words[n], lengths);
    PartnerKeyIndex::WordsOf(
        input, candidates.AlternateWordsAt(member_words[n], lengths), words);
    const int repeated = words.repeated_count;
    if (repeated == 0) continue;  // pairs with nothing
    if (repeated > PartnerKeyIndex::kMaxRoleWords) {
      wide.push_back(members[n]);
      continue;
    }
    AppendRoles(input, words, members[n], member_words[n], roles);
  }
  return true;
}

// The roles are put in buckets by the top bits of their keys, in place,
// and each small bucket is then sorted: no one step runs long without a
// look at the stop flag. At most 4096 buckets, so that the places where
// the next role of each bucket goes stay in the cache while the roles
// move.
struct KeyBuckets {
  int bits;   // 2^bits buckets
  int shift;  // 32 - bits: a key shifted this far is its bucket

  size_t Count() const { return size_t{1} << bits; }
  size_t Of(uint32_t key) const {
    return shift == 32 ? size_t{0} : static_cast<size_t>(key >> shift);
  }
};

KeyBuckets BucketsFor(size_t role_count) {
  int bits = 0;
  while (bits < 12 && (size_t{256} << bits) < role_count) ++bits;
  return KeyBuckets{bits, 32 - bits};
}

// Moves every role of `roles` into its bucket, which then spans
// [starts[b], starts[b + 1]). Returns false on a stop.
bool PlaceInBuckets(KeyBuckets buckets, const std::atomic<bool>& stop,
                    std::vector<PartnerKeyIndex::Role>& roles,
                    std::vector<uint32_t>& starts,
                    std::vector<uint32_t>& next) {
  starts.assign(buckets.Count() + 1, 0);
  for (const PartnerKeyIndex::Role& role : roles) {
    ++starts[buckets.Of(role.key) + 1];
  }
  for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  // Each role is moved straight to the next free place of its bucket; the
  // role it displaces moves on the same way, until one belongs where the
  // chain began.
  next.assign(starts.begin(), starts.end() - 1);
  size_t moved = 0;
  for (size_t b = 0; b + 1 < starts.size(); ++b) {
    while (next[b] < starts[b + 1]) {
      PartnerKeyIndex::Role role = roles[next[b]];
      size_t home = buckets.Of(role.key);
      while (home != b) {
        std::swap(role, roles[next[home]++]);
        home = buckets.Of(role.key);
        if (++moved % kRolesPerStopCheck == 0 && StopAsked(stop)) {
          return false;
        }
      }
      roles[next[b]++] = role;
      if (++moved % kRolesPerStopCheck == 0 && StopAsked(stop)) return false;
    }
  }
  return true;
}

// Sorts each bucket of `roles` by KeyOrder. Returns false on a stop.
bool SortEachBucket(const std::atomic<bool>& stop,
                    const std::vector<uint32_t>& starts,
                    std::vector<PartnerKeyIndex::Role>& roles) {
  size_t sorted_since_check = 0;
  for (size_t b = 0; b + 1 < starts.size(); ++b) {
    const auto first = roles.begin() + starts[b];
    const auto last = roles.begin() + starts[b + 1];
    std::sort(first, last, KeyOrder);
    sorted_since_check += static_cast<size_t>(last - first) + 1;
    if (sorted_since_check >= kRolesPerStopCheck) {
      sorted_since_check = 0;
      if (StopAsked(stop)) return false;
    }
  }
  return true;
}

}  // namespace

void PartnerKeyIndex::WordsOf(std::span<const int16_t> input,
                              std::span<const int16_t> alternate,
                              CandidateWords& out) {
  out.distinct_count = 0;
  out.repeated_count = 0;
  // A bit per word (its id modulo 64) says at once that most words are not
  // in a set; only a set bit needs a look at the words themselves.
  auto bit = [](int16_t w) { return uint64_t{1} << (w & 63); };
  uint64_t in_alternate = 0;
  for (const int16_t w : alternate) in_alternate |= bit(w);
  uint64_t seen = 0;
  for (size_t p = 0; p < input.size(); ++p) {
    const int16_t w = input[p];
    if ((seen & bit(w)) != 0 &&
        std::find(input.begin(), input.begin() + static_cast<ptrdiff_t>(p),
                  w) != input.begin() + static_cast<ptrdiff_t>(p)) {
      continue;  // listed at its first place
    }
    seen |= bit(w);
    out.distinct[out.distinct_count++] = w;
    if ((in_alternate & bit(w)) != 0 &&
        std::find(alternate.begin(), alternate.end(), w) != alternate.end()) {
      out.repeated[out.repeated_count++] = w;
    }
  }
}

PartnerKeyIndex::PartnerKeyIndex(const MiningCandidates& candidates,
                                 const std::atomic<bool>& stop)
    : candidates_(candidates), stop_(stop) {}

bool PartnerKeyIndex::Stopped() {
  roles_.clear();
  wide_.clear();
  return false;
}

bool PartnerKeyIndex::List(uint32_t group) {
  roles_.clear();
  wide_.clear();
  const bool listed = ListRoles(candidates_, group, stop_, roles_, wide_) &&
                      PlaceInBuckets(BucketsFor(roles_.size()), stop_, roles_,
                                     bucket_starts_, bucket_next_) &&
                      SortEachBucket(stop_, bucket_starts_, roles_);
  return listed || Stopped();
}

}  // namespace orvanel
