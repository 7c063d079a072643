// Rule mining: RulesTheory::Think and the steps it is made of.
//
// Think makes two passes over the rated history. The mining pass compares
// pairs of records (earlier E, later L) whose alternates and inputs have
// equal lengths; when the inputs differ only in words that each record's
// own alternate repeats, the later record is generalised into a new rule
// (differing words become variables, and the same words in its alternate
// references to them), unless a rule with that pattern is stored. The
// rescoring pass (rule_rescoring.cpp) then recomputes every rule's strength
// from the whole history.
//
// The mining pass does not try every pair: FindFirstPairRules computes
// directly which new patterns the pair loop (0,1), (0,2), ..., (1,2), ...
// would append, at which first pair and with which template, from an index
// of the ways each record with an alternate can take part in a pair
// (PartnerKeyIndex); the rules are then appended in the order of those
// first pairs. Stored patterns are looked up in
// memory (PatternIndex). So the rules file ends up byte for byte as if
// every pair had been tried against a reread rules file. Histories with
// damaged records (counts above 30) take the pair loop itself, which
// raises RangeError where the plain pass would.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "rules/first_pair_mining.h"
#include "rules/mining_candidates.h"
#include "rules/open_rules_file.h"
#include "rules/pattern_index.h"
#include "rules/rule_rescoring.h"
#include "rules/rules_theory.h"

