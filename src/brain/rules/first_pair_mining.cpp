#include "rules/first_pair_mining.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>

#include "rules/mining_candidates.h"
#include "rules/partner_key_index.h"
#include "rules/pattern_index.h"
#include "rules/rules_theory.h"
#include "theories/think_progress.h"

namespace orvanel {

namespace {

// Steps of work between two looks at the stop flag.
constexpr uint32_t kStopCheckEvery = 1024;

constexpr uint32_t kNone = UINT32_MAX;

// A pair: positions in candidates().
struct FirstPair {
  uint32_t earlier;
  uint32_t later;
};

// True when `a` comes before `b` in the pair-by-pair pass: earlier record
// first, then later record.
bool Before(const FirstPair& a, const FirstPair& b) {
  return a.earlier != b.earlier ? a.earlier < b.earlier : a.later < b.later;
}

// One role of a run (PartnerKeyIndex), read from its candidate.
struct RunRole {
  uint32_t position;
  std::span<const int16_t> input;
  std::array<int16_t, PartnerKeyIndex::kMaxRoleWords> varied;  // U, sorted
  uint8_t varied_count;
  uint8_t places;       // v: the input positions U takes up
  uint32_t kept_first;  // K, sorted, at kept_words_[kept_first, +kept_count)
  uint8_t kept_count;

  std::span<const int16_t> Varied() const {
    return std::span<const int16_t>(varied.data(), varied_count);
  }
};

bool Disjoint(std::span<const int16_t> a, std::span<const int16_t> b) {
  for (const int16_t x : a) {
    if (std::find(b.begin(), b.end(), x) != b.end()) return false;
  }
  return true;
}

class Miner {
 public:
  Miner(const MiningCandidates& candidates, const PatternIndex& stored,
        const std::atomic<bool>& stop)
      : candidates_(candidates),
        all_(candidates.candidates()),
        index_(candidates, stop),
        stored_(stored),
        stop_(stop) {}

  // Finds the first pair of every new pattern, group by group: through
  // the runs of equal keys for a later record with listed roles, pair by
  // pair for a wide one. Returns false on a stop.
  bool Run(ThinkProgress& progress);

  const std::vector<FirstPair>& Firsts() const { return firsts_; }

 private:
  // Counts one step of work; true when a stop was asked for.
  bool Stopping() {
    if (++steps_ % kStopCheckEvery == 0 &&
        stop_.load(std::memory_order_relaxed)) {
      stopped_ = true;
    }
    return stopped_;
  }

  // The first pairs of the listed roles of one group.
  bool ResolveGroup();

  // Reads the roles of one run of equal keys into run_. Returns false on a
  // stop.
  bool LoadRun(std::span<const PartnerKeyIndex::Role> roles);

  // True when two roles of run_ agree on (K, v).
  bool SameKey(const RunRole& a, const RunRole& b) const;

  // The pairs of the roles run_[members[0]], run_[members[1]], ..., which
  // agree on (K, v) and lie in history order.
  bool ResolveRoles(std::span<const uint32_t> members);

  // The steps of ResolveRoles. Numbers the distinct sets U of `members`
  // in the order of their first members: u_number_, first_of_u_ and
  // last_of_u_.
  void NumberVariedSets(std::span<const uint32_t> members);
  // partner_of_u_: for each U, the first U disjoint from it that has a
  // member before its last one. Returns false on a stop.
  bool FindPartnersOfEachU();
  // Offers the first pair of every member that has an earlier partner, a
  // role of the run or a wide record. Returns false on a stop.
  bool OfferFirstPairs(std::span<const uint32_t> members);

  // For the later role `l` whose best partner so far is `earlier` (kNone
  // for none): the first listed wide member before both that pairs with it
  // in this role.
  uint32_t FirstWidePartner(const RunRole& l, uint32_t earlier);

  // The pair-by-pair test of a wide later record against each earlier
  // member of its group.
  bool TryEachEarlier(uint32_t later);

  // Keeps `pair` as the first pair of `pattern` unless the pattern is
  // stored or has an earlier first pair.
  void Offer(const Sentence& pattern, const FirstPair& pair);

  // L's input with the positions of `varied` made variables.
  static Sentence PatternOf(std::span<const int16_t> input,
                            std::span<const int16_t> varied);

