/*
 * Scores stored exchanges against an input sentence in two ways, by shared words and by wildcard
 * rules, and derives those rules from pairs of history records. Think builds patterns and
 * templates in which a negative word stands for a position in the input; RulesConsider later
 * matches the patterns and fills the templates. FuzzyConsider works on the history alone. Sentence
 * positions count from 1, vector indexes from 0.
 */
#include "reference.h"

#include "sentence.h"

namespace orvanel::reference {

namespace {

int32_t RatingWeight(uint8_t rating) {
  static const int32_t kWeights[] = {-20, -10, 1, 5, 15};
  return rating <= 4 ? kWeights[rating] : 0;
}

// Counts the record's words found anywhere in the input, repeats included. With use_alternate, a
// record that has an alternate earns 20 per shared word whatever its rating, so two shared words
// give 40; otherwise the rating sets the weight, which may be negative. A rating above 4 scores 0
// either way.
int32_t RecordScore(const THistoryRec& rec, const TSentence& input,
                    bool use_alternate) {
  int32_t shared = 0;
  for (int p = 1; p <= rec.Input.Count; ++p) {
    if (HasWord(rec.Input.Word(p), input)) ++shared;
  }
  if (shared == 0 || rec.Rating > 4) return 0;
  if (use_alternate && rec.Alternate.Count > 0) return shared * 20;
  return shared * RatingWeight(rec.Rating);
}

// Pattern words of zero or below match any word, but the lengths must agree.
bool PatternMatches(const TSentence& pattern, const TSentence& s) {
  if (pattern.Count != s.Count) return false;
  for (int i = 1; i <= pattern.Count; ++i) {
    if (pattern.Word(i) > 0 && pattern.Word(i) != s.Word(i)) return false;
  }
  return true;
}

TSentence Instantiate(const TSentence& templ, const TSentence& input) {
  TSentence out;
  out.Count = templ.Count;
  for (int k = 1; k <= templ.Count; ++k) {
    const int16_t t = templ.Word(k);
    // A template word of -2 copies the input's second word.
    out.SetWord(k, t >= 0 ? t : input.Word(-t));
  }
  return out;
}

std::vector<int16_t> Differing(const TSentence& a, const TSentence& b) {
  std::vector<int16_t> words;
  for (int p = 1; p <= a.Count; ++p) {
    if (!HasWord(a.Word(p), b)) words.push_back(a.Word(p));
  }
  return words;
}

bool CanGeneralise(const THistoryRec& later, const THistoryRec& earlier) {
  const auto dl = Differing(later.Input, earlier.Input);
  const auto de = Differing(earlier.Input, later.Input);
  // No differing words would leave nothing to turn into a wildcard.
  if (dl.empty() || dl.size() != de.size()) return false;
  for (int16_t w : dl) {
    if (!HasWord(w, later.Alternate)) return false;
  }
  for (int16_t w : de) {
    if (!HasWord(w, earlier.Alternate)) return false;
  }
  return true;
}

int32_t Adjustment(uint8_t rating) {
  static const int32_t kAdjustments[] = {-2, -1, 1, 1, 2};
  return rating <= 4 ? kAdjustments[rating] : 0;
}

}  // namespace

Answer FuzzyConsider(const std::vector<THistoryRec>& history,
                     const TSentence& input, bool forward) {
  const int n = static_cast<int>(history.size());
  auto index = [&](int step) { return forward ? step : n - 1 - step; };
  Answer answer;
  for (int step = 0; step < n; ++step) {
    const THistoryRec& rec = history[static_cast<size_t>(index(step))];
    const int32_t score = RecordScore(rec, input, true);
    // Strictly greater, so the first record scanned wins a tie and the scan direction matters.
    // Scores of 0 or less never win.
    if (score > answer.surety) {
      answer.surety = score;
      answer.response = rec.Alternate.Count > 0 ? rec.Alternate : rec.Response;
    }
  }
  if (answer.surety < 1) return answer;
  // The winning record is counted again below: a lone match on one word with an alternate ends at
  // 20 + 20 = 40.
  int32_t total = answer.surety;
  for (int step = 0; step < n; ++step) {
    const THistoryRec& rec = history[static_cast<size_t>(index(step))];
    if (SameSentence(answer.response, rec.Response)) {
      total += RecordScore(rec, input, false);
    } else if (SameSentence(answer.response, rec.Alternate)) {
      total += RecordScore(rec, input, true);
    }
  }
  answer.surety = total;
  return answer;
}

Answer RulesConsider(const std::vector<TRuleRec>& rules,
                     const TSentence& input, int32_t previous_id) {
  Answer answer;
  answer.id = previous_id;
  int32_t best = -100000;
  for (size_t i = 0; i < rules.size(); ++i) {
    // Equal strengths keep the earlier rule. With no match, the previous id stays and surety is 0.
    if (PatternMatches(rules[i].Pattern, input) && rules[i].Strength > best) {
      answer.id = 4000 + static_cast<int32_t>(i);
      answer.surety = rules[i].Strength * 10 + 120;
      best = rules[i].Strength;
      answer.response = Instantiate(rules[i].Template, input);
    }
  }
  return answer;
}

std::vector<TRuleRec> Think(const std::vector<THistoryRec>& history,
                            std::vector<TRuleRec> rules) {
  const size_t n = history.size();
  for (size_t i = 0; i < n; ++i) {
    const THistoryRec& e = history[i];
    if (e.Alternate.Count == 0) continue;
    for (size_t j = i + 1; j < n; ++j) {
      const THistoryRec& l = history[j];
      if (l.Alternate.Count != e.Alternate.Count) continue;
      if (l.Input.Count != e.Input.Count) continue;
      if (!CanGeneralise(l, e)) continue;
      TSentence pattern;
      pattern.Count = l.Input.Count;
      for (int p = 1; p <= pattern.Count; ++p) {
        const int16_t w = l.Input.Word(p);
        // From "i like cats" and "i like dogs", position 3 becomes -3.
        pattern.SetWord(p, HasWord(w, e.Input) ? w : static_cast<int16_t>(-p));
      }
      bool exists = false;
      for (const TRuleRec& stored : rules) {
        // Only patterns are compared, so the first template found for a pattern stays.
        if (SameSentence(stored.Pattern, pattern)) exists = true;
      }
      if (exists) continue;
      TRuleRec rule;
      rule.Pattern = pattern;
      rule.Template.Count = l.Alternate.Count;
      for (int q = 1; q <= l.Alternate.Count; ++q) {
        const int16_t w = l.Alternate.Word(q);
        // Alternates "cats are nice" and "dogs are nice" give the template -3, are, nice.
        const bool differing = HasWord(w, l.Input) && !HasWord(w, e.Input);
        rule.Template.SetWord(
            q, differing ? static_cast<int16_t>(-WordPosition(w, l.Input)) : w);
      }
      rule.Strength = 1;
      rules.push_back(rule);
    }
  }
  for (TRuleRec& rule : rules) {
    // Every rule, old or new, is recounted from zero over the whole history, which replaces the
    // strength of 1 set above.
    rule.Strength = 0;
    for (const THistoryRec& h : history) {
      if (!PatternMatches(rule.Pattern, h.Input)) continue;
      if (h.Alternate.Count > 0) {
        if (PatternMatches(rule.Template, h.Alternate)) rule.Strength += 1;
      } else if (PatternMatches(rule.Template, h.Response)) {
        rule.Strength += Adjustment(h.Rating);
      }
    }
  }
  return rules;
}

}  // namespace orvanel::reference
