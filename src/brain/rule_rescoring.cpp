#include "rule_rescoring.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "arules_theory.h"
#include "brain.h"
#include "checked_int.h"
#include "coding.h"
#include "errors.h"
#include "history_scan.h"
#include "records.h"

namespace orvanel {

namespace {

// Rules taken per chunk: one history scan serves this many rules.
constexpr size_t kChunkRules = 8192;

// The adjustment for a response rated `rating` that the template matches.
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

// One record's contribution to one rule, on whole decoded records. Used for
// rules that claim more than 30 words, where the position checks decide.
int32_t Contribution(const TRuleRec& rule, const THistoryRec& h) {
  if (!TARulesTheory::PatternMatches(rule.Pattern, h.Input)) return 0;
  if (h.Alternate.Count > 0) {
    return TARulesTheory::PatternMatches(rule.Template, h.Alternate) ? 1 : 0;
  }
  return TARulesTheory::PatternMatches(rule.Template, h.Response)
             ? RatingAdjustment(h.Rating)
             : 0;
}

// A literal word of a pattern or template: the byte offset of its position
// inside a 61-byte sentence image, and the id it requires there.
struct Literal {
  uint8_t offset;
  int16_t id;
};

// A rule prepared for matching against raw record images.
struct PreparedRule {
  TRuleRec rule;
  int32_t strength = 0;
  uint32_t pattern_literals = 0;   // [pattern_literals, template_literals)
  uint32_t template_literals = 0;  // [template_literals, literals_end)
  uint32_t literals_end = 0;
  bool exact = false;  // both counts within 30: the fast path applies
};

class Chunk {
 public:
  Chunk(const uint8_t* images, size_t count) {
    rules_.resize(count);
    for (size_t n = 0; n < count; ++n) {
      PreparedRule& r = rules_[n];
      r.rule = DecodeRuleRec(images + n * kRuleRecSize);
      r.exact = r.rule.Pattern.Count <= kMaxWords &&
                r.rule.Template.Count <= kMaxWords;
      if (!r.exact) {
        inexact_.push_back(static_cast<uint32_t>(n));
        continue;
      }
      r.pattern_literals = AddLiterals(r.rule.Pattern);
      r.template_literals = AddLiterals(r.rule.Template);
      r.literals_end = static_cast<uint32_t>(literals_.size());
      by_length_[r.rule.Pattern.Count].push_back(static_cast<uint32_t>(n));
    }
  }

  size_t size() const { return rules_.size(); }
  const PreparedRule& rule(size_t n) const { return rules_[n]; }

  // Adds history record `rec` (index `k`) to the strength of every rule
  // before `limit`; a rule that fails lowers `limit` to itself and keeps
  // its error, so that the earliest failing rule decides, as it would when
  // the rules are taken one by one.
  void Add(const uint8_t* rec, size_t& limit, std::exception_ptr& error) {
    const uint8_t length = rec[history_layout::kInput];
    if (length <= kMaxWords) {
      for (const uint32_t n : by_length_[length]) {
        if (n >= limit) continue;
        PreparedRule& r = rules_[n];
        const int32_t amount = FastContribution(r, rec);
        if (amount == 0) continue;
        try {
          r.strength = CheckedAdd(r.strength, amount);
        } catch (...) {
          Fail(n, limit, error);
        }
      }
    }
    if (inexact_.empty()) return;
    const THistoryRec h = DecodeHistoryRec(rec);
    for (const uint32_t n : inexact_) {
      if (n >= limit) continue;
      PreparedRule& r = rules_[n];
      try {
        r.strength = CheckedAdd(r.strength, Contribution(r.rule, h));
      } catch (...) {
        Fail(n, limit, error);
      }
    }
  }

 private:
  uint32_t AddLiterals(const TSentence& s) {
    const auto begin = static_cast<uint32_t>(literals_.size());
    for (int p = 1; p <= s.Count; ++p) {
      const int16_t id = s.Words[static_cast<size_t>(p - 1)];
      if (id > 0) literals_.push_back({static_cast<uint8_t>(1 + 2 * (p - 1)), id});
    }
    return begin;
  }

