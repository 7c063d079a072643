// Rule mining: TARulesTheory::Think and the steps it is made of.
//
// Think makes two passes over the rated history. The mining pass compares
// every pair of records (earlier E, later L) whose alternates and inputs
// have equal lengths; when the inputs differ only in words that each
// record's own alternate repeats, the later record is generalised into a
// new rule (differing words become variables, and the same words in its
// alternate references to them), unless a rule with that pattern is
// stored. The rescoring pass then recomputes every rule's strength from
// the whole history.

#include <cstdint>
#include <vector>

#include "arules_theory.h"
#include "brain.h"
#include "checked_int.h"
#include "errors.h"
#include "history_reader.h"
#include "rules_file_scope.h"

namespace orvanel {

namespace {

// The words of `a`, in position order and with repeats, that occur nowhere
// in `b`.
std::vector<int16_t> DifferingWords(const TSentence& a, const TSentence& b) {
  std::vector<int16_t> words;
  for (int p = 1; p <= a.Count; ++p) {
    const int16_t w = a.Word(p);
    if (!HasWord(w, b)) words.push_back(w);
  }
  return words;
}

bool AllOccurIn(const std::vector<int16_t>& words, const TSentence& s) {
  for (const int16_t w : words) {
    if (!HasWord(w, s)) return false;
  }
  return true;
}

// The rescoring pass's adjustment for a response rated `rating` that the
// rule's template matches. Not the fuzzy matchers' weights.
int32_t RatingAdjustment(uint8_t rating) {
  switch (rating) {
    case 0:
      return -2;
    case 1:
      return -1;
    case 2:
    case 3:
      return 1;
    case 4:
      return 2;
    default:
      return 0;
  }
}

// A rule's contribution from one history record.
int32_t Contribution(const TRuleRec& rule, const THistoryRec& h) {
  if (!TARulesTheory::PatternMatches(rule.Pattern, h.Input)) return 0;
  if (h.Alternate.Count > 0) {
    return TARulesTheory::PatternMatches(rule.Template, h.Alternate) ? 1 : 0;
  }
  return TARulesTheory::PatternMatches(rule.Template, h.Response)
             ? RatingAdjustment(h.Rating)
             : 0;
}

}  // namespace

bool TARulesTheory::CanGeneralise(const TSentence& later_input,
                                  const TSentence& earlier_input,
                                  const TSentence& later_alternate,
                                  const TSentence& earlier_alternate) {
  const std::vector<int16_t> later_only =
      DifferingWords(later_input, earlier_input);
  const std::vector<int16_t> earlier_only =
      DifferingWords(earlier_input, later_input);
  return !later_only.empty() && later_only.size() == earlier_only.size() &&
         AllOccurIn(later_only, later_alternate) &&
         AllOccurIn(earlier_only, earlier_alternate);
}

TSentence TARulesTheory::GeneralisePattern(const TSentence& later_input,
                                           const TSentence& earlier_input) {
  TSentence pattern;
  pattern.Count = later_input.Count;
  for (int p = 1; p <= later_input.Count; ++p) {
    const int16_t w = later_input.Word(p);
    pattern.SetWord(p, HasWord(w, earlier_input) ? w
                                                 : static_cast<int16_t>(-p));
  }
  return pattern;
}

TSentence TARulesTheory::BuildTemplate(const TSentence& later_input,
                                       const TSentence& earlier_input,
                                       const TSentence& later_alternate) {
  TSentence templ;
  templ.Count = later_alternate.Count;
  for (int q = 1; q <= later_alternate.Count; ++q) {
    const int16_t w = later_alternate.Word(q);
    if (HasWord(w, later_input) && !HasWord(w, earlier_input)) {
      templ.SetWord(q, static_cast<int16_t>(-WordPosition(w, later_input)));
    } else {
      templ.SetWord(q, w);
    }
  }
  return templ;
}

bool TARulesTheory::RuleExists(const TSentence& pattern) {
  RecordFile& file = Brain.RulesFile();
  const int64_t count = file.Size();
  std::vector<uint8_t> block(RulesFileScope::kBlockRecords * kRuleRecSize);
  for (int64_t first = 0; first < count;
       first += RulesFileScope::kBlockRecords) {
    const size_t got =
        file.ReadRecords(first, RulesFileScope::kBlockRecords, block.data());
    for (size_t n = 0; n < got && first + static_cast<int64_t>(n) < count;
         ++n) {
      const TSentence stored =
          DecodeSentence(block.data() + n * kRuleRecSize + rule_layout::kPattern);
      if (SameSentence(stored, pattern)) return true;
    }
    if (got < RulesFileScope::kBlockRecords) break;
  }
  return false;
}

void TARulesTheory::Think() {
  std::atomic<bool>& stop = Brain.StopThinking;
  if (stop.load()) return;

  RecordFile& file = Brain.RulesFile();
  file.Assign(Brain.RulesFileName(), kRuleRecSize);
  if (RecordFile::Exists(Brain.RulesFileName())) {
    file.OpenExisting();
  } else {
    file.CreateOrTruncate();
  }
  RulesFileScope scope(file);
  ThinkProgress& progress = Brain.Progress();

  // Mining pass: pairs (i, j) with i < j in the order (0,1), (0,2), ...
  const int32_t n = Brain.HistoryCount();
  progress.BeginPhase(ThinkPhase::kMining,
                      static_cast<int64_t>(n) * (n > 0 ? n - 1 : 0) / 2);
  HistoryReader earlier_reader(Brain, n);
  HistoryReader later_reader(Brain, n);
  int64_t pairs_done = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (stop.load()) return;
    progress.SetDone(pairs_done);
    pairs_done += n - 1 - i;
    const THistoryRec e = earlier_reader.Get(i);
    if (e.Alternate.Count == 0) continue;
    for (int32_t j = i + 1; j < n; ++j) {
      if (stop.load()) return;
      const uint8_t* image = later_reader.Record(j);
      if (image[history_layout::kAlternate] != e.Alternate.Count ||
          image[history_layout::kInput] != e.Input.Count) {
        continue;
      }
      const THistoryRec l = DecodeHistoryRec(image);
      if (!CanGeneralise(l.Input, e.Input, l.Alternate, e.Alternate)) continue;
      const TSentence pattern = GeneralisePattern(l.Input, e.Input);
      if (RuleExists(pattern)) continue;
      TRuleRec rule;
      rule.Pattern = pattern;
      rule.Template = BuildTemplate(l.Input, e.Input, l.Alternate);
      rule.Strength = 1;
      uint8_t out[kRuleRecSize];
      EncodeRuleRec(rule, out);
      file.Seek(file.Size());
      file.Write(out);
      progress.RuleAppended();
    }
  }
  progress.SetDone(pairs_done);

  // Rescoring pass: every stored rule against the whole history.
  const int64_t rules = file.Size();
  progress.BeginPhase(ThinkPhase::kRescoring, rules);
  for (int64_t r = 0; r < rules; ++r) {
    if (stop.load()) return;
    progress.SetDone(r);
    uint8_t image[kRuleRecSize];
    file.Seek(r);
    file.Read(image);
    TRuleRec rule = DecodeRuleRec(image);
    rule.Strength = 0;
    HistoryReader history(Brain, n);
    for (int32_t k = 0; k < n; ++k) {
      if (stop.load()) return;
      rule.Strength =
          CheckedAdd(rule.Strength, Contribution(rule, history.Get(k)));
    }
    EncodeRuleRec(rule, image);
    file.Seek(r);
    file.Write(image);
    progress.RuleRescored();
  }
  progress.SetDone(rules);
  progress.EndPhase();
  scope.Close();
}

}  // namespace orvanel
