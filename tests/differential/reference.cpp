/*
 * Scores, matches and mines plain vectors of records, keeping no state between calls.
 * FuzzyConsider ranks records by RecordScore, then lets records that hold the winning answer
 * change its surety. RulesConsider and the rescoring half of Think both rest on PatternMatches.
 * Think appends new rules pair by pair first and rescores the whole list afterwards, so rules
 * stored earlier get new strengths too.
 */
#include "reference.h"

#include "records/sentence.h"

namespace orvanel::reference {

namespace {

int32_t RatingWeight(uint8_t rating) {
  static const int32_t kWeights[] = {-20, -10, 1, 5, 15};
  return rating <= 4 ? kWeights[rating] : 0;
}

// Repeats in the record's input count each time: {3, 3, 5} against {3} shares 2, which gives 40
// with an alternate in use, or 30 by a rating of 4.
int32_t RecordScore(const HistoryRecord& rec, const Sentence& input,
                    bool use_alternate) {
  int32_t shared = 0;
  for (int p = 1; p <= rec.input.count; ++p) {
    if (HasWord(rec.input.Word(p), input)) ++shared;
  }
  // Tested before the alternate, so a rating above 4 silences a record even if it has one.
  if (shared == 0 || rec.rating > 4) return 0;
  if (use_alternate && rec.alternate.count > 0) return shared * 20;
  return shared * RatingWeight(rec.rating);
}

// Words of zero or below accept whatever stands at their position; the lengths must still agree.
bool PatternMatches(const Sentence& pattern, const Sentence& s) {
  if (pattern.count != s.count) return false;
  for (int i = 1; i <= pattern.count; ++i) {
    if (pattern.Word(i) > 0 && pattern.Word(i) != s.Word(i)) return false;
  }
  return true;
}

// A negative word -k copies the input's word k: {20, -3} on {10, 11, 7} gives {20, 7}. Position k
// must exist in the input.
Sentence Instantiate(const Sentence& templ, const Sentence& input) {
  Sentence out;
  out.count = templ.count;
  for (int k = 1; k <= templ.count; ++k) {
    const int16_t t = templ.Word(k);
    out.SetWord(k, t >= 0 ? t : input.Word(-t));
  }
  return out;
}

// Repeats are kept, so the sizes compared in CanGeneralise count occurrences, not distinct words.
std::vector<int16_t> Differing(const Sentence& a, const Sentence& b) {
  std::vector<int16_t> words;
  for (int p = 1; p <= a.count; ++p) {
    if (!HasWord(a.Word(p), b)) words.push_back(a.Word(p));
  }
  return words;
}

// Inputs made of the same words, even in another order, leave nothing to turn into a variable and
// are refused.
bool CanGeneralise(const HistoryRecord& later, const HistoryRecord& earlier) {
  const auto dl = Differing(later.input, earlier.input);
  const auto de = Differing(earlier.input, later.input);
  if (dl.empty() || dl.size() != de.size()) return false;
  for (int16_t w : dl) {
    if (!HasWord(w, later.alternate)) return false;
  }
  for (int16_t w : de) {
    if (!HasWord(w, earlier.alternate)) return false;
  }
  return true;
}

int32_t Adjustment(uint8_t rating) {
  static const int32_t kAdjustments[] = {-2, -1, 1, 1, 2};
  return rating <= 4 ? kAdjustments[rating] : 0;
}

}  // namespace

Answer FuzzyConsider(const std::vector<HistoryRecord>& history,
                     const Sentence& input, bool forward) {
  const int n = static_cast<int>(history.size());
  auto index = [&](int step) { return forward ? step : n - 1 - step; };
  Answer answer;
  for (int step = 0; step < n; ++step) {
    const HistoryRecord& rec = history[static_cast<size_t>(index(step))];
    const int32_t score = RecordScore(rec, input, true);
    // Strictly greater, so a tie stays with the record met first, and scores of zero or below
    // never lead.
    if (score > answer.surety) {
      answer.surety = score;
      answer.response = rec.alternate.count > 0 ? rec.alternate : rec.response;
    }
  }
  if (answer.surety < 1) return answer;
  // The leading record is met again below and counts twice: a lone score of 15 ends as 30.
  int32_t total = answer.surety;
  for (int step = 0; step < n; ++step) {
    const HistoryRecord& rec = history[static_cast<size_t>(index(step))];
    // A matching response is scored by its rating even when the record has an alternate, so a poor
    // rating lowers the surety.
    if (SameSentence(answer.response, rec.response)) {
      total += RecordScore(rec, input, false);
    } else if (SameSentence(answer.response, rec.alternate)) {
      total += RecordScore(rec, input, true);
    }
  }
  answer.surety = total;
  return answer;
}

Answer RulesConsider(const std::vector<RuleRecord>& rules,
                     const Sentence& input, int32_t previous_id) {
  Answer answer;
  answer.id = previous_id;
  int32_t best = -100000;
  for (size_t i = 0; i < rules.size(); ++i) {
    // Equal strengths keep the lowest index.
    if (PatternMatches(rules[i].pattern, input) && rules[i].strength > best) {
      answer.id = 4000 + static_cast<int32_t>(i);
      answer.surety = rules[i].strength * 10 + 120;
      best = rules[i].strength;
      answer.response = Instantiate(rules[i].response_template, input);
    }
  }
  return answer;
}

std::vector<RuleRecord> Think(const std::vector<HistoryRecord>& history,
                              std::vector<RuleRecord> rules) {
  const size_t n = history.size();
  for (size_t i = 0; i < n; ++i) {
    const HistoryRecord& e = history[i];
    if (e.alternate.count == 0) continue;
    for (size_t j = i + 1; j < n; ++j) {
      const HistoryRecord& l = history[j];
      if (l.alternate.count != e.alternate.count) continue;
      if (l.input.count != e.input.count) continue;
      if (!CanGeneralise(l, e)) continue;
      // Inputs {10, 11, 8} then {10, 11, 7}, with alternates {20, 8} and {20, 7}, give pattern
      // {10, 11, -3} and template {20, -3}.
      Sentence pattern;
      pattern.count = l.input.count;
      for (int p = 1; p <= pattern.count; ++p) {
        const int16_t w = l.input.Word(p);
        pattern.SetWord(p, HasWord(w, e.input) ? w : static_cast<int16_t>(-p));
      }
      bool exists = false;
      for (const RuleRecord& stored : rules) {
        if (SameSentence(stored.pattern, pattern)) exists = true;
      }
      // The list includes rules appended in this pass, so the first pair to reach a pattern
      // decides its template.
      if (exists) continue;
      RuleRecord rule;
      rule.pattern = pattern;
      rule.response_template.count = l.alternate.count;
      for (int q = 1; q <= l.alternate.count; ++q) {
        const int16_t w = l.alternate.Word(q);
        const bool differing = HasWord(w, l.input) && !HasWord(w, e.input);
        rule.response_template.SetWord(
            q, differing ? static_cast<int16_t>(-WordPosition(w, l.input)) : w);
      }
      rule.strength = 1;
      rules.push_back(rule);
    }
  }
  for (RuleRecord& rule : rules) {
    // Counting restarts from zero, which keeps a repeated pass from adding the same history twice.
    rule.strength = 0;
    for (const HistoryRecord& h : history) {
      if (!PatternMatches(rule.pattern, h.input)) continue;
      if (h.alternate.count > 0) {
        if (PatternMatches(rule.response_template, h.alternate))
          rule.strength += 1;
      } else if (PatternMatches(rule.response_template, h.response)) {
        rule.strength += Adjustment(h.rating);
      }
    }
  }
  return rules;
}

}  // namespace orvanel::reference
