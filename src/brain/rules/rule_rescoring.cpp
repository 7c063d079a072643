#include "rules/rule_rescoring.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "files/record_blocks.h"
#include "history/history_scan.h"
#include "records/records.h"
#include "rules/rule_match_index.h"
#include "rules/rules_theory.h"
#include "util/checked_int.h"
#include "util/errors.h"

namespace orvanel {

namespace {

// Rules taken per chunk: one history scan serves this many rules.
constexpr size_t kChunkRules = 65536;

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
int32_t Contribution(const RuleRecord& rule, const HistoryRecord& h) {
  if (!RulesTheory::PatternMatches(rule.pattern, h.input)) return 0;
  if (h.alternate.count > 0) {
    return RulesTheory::PatternMatches(rule.response_template, h.alternate) ? 1
                                                                            : 0;
  }
  return RulesTheory::PatternMatches(rule.response_template, h.response)
             ? RatingAdjustment(h.rating)
             : 0;
}

// A rule with the strength it is gathering.
struct PreparedRule {
  RuleRecord rule;
  int32_t strength = 0;
};

class Chunk {
 public:
  explicit Chunk(size_t capacity) { rules_.reserve(capacity); }

  // Adds `count` rules from their images. Then Build once.
  void Append(const uint8_t* images, size_t count) {
    for (size_t n = 0; n < count; ++n) {
      const auto number = static_cast<uint32_t>(rules_.size());
      PreparedRule& r = rules_.emplace_back();
      r.rule = DecodeRuleRecord(images + n * kRuleRecordSize);
      // Counts above 30 (damaged rules) are left to the whole-record test,
      // whose position checks raise where the one-by-one pass raises.
      if (r.rule.pattern.count > kMaxWords ||
          r.rule.response_template.count > kMaxWords) {
        inexact_.push_back(number);
      } else {
        index_.Add(number, r.rule.pattern);
      }
    }
  }

  void Build() { index_.Build(); }

  size_t size() const { return rules_.size(); }
  const PreparedRule& rule(size_t n) const { return rules_[n]; }

  // Adds history record `rec` to the strength of every rule before
  // `limit`; a rule that fails lowers `limit` to itself and keeps its
  // error, so that the earliest failing rule decides, as it would when the
  // rules are taken one by one.
  void Add(const uint8_t* rec, size_t& limit, std::exception_ptr& error) {
    const Sentence input = DecodeSentence(rec + history_layout::kInput);
    const Sentence alternate = DecodeSentence(rec + history_layout::kAlternate);
    const bool has_alternate = alternate.count > 0;
    Sentence response;
    bool response_decoded = false;
    index_.ForEachOffer(input, [&](uint32_t n) {
      if (n >= limit) return;
      PreparedRule& r = rules_[n];
      if (!RulesTheory::PatternMatches(r.rule.pattern, input)) return;
      int32_t amount;
      if (has_alternate) {
        amount =
            RulesTheory::PatternMatches(r.rule.response_template, alternate)
                ? 1
                : 0;
      } else {
        if (!response_decoded) {
          response = DecodeSentence(rec + history_layout::kResponse);
          response_decoded = true;
        }
        amount = RulesTheory::PatternMatches(r.rule.response_template, response)
                     ? RatingAdjustment(rec[history_layout::kRating])
                     : 0;
      }
      if (amount == 0) return;
      try {
        r.strength = CheckedAdd(r.strength, amount);
      } catch (...) {
        Fail(n, limit, error);
      }
    });
    if (inexact_.empty()) return;
    const HistoryRecord h = DecodeHistoryRecord(rec);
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
  static void Fail(uint32_t n, size_t& limit, std::exception_ptr& error) {
    if (n < limit) {
      limit = n;
      error = std::current_exception();
    }
  }

  std::vector<PreparedRule> rules_;
  RuleMatchIndex index_;
  std::vector<uint32_t> inexact_;
};

}  // namespace

bool RescoreRules(const TheoryContext& context, RecordFile& rules_file,
                  int32_t history_count, int64_t rule_count) {
  const std::atomic<bool>& stop = context.stop_flag();
  ThinkProgress& progress = context.progress();
  progress.BeginPhase(RulesTheory::kRescoringPhase, rule_count);
  // The rules come through ordinary blocks, decoded straight into the
  // chunk: no second copy of a whole chunk's images.
  RecordBlocks rules = RecordBlocks::File(rules_file, rule_count);

  for (int64_t first = 0; first < rule_count;
       first += static_cast<int64_t>(kChunkRules)) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const size_t wanted =
        static_cast<size_t>(std::min<int64_t>(kChunkRules, rule_count - first));
    Chunk chunk(wanted);
    for (size_t taken = 0; taken < wanted;) {
      const size_t asked = std::min(wanted - taken, rules.block_records());
      const int64_t at = first + static_cast<int64_t>(taken);
      size_t got = 0;
      const uint8_t* images = rules.Load(at, asked, &got);
      chunk.Append(images, got);
      taken += got;
      if (got < asked) {
        // The file shrank under us: fail on the first missing rule, as a
        // record-by-record read would.
        rules_file.Seek(at + static_cast<int64_t>(got));
        uint8_t probe[kRuleRecordSize];
        rules_file.Read(probe);
        break;
      }
    }
    chunk.Build();

    size_t limit = chunk.size();
    std::exception_ptr error;
    const bool scanned = ScanHistory(
        context.history(), history_count, ScanOrder::kFirstToLast,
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
      RuleRecord rule = chunk.rule(n).rule;
      rule.strength = chunk.rule(n).strength;
      uint8_t image[kRuleRecordSize];
      EncodeRuleRecord(rule, image);
      rules_file.Seek(first + static_cast<int64_t>(n));
      rules_file.Write(image);
      progress.Add(RulesTheory::kRulesRescored);
    }
    if (error) std::rethrow_exception(error);
    progress.SetDone(first + static_cast<int64_t>(chunk.size()));
  }
  return true;
}

}  // namespace orvanel