  bool LiteralsMatch(uint32_t begin, uint32_t end,
                     const uint8_t* sentence) const {
    for (uint32_t i = begin; i < end; ++i) {
      if (DecodeInt16(sentence + literals_[i].offset) != literals_[i].id) {
        return false;
      }
    }
    return true;
  }

  // The contribution for a rule whose counts are within 30, on the raw
  // image of a record whose input has the pattern's length.
  int32_t FastContribution(const PreparedRule& r, const uint8_t* rec) const {
    if (!LiteralsMatch(r.pattern_literals, r.template_literals,
                       rec + history_layout::kInput)) {
      return 0;
    }
    const uint8_t* alternate = rec + history_layout::kAlternate;
    const uint8_t* answer =
        alternate[0] > 0 ? alternate : rec + history_layout::kResponse;
    if (answer[0] != r.rule.Template.Count ||
        !LiteralsMatch(r.template_literals, r.literals_end, answer)) {
      return 0;
    }
    return alternate[0] > 0 ? 1 : RatingAdjustment(rec[history_layout::kRating]);
  }

  static void Fail(uint32_t n, size_t& limit, std::exception_ptr& error) {
    if (n < limit) {
      limit = n;
      error = std::current_exception();
    }
  }

  std::vector<PreparedRule> rules_;
  std::vector<Literal> literals_;
  std::array<std::vector<uint32_t>, kMaxWords + 1> by_length_;
  std::vector<uint32_t> inexact_;
};

}  // namespace

bool RescoreRules(TOrvanelBrain& brain, RecordFile& rules_file,
                  int32_t history_count, int64_t rule_count) {
  const std::atomic<bool>& stop = brain.StopThinking;
  ThinkProgress& progress = brain.Progress();
  progress.BeginPhase(TARulesTheory::kRescoringPhase, rule_count);
  std::vector<uint8_t> images(
      static_cast<size_t>(std::min<int64_t>(kChunkRules, rule_count)) *
      kRuleRecSize);

  for (int64_t first = 0; first < rule_count;
       first += static_cast<int64_t>(kChunkRules)) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const size_t wanted = static_cast<size_t>(
        std::min<int64_t>(kChunkRules, rule_count - first));
    const size_t got = rules_file.ReadRecords(first, wanted, images.data());
    if (got < wanted) {
      // The file shrank under us: fail on the first missing rule, as a
      // record-by-record read would.
      rules_file.Seek(first + static_cast<int64_t>(got));
      uint8_t probe[kRuleRecSize];
      rules_file.Read(probe);
    }
    Chunk chunk(images.data(), got);

    size_t limit = chunk.size();
    std::exception_ptr error;
    const bool scanned = ScanHistory(
        brain, history_count, ScanOrder::kFirstToLast,
        [&](int32_t k, const uint8_t* rec) {
          if (limit == 0 || stop.load(std::memory_order_relaxed)) return false;
          if ((k & 4095) == 0) {
            progress.SetDone(first + static_cast<int64_t>(chunk.size()) * k /
                                         history_count);
          }
          chunk.Add(rec, limit, error);
          return true;
        });
    if (!scanned && stop.load(std::memory_order_relaxed)) return false;

    for (size_t n = 0; n < limit; ++n) {
      if (stop.load(std::memory_order_relaxed)) return false;
      TRuleRec rule = chunk.rule(n).rule;
      rule.Strength = chunk.rule(n).strength;
      uint8_t image[kRuleRecSize];
      EncodeRuleRec(rule, image);
      rules_file.Seek(first + static_cast<int64_t>(n));
      rules_file.Write(image);
      progress.RuleRescored();
    }
    if (error) std::rethrow_exception(error);
    progress.SetDone(first + static_cast<int64_t>(chunk.size()));
  }
  return true;
}

}  // namespace orvanel