namespace orvanel {

namespace {

// The words of a sentence that occur nowhere in another, in position order
// with repeats: at most 30, so no allocation is needed.
struct WordList30 {
  std::array<int16_t, kMaxWords> ids;
  int count = 0;
};

// Fills `out` with the words of `a` that occur nowhere in `b`.
void DifferingWords(const Sentence& a, const Sentence& b, WordList30& out) {
  out.count = 0;
  for (int p = 1; p <= a.count; ++p) {
    const int16_t w = a.Word(p);
    if (!HasWord(w, b)) out.ids[static_cast<size_t>(out.count++)] = w;
  }
}

bool AllOccurIn(const WordList30& words, const Sentence& s) {
  for (int n = 0; n < words.count; ++n) {
    if (!HasWord(words.ids[static_cast<size_t>(n)], s)) return false;
  }
  return true;
}

}  // namespace

bool RulesTheory::CanGeneralise(const Sentence& later_input,
                                const Sentence& earlier_input,
                                const Sentence& later_alternate,
                                const Sentence& earlier_alternate) {
  WordList30 later_only;
  WordList30 earlier_only;
  DifferingWords(later_input, earlier_input, later_only);
  DifferingWords(earlier_input, later_input, earlier_only);
  return later_only.count > 0 && later_only.count == earlier_only.count &&
         AllOccurIn(later_only, later_alternate) &&
         AllOccurIn(earlier_only, earlier_alternate);
}

Sentence RulesTheory::GeneralisePattern(const Sentence& later_input,
                                        const Sentence& earlier_input) {
  Sentence pattern;
  pattern.count = later_input.count;
  for (int p = 1; p <= later_input.count; ++p) {
    const int16_t w = later_input.Word(p);
    pattern.SetWord(p,
                    HasWord(w, earlier_input) ? w : static_cast<int16_t>(-p));
  }
  return pattern;
}

Sentence RulesTheory::BuildTemplate(const Sentence& later_input,
                                    const Sentence& earlier_input,
                                    const Sentence& later_alternate) {
  Sentence templ;
  templ.count = later_alternate.count;
  for (int q = 1; q <= later_alternate.count; ++q) {
    const int16_t w = later_alternate.Word(q);
    if (HasWord(w, later_input) && !HasWord(w, earlier_input)) {
      templ.SetWord(q, static_cast<int16_t>(-WordPosition(w, later_input)));
    } else {
      templ.SetWord(q, w);
    }
  }
  return templ;
}

bool RulesTheory::RuleExists(const Sentence& pattern) {
  if (stored_patterns_) return stored_patterns_->Contains(pattern);
  return ScanRules(rules_file_, [&](int64_t, const uint8_t* image) {
    return SameSentence(DecodeSentence(image + rule_layout::kPattern), pattern);
  });
}

void RulesTheory::AppendRule(const RuleRecord& rule) {
  RecordFile& file = rules_file_;
  uint8_t image[kRuleRecordSize];
  EncodeRuleRecord(rule, image);
  file.Seek(file.Size());
  file.Write(image);
  if (stored_patterns_) stored_patterns_->Add(rule.pattern);
  context_.progress().Add(kRulesAppended);
}

void RulesTheory::Think() {
  if (context_.stop_flag().load()) return;

  RecordFile& file = rules_file_;
  file.Assign(context_.rules_file_name(), kRuleRecordSize);
  file.OpenOrCreate();
  OpenRulesFile open_rules(file);
  // The stored patterns live as long as this Think, whichever way it ends.
  struct ForgetPatterns {
    std::unique_ptr<PatternIndex>& patterns;
    ~ForgetPatterns() { patterns.reset(); }
  } forget_patterns{stored_patterns_};

  const int32_t history_count = context_.history().HistoryCount();
  const bool finished =
      MineRules(history_count) &&
      RescoreRules(context_, file, history_count, file.Size());
  // What was written reaches the device before Think reports, whether it
  // finished or was stopped: the rules it names survive a power cut.
  file.Sync();
  if (!finished) return;
  context_.progress().EndPhase();
  open_rules.Close();
}

namespace {

// The pair-by-pair pass: every pair of a group in the order (0,1), (0,2),
// ..., (1,2), ..., each passing pair's pattern checked against `stored`
// (kept in step by `append`). Mining takes it for histories with damaged
// records, where the position checks of the pair test must raise exactly
// where this pass raises. Returns false when stopped.
template <typename Append>
bool MinePairByPair(const MiningCandidates& candidates,
                    const PatternIndex& stored, const std::atomic<bool>& stop,
                    ThinkProgress& progress, Append&& append) {
  int64_t pairs_done = 0;
  // Candidates come in history order, so each one's place in its group is
  // the number of its group's members seen before it.
  std::vector<uint32_t> seen(candidates.GroupCount(), 0);
  for (const MiningCandidates::Candidate& e : candidates.candidates()) {
    const std::vector<uint32_t>& group = candidates.Group(e.group);
    const uint32_t place = seen[e.group]++;
    if (place + 1 >= group.size()) continue;
    const Sentence e_input = candidates.Input(e);
    const Sentence e_alternate = candidates.Alternate(e);
    for (size_t g = place + 1; g < group.size(); ++g) {
      if (stop.load(std::memory_order_relaxed)) return false;
      if ((++pairs_done & 1023) == 0) progress.SetDone(pairs_done);
      const MiningCandidates::Candidate& l = candidates.candidates()[group[g]];
      const Sentence l_input = candidates.Input(l);
      const Sentence l_alternate = candidates.Alternate(l);
      if (!RulesTheory::CanGeneralise(l_input, e_input, l_alternate,
                                      e_alternate)) {
        continue;
      }
      const Sentence pattern = RulesTheory::GeneralisePattern(l_input, e_input);
      if (stored.Contains(pattern)) continue;
      RuleRecord rule;
      rule.pattern = pattern;
      rule.response_template =
          RulesTheory::BuildTemplate(l_input, e_input, l_alternate);
      rule.strength = 1;
      append(rule);
    }
  }
  return true;
}

}  // namespace

bool RulesTheory::MineRules(int32_t history_count) {
  const std::atomic<bool>& stop = context_.stop_flag();
  // Open from the start, so a stop while the candidates are gathered leaves
  // the phase open, as a stopped Think does; the pairs are counted later.
  ThinkProgress& progress = context_.progress();
  progress.BeginPhase(kMiningPhase, 0);
  if (history_count > 0 && stop.load()) return false;
  const MiningCandidates candidates(context_.history(), history_count, &stop);
  if (candidates.stopped()) return false;
  progress.BeginPhase(kMiningPhase, candidates.pair_count());
  if (candidates.pair_count() == 0) return true;

  stored_patterns_ = std::make_unique<PatternIndex>();
  stored_patterns_->Load(rules_file_);
  if (candidates.damaged()) {
    if (!MinePairByPair(candidates, *stored_patterns_, stop, progress,
                        [&](const RuleRecord& rule) { AppendRule(rule); })) {
      return false;
    }
  } else {
    // Appended in the order of their first pairs, a stop check before
    // each: a stop leaves the prefix the pair-by-pair pass would leave.
    const bool whole =
        FindFirstPairRules(candidates, *stored_patterns_, stop, progress,
                           [&](const FirstPairRule& mined) {
                             // The patterns found are new and distinct, so the
                             // stored ones need not grow with them: their
                             // memory goes back first.
                             stored_patterns_.reset();
                             if (stop.load(std::memory_order_relaxed))
                               return false;
                             AppendRule(mined.rule);
                             return true;
                           });
    if (!whole) return false;
  }
  progress.SetDone(candidates.pair_count());
  return true;
}

}  // namespace orvanel
