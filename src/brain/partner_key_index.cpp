#include "partner_key_index.h"

#include <algorithm>

#include "mining_candidates.h"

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

// The key of (group, K, v), where `kept_sum` is the sum of WordHash over K:
// a sum does not depend on the order of K's words.
uint32_t RoleKey(uint64_t kept_sum, uint32_t group, uint32_t places) {
  return static_cast<uint32_t>(
      Mix(kept_sum ^
          Mix((uint64_t{group} << 8 | places) + 0xD1B54A32D192ED03ull)) >>
      32);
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
                                 const std::atomic<bool>& stop) {
  const std::vector<MiningCandidates::Candidate>& all = candidates.candidates();
  auto stopping = [&stop, this] {
    stopped_ = stop.load(std::memory_order_relaxed);
    return stopped_;
  };

  // First pass: how many roles each candidate has, so that the roles take
  // one allocation of the right size (every fresh page costs a fault, which
  // on a large history costs more than reading the candidates twice).
  std::vector<uint8_t> repeated_of(all.size());
  std::vector<uint32_t> wide_counts(candidates.GroupCount(), 0);
  std::vector<uint32_t> wide_in_order;
  size_t role_count = 0;
  CandidateWords words;
  for (size_t pos = 0; pos < all.size(); ++pos) {
    if (pos % kCandidatesPerStopCheck == 0 && stopping()) return;
    const MiningCandidates::Candidate& c = all[pos];
    WordsOf(candidates.InputWords(c), candidates.AlternateWords(c), words);
    repeated_of[pos] = words.repeated_count;
    if (words.repeated_count > kMaxRoleWords) {
      ++wide_counts[c.group];
      wide_in_order.push_back(static_cast<uint32_t>(pos));
    } else {
      role_count += (size_t{1} << words.repeated_count) - 1;
    }
  }

  // Second pass: the roles in candidate order, counted by the top bits of
  // their keys. They are then put in buckets by those bits, in place, and
  // each small bucket is sorted: no one step runs long without a look at
  // the stop flag.
  // At most 4096 buckets, so that the places where the next role of each
  // bucket goes stay in the cache while the roles move.
  int bucket_bits = 4;
  while (bucket_bits < 12 && (size_t{256} << bucket_bits) < role_count) {
    ++bucket_bits;
  }
  const int shift = 32 - bucket_bits;
  std::vector<uint32_t> bucket_starts((size_t{1} << bucket_bits) + 1, 0);
  roles_.reserve(role_count);
  std::array<uint64_t, kMaxRoleWords> hashes;
  std::array<uint32_t, kMaxRoleWords> places;
  for (size_t pos = 0; pos < all.size(); ++pos) {
    if (pos % kCandidatesPerStopCheck == 0 && stopping()) return;
    const int repeated = repeated_of[pos];
    if (repeated == 0 || repeated > kMaxRoleWords) continue;
    const MiningCandidates::Candidate& c = all[pos];
    const std::span<const int16_t> input = candidates.InputWords(c);
    WordsOf(input, candidates.AlternateWords(c), words);
    uint64_t total = 0;
    for (int n = 0; n < words.distinct_count; ++n) {
      total += WordHash(words.distinct[static_cast<size_t>(n)]);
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
      const uint32_t key = RoleKey(total - sum, c.group, v);
      roles_.push_back(Role{key, static_cast<uint32_t>(pos),
                            static_cast<uint16_t>(c.group),
                            static_cast<uint8_t>(subset)});
      ++bucket_starts[(key >> shift) + 1];
    }
  }
  std::vector<uint8_t>().swap(repeated_of);

  for (size_t b = 1; b < bucket_starts.size(); ++b) {
    bucket_starts[b] += bucket_starts[b - 1];
  }
  // Each role is moved straight to the next free place of its bucket; the
  // role it displaces moves on the same way, until one belongs where the
  // chain began.
  std::vector<uint32_t> next(bucket_starts.begin(), bucket_starts.end() - 1);
  size_t moved = 0;
  for (size_t b = 0; b + 1 < bucket_starts.size(); ++b) {
    while (next[b] < bucket_starts[b + 1]) {
      Role role = roles_[next[b]];
      size_t home = role.key >> shift;
      while (home != b) {
        std::swap(role, roles_[next[home]++]);
        home = role.key >> shift;
        if (++moved % kRolesPerStopCheck == 0 && stopping()) return;
      }
      roles_[next[b]++] = role;
      if (++moved % kRolesPerStopCheck == 0 && stopping()) return;
    }
  }
  size_t sorted_since_check = 0;
  for (size_t b = 0; b + 1 < bucket_starts.size(); ++b) {
    const auto first = roles_.begin() + bucket_starts[b];
    const auto last = roles_.begin() + bucket_starts[b + 1];
    std::sort(first, last, KeyOrder);
    sorted_since_check += static_cast<size_t>(last - first) + 1;
    if (sorted_since_check >= kRolesPerStopCheck) {
      sorted_since_check = 0;
      if (stopping()) return;
    }
  }

  wide_starts_.assign(wide_counts.size() + 1, 0);
  for (size_t g = 0; g < wide_counts.size(); ++g) {
    wide_starts_[g + 1] = wide_starts_[g] + wide_counts[g];
  }
  std::vector<uint32_t> wide_next(wide_starts_.begin(), wide_starts_.end() - 1);
  wide_.resize(wide_in_order.size());
  for (const uint32_t pos : wide_in_order) {
    wide_[wide_next[all[pos].group]++] = pos;
  }
}

std::span<const uint32_t> PartnerKeyIndex::Wide(uint32_t group) const {
  if (group + 1 >= wide_starts_.size()) return {};
  return std::span<const uint32_t>(wide_).subspan(
      wide_starts_[group], wide_starts_[group + 1] - wide_starts_[group]);
}

}  // namespace orvanel