  const MiningCandidates& candidates_;
  const std::vector<MiningCandidates::Candidate>& all_;
  PartnerKeyIndex index_;
  MiningCandidates::Lengths lengths_{};  // of the group being mined
  const PatternIndex& stored_;
  const std::atomic<bool>& stop_;
  PatternIndex found_;             // the new patterns found so far
  std::vector<FirstPair> firsts_;  // the first pair of each, by number
  // Scratch space of one run, kept to save allocations.
  std::vector<RunRole> run_;
  std::vector<int16_t> kept_words_;
  std::vector<uint32_t> members_;
  std::vector<uint32_t> sorted_;          // members by U
  std::vector<uint32_t> representative_;  // by run_ index
  std::vector<uint32_t> u_number_;        // by run_ index
  std::vector<uint32_t> first_of_u_;      // by U number: its first member
  std::vector<uint32_t> last_of_u_;       // and its last
  std::vector<uint32_t> partner_of_u_;    // the first disjoint U, or kNone
  uint32_t steps_ = 0;
  bool stopped_ = false;
};

Sentence Miner::PatternOf(std::span<const int16_t> input,
                          std::span<const int16_t> varied) {
  Sentence pattern;
  pattern.count = static_cast<uint8_t>(input.size());
  for (size_t p = 0; p < input.size(); ++p) {
    const int16_t w = input[p];
    pattern.words[p] =
        std::find(varied.begin(), varied.end(), w) != varied.end()
            ? static_cast<int16_t>(-static_cast<int>(p + 1))
            : w;
  }
  return pattern;
}

void Miner::Offer(const Sentence& pattern, const FirstPair& pair) {
  if (stored_.Contains(pattern)) return;
  const uint32_t number = found_.Add(pattern);
  if (number == firsts_.size()) {
    firsts_.push_back(pair);
  } else if (Before(pair, firsts_[number])) {
    firsts_[number] = pair;
  }
}

bool Miner::LoadRun(std::span<const PartnerKeyIndex::Role> roles) {
  run_.resize(roles.size());
  kept_words_.clear();
  PartnerKeyIndex::CandidateWords words;
  for (size_t n = 0; n < roles.size(); ++n) {
    if (Stopping()) return false;
    const PartnerKeyIndex::Role& role = roles[n];
    RunRole& r = run_[n];
    r.position = role.position;
    r.input = candidates_.InputWordsAt(role.words, lengths_);
    PartnerKeyIndex::WordsOf(
        r.input, candidates_.AlternateWordsAt(role.words, lengths_), words);
    r.varied_count = 0;
    for (int b = 0; b < words.repeated_count; ++b) {
      if ((role.subset >> b & 1) != 0) {
        r.varied[r.varied_count++] = words.repeated[static_cast<size_t>(b)];
      }
    }
    std::sort(r.varied.begin(), r.varied.begin() + r.varied_count);
    r.places = 0;
    for (const int16_t w : r.input) {
      if (std::find(r.varied.begin(), r.varied.begin() + r.varied_count, w) !=
          r.varied.begin() + r.varied_count) {
        ++r.places;
      }
    }
    r.kept_first = static_cast<uint32_t>(kept_words_.size());
    for (int d = 0; d < words.distinct_count; ++d) {
      const int16_t w = words.distinct[static_cast<size_t>(d)];
      if (std::find(r.varied.begin(), r.varied.begin() + r.varied_count, w) ==
          r.varied.begin() + r.varied_count) {
        kept_words_.push_back(w);
      }
    }
    r.kept_count = static_cast<uint8_t>(kept_words_.size() - r.kept_first);
    std::sort(kept_words_.begin() + r.kept_first, kept_words_.end());
  }
  return true;
}

bool Miner::SameKey(const RunRole& a, const RunRole& b) const {
  return a.places == b.places &&
         std::equal(kept_words_.begin() + a.kept_first,
                    kept_words_.begin() + a.kept_first + a.kept_count,
                    kept_words_.begin() + b.kept_first,
                    kept_words_.begin() + b.kept_first + b.kept_count);
}

bool Miner::Run(ThinkProgress& progress) {
  int64_t pairs_covered = 0;
  for (uint32_t group = 0; group < candidates_.GroupCount(); ++group) {
    lengths_ = candidates_.GroupLengths(group);
    if (!index_.List(group) || !ResolveGroup()) return false;
    for (const uint32_t later : index_.wide()) {
      if (!TryEachEarlier(later)) return false;
    }
    const auto size = static_cast<int64_t>(candidates_.Group(group).size());
    pairs_covered += size * (size - 1) / 2;
    progress.SetDone(pairs_covered);
  }
  return true;
}

bool Miner::ResolveGroup() {
  const std::span<const PartnerKeyIndex::Role> roles = index_.roles();
  for (size_t first = 0; first < roles.size();) {
    size_t last = first + 1;
    while (last < roles.size() && roles[last].key == roles[first].key) ++last;
    if (Stopping()) return false;
    if (last - first == 1 && !index_.HasWideBefore(roles[first].position)) {
      first = last;  // a role alone in its run has no partner
      continue;
    }
    const std::span<const PartnerKeyIndex::Role> run =
        roles.subspan(first, last - first);
    first = last;
    if (!LoadRun(run)) return false;
    // Equal keys almost always mean equal (K, v); when they do not,
    // the roles are taken apart by what they hold, history order kept.
    members_.resize(run_.size());
    std::iota(members_.begin(), members_.end(), 0u);
    bool uniform = true;
    for (size_t n = 1; n < run_.size() && uniform; ++n) {
      uniform = SameKey(run_[0], run_[n]);
    }
    if (!uniform) {
      std::stable_sort(members_.begin(), members_.end(),
                       [this](uint32_t a, uint32_t b) {
                         const RunRole& x = run_[a];
                         const RunRole& y = run_[b];
                         if (x.places != y.places) return x.places < y.places;
                         return std::lexicographical_compare(
                             kept_words_.begin() + x.kept_first,
                             kept_words_.begin() + x.kept_first + x.kept_count,
                             kept_words_.begin() + y.kept_first,
                             kept_words_.begin() + y.kept_first + y.kept_count);
                       });
    }
    for (size_t a = 0; a < members_.size();) {
      size_t b = a + 1;
      while (b < members_.size() &&
             SameKey(run_[members_[a]], run_[members_[b]])) {
        ++b;
      }
      if (!ResolveRoles(
              std::span<const uint32_t>(members_).subspan(a, b - a))) {
        return false;
      }
      a = b;
    }
  }

  return true;
}

bool Miner::ResolveRoles(std::span<const uint32_t> members) {
  NumberVariedSets(members);
  return FindPartnersOfEachU() && OfferFirstPairs(members);
}

void Miner::NumberVariedSets(std::span<const uint32_t> members) {
  const size_t count = members.size();
  // Number the distinct sets U in the order of their first members. The
  // members, like run_, are in history order.
  auto same_varied = [this](uint32_t a, uint32_t b) {
    const std::span<const int16_t> x = run_[a].Varied();
    const std::span<const int16_t> y = run_[b].Varied();
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
  };
  sorted_.assign(members.begin(), members.end());
  std::sort(sorted_.begin(), sorted_.end(), [this](uint32_t a, uint32_t b) {
    const std::span<const int16_t> x = run_[a].Varied();
    const std::span<const int16_t> y = run_[b].Varied();
    if (x.size() != y.size()) return x.size() < y.size();
    if (!std::equal(x.begin(), x.end(), y.begin())) {
      return std::lexicographical_compare(x.begin(), x.end(), y.begin(),
                                          y.end());
    }
    return a < b;
  });
  representative_.resize(run_.size());  // the first member with its U
  for (size_t n = 0; n < count; ++n) {
    const uint32_t m = sorted_[n];
    representative_[m] = n > 0 && same_varied(sorted_[n - 1], m)
                             ? representative_[sorted_[n - 1]]
                             : m;
  }
  first_of_u_.clear();
  last_of_u_.clear();
  u_number_.resize(run_.size());
  for (size_t n = 0; n < count; ++n) {
    const uint32_t m = members[n];
    if (representative_[m] == m) {
      u_number_[m] = static_cast<uint32_t>(first_of_u_.size());
      first_of_u_.push_back(m);
      last_of_u_.push_back(m);
    } else {
      u_number_[m] = u_number_[representative_[m]];
      last_of_u_[u_number_[m]] = m;
    }
  }
}

bool Miner::FindPartnersOfEachU() {
  const size_t distinct = first_of_u_.size();

  // For each U, the first U disjoint from it: the first role it pairs
  // with. A word of the first U that every U up to some point holds rules
  // all of those out at once (a frame word every alternate repeats).
  const std::span<const int16_t> u0 = run_[first_of_u_[0]].Varied();
  std::array<uint32_t, PartnerKeyIndex::kMaxRoleWords> first_lacking;
  first_lacking.fill(kNone);
  size_t unresolved = u0.size();
  for (size_t u = 1; u < distinct && unresolved > 0; ++u) {
    const std::span<const int16_t> varied = run_[first_of_u_[u]].Varied();
    for (size_t k = 0; k < u0.size(); ++k) {
      if (first_lacking[k] == kNone &&
          std::find(varied.begin(), varied.end(), u0[k]) == varied.end()) {
        first_lacking[k] = static_cast<uint32_t>(u);
        --unresolved;
      }
    }
  }
  partner_of_u_.assign(distinct, kNone);
  for (size_t u = 0; u < distinct; ++u) {
    const std::span<const int16_t> varied = run_[first_of_u_[u]].Varied();
    size_t start = 0;
    bool blocked = false;
    for (size_t k = 0; k < u0.size(); ++k) {
      if (std::find(varied.begin(), varied.end(), u0[k]) == varied.end()) {
        continue;
      }
      if (first_lacking[k] == kNone) blocked = true;
      start = std::max<size_t>(start, first_lacking[k]);
    }
    if (blocked) continue;
    // Only partners before the last member with this U can pair with it.
    for (size_t j = start; j < distinct && first_of_u_[j] < last_of_u_[u];
         ++j) {
      if (Stopping()) return false;
      if (Disjoint(run_[first_of_u_[j]].Varied(), varied)) {
        partner_of_u_[u] = static_cast<uint32_t>(j);
        break;
      }
    }
  }
  return true;
}

bool Miner::OfferFirstPairs(std::span<const uint32_t> members) {
  const size_t count = members.size();
  const bool has_wide = !index_.wide().empty();
  for (size_t n = 0; n < count; ++n) {
    if (Stopping()) return false;
    const uint32_t m = members[n];
    const RunRole& l = run_[m];
    const uint32_t partner = partner_of_u_[u_number_[m]];
    uint32_t earlier = kNone;
    if (partner != kNone && first_of_u_[partner] < m) {
      earlier = run_[first_of_u_[partner]].position;
    }
    if (has_wide) {
      const uint32_t wide = FirstWidePartner(l, earlier);
      if (stopped_) return false;
      if (wide != kNone) earlier = wide;
    }
    if (earlier == kNone) continue;
    Offer(PatternOf(l.input, l.Varied()), FirstPair{earlier, l.position});
  }
  return true;
}

uint32_t Miner::FirstWidePartner(const RunRole& l, uint32_t earlier) {
  const uint32_t bound = std::min(earlier, l.position);
  const MiningCandidates::Candidate& lc = all_[l.position];
  const Sentence input = candidates_.Input(lc);
  const Sentence alternate = candidates_.Alternate(lc);
  Sentence pattern;
  bool pattern_made = false;
  for (const uint32_t e : index_.wide()) {
    if (e >= bound) break;
    if (Stopping()) return kNone;
    const MiningCandidates::Candidate& ec = all_[e];
    const Sentence e_input = candidates_.Input(ec);
    if (!RulesTheory::CanGeneralise(input, e_input, alternate,
                                    candidates_.Alternate(ec))) {
      continue;
    }
    if (!pattern_made) {
      pattern = PatternOf(l.input, l.Varied());
      pattern_made = true;
    }
    if (SameSentence(RulesTheory::GeneralisePattern(input, e_input), pattern)) {
      return e;
    }
  }
  return kNone;
}

bool Miner::TryEachEarlier(uint32_t later) {
  const MiningCandidates::Candidate& l = all_[later];
  const Sentence input = candidates_.Input(l);
  const Sentence alternate = candidates_.Alternate(l);
  const std::vector<uint32_t>& group = candidates_.Group(l.group);
  const uint32_t place = candidates_.GroupPosition(later);
  for (uint32_t g = 0; g < place; ++g) {
    if (Stopping()) return false;
    const uint32_t earlier = group[g];
    const MiningCandidates::Candidate& e = all_[earlier];
    const Sentence e_input = candidates_.Input(e);
    if (!RulesTheory::CanGeneralise(input, e_input, alternate,
                                    candidates_.Alternate(e))) {
      continue;
    }
    Offer(RulesTheory::GeneralisePattern(input, e_input),
          FirstPair{earlier, later});
  }
  return true;
}

}  // namespace

bool FindFirstPairRules(
    const MiningCandidates& candidates, const PatternIndex& stored,
    const std::atomic<bool>& stop, ThinkProgress& progress,
    const std::function<bool(const FirstPairRule&)>& append) {
  std::vector<FirstPair> firsts;
  {
    Miner miner(candidates, stored, stop);
    if (!miner.Run(progress)) return false;
    firsts = miner.Firsts();  // a copy to sort, the miner's memory freed
  }
  std::sort(firsts.begin(), firsts.end(), Before);

  const std::vector<MiningCandidates::Candidate>& all = candidates.candidates();
  FirstPairRule mined;
  for (const FirstPair& first : firsts) {
    const MiningCandidates::Candidate& e = all[first.earlier];
    const MiningCandidates::Candidate& l = all[first.later];
    const Sentence e_input = candidates.Input(e);
    const Sentence l_input = candidates.Input(l);
    mined.earlier = e.index;
    mined.later = l.index;
    mined.rule.pattern = RulesTheory::GeneralisePattern(l_input, e_input);
    mined.rule.response_template =
        RulesTheory::BuildTemplate(l_input, e_input, candidates.Alternate(l));
    mined.rule.strength = 1;
    if (!append(mined)) return false;
  }
  return true;
}

}  // namespace orvanel
