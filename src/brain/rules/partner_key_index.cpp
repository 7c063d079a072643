#include "rules/partner_key_index.h"

#include <algorithm>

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
  const std::vector<uint32_t>& members = candidates_.Group(group);
  const std::vector<uint32_t>& member_words = candidates_.GroupWords(group);
  const MiningCandidates::Lengths lengths = candidates_.GroupLengths(group);
  auto stopping = [this] { return stop_.load(std::memory_order_relaxed); };
  roles_.clear();
  wide_.clear();

  // The roles in history order; the buffer keeps its size from group to
  // group, so it grows only up to the largest group.
  CandidateWords words;
  std::array<uint64_t, kMaxRoleWords> hashes;
  std::array<uint32_t, kMaxRoleWords> places;
  for (size_t n = 0; n < members.size(); ++n) {
    if (n % kCandidatesPerStopCheck == 0 && stopping()) return Stopped();
    const std::span<const int16_t> input =
        candidates_.InputWordsAt(member_words[n], lengths);
    WordsOf(input, candidates_.AlternateWordsAt(member_words[n], lengths),
            words);
    const int repeated = words.repeated_count;
    if (repeated == 0) continue;  // pairs with nothing
    if (repeated > kMaxRoleWords) {
      wide_.push_back(members[n]);
      continue;
    }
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
      roles_.push_back(Role{RoleKey(total - sum, v), members[n],
                            member_words[n], static_cast<uint8_t>(subset)});
    }
  }

  // The roles are then put in buckets by the top bits of their keys, in
  // place, and each small bucket is sorted: no one step runs long without a
  // look at the stop flag. At most 4096 buckets, so that the places where
  // the next role of each bucket goes stay in the cache while the roles
  // move.
  int bucket_bits = 0;
  while (bucket_bits < 12 && (size_t{256} << bucket_bits) < roles_.size()) {
    ++bucket_bits;
  }
  const int shift = 32 - bucket_bits;
  auto bucket_of = [shift](uint32_t key) {
    return shift == 32 ? size_t{0} : static_cast<size_t>(key >> shift);
  };
  bucket_starts_.assign((size_t{1} << bucket_bits) + 1, 0);
  for (const Role& role : roles_) ++bucket_starts_[bucket_of(role.key) + 1];
  for (size_t b = 1; b < bucket_starts_.size(); ++b) {
    bucket_starts_[b] += bucket_starts_[b - 1];
  }
  // Each role is moved straight to the next free place of its bucket; the
  // role it displaces moves on the same way, until one belongs where the
  // chain began.
  bucket_next_.assign(bucket_starts_.begin(), bucket_starts_.end() - 1);
  size_t moved = 0;
  for (size_t b = 0; b + 1 < bucket_starts_.size(); ++b) {
    while (bucket_next_[b] < bucket_starts_[b + 1]) {
      Role role = roles_[bucket_next_[b]];
      size_t home = bucket_of(role.key);
      while (home != b) {
        std::swap(role, roles_[bucket_next_[home]++]);
        home = bucket_of(role.key);
        if (++moved % kRolesPerStopCheck == 0 && stopping()) return Stopped();
      }
      roles_[bucket_next_[b]++] = role;
      if (++moved % kRolesPerStopCheck == 0 && stopping()) return Stopped();
    }
  }
  size_t sorted_since_check = 0;
  for (size_t b = 0; b + 1 < bucket_starts_.size(); ++b) {
    const auto first = roles_.begin() + bucket_starts_[b];
    const auto last = roles_.begin() + bucket_starts_[b + 1];
    std::sort(first, last, KeyOrder);
    sorted_since_check += static_cast<size_t>(last - first) + 1;
    if (sorted_since_check >= kRolesPerStopCheck) {
      sorted_since_check = 0;
      if (stopping()) return Stopped();
    }
  }
  return true;
}

}  // namespace orvanel
