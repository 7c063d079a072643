// RulesTheory (ID 4000 + rule index): answers from association rules.
//
// A rule pairs an input Pattern with a response Template. In a pattern an
// id above 0 is a literal word and an id of 0 or less is a variable that
// matches any word; in a template an id of 0 or more is copied and a
// negative id -k stands for the input's word at position k. The rules live
// in "orvanel.ars", a headerless file of 126-byte RuleRecord records that is
// only ever appended to; a rule's index in it is stable and is part of the
// answer's ID.
//
// Consider answers with the matching rule of greatest Strength (the
// earliest among equals), its template filled from the input, surety
// Strength * 10 + 120, and sets ID to 4000 + the rule's index. Without a
// match the surety is 0, the response empty and ID unchanged. A missing
// rules file is created empty.
//
// Think mines the history for new rules and rescores every rule from the
// ratings (rules_mining.cpp). It watches the context's stop_flag() at every
// step and on a stop leaves a valid rules file: each write is one whole
// record.
//
// The theory owns the rules file (the context names it); both operations
// open it themselves and close it before they return. File failures raise
// IoError, damaged records RangeError, and a strength whose surety leaves 32
// bits OverflowError; none is absorbed.
#ifndef ORVANEL_BRAIN_RULES_RULES_THEORY_H_
#define ORVANEL_BRAIN_RULES_RULES_THEORY_H_

#include <memory>
#include <string_view>

#include "files/record_file.h"
#include "records/records.h"
#include "theories/theorizer.h"
#include "theories/think_progress.h"

namespace orvanel {

class PatternIndex;

class RulesTheory : public Theorizer {
 public:
  static constexpr std::string_view kShortName = "rules";
  static constexpr int32_t kID = 4000;

  // The phases of Think, in the order they come (think_progress.h).
  static constexpr ThinkPhase kMiningPhase{"mining pairs", "pairs"};
  static constexpr ThinkPhase kRescoringPhase{"rescoring rules", "rules"};

  // What Think counts (think_progress.h), declared in this order when the
  // theory is made.
  static constexpr ThinkCounter kRulesAppended{
      "rules appended", "rules appended", "new rule", "new rules"};
  static constexpr ThinkCounter kRulesRescored{"rescored", "rules rescored"};
  static constexpr const ThinkCounter* kCounters[] = {&kRulesAppended,
                                                      &kRulesRescored};

  explicit RulesTheory(const TheoryContext& context);
  ~RulesTheory() override;

  // The surety of an answer from a rule of `strength`: strength * 10 + 120.
  // Raises OverflowError when that leaves 32 bits. The one statement of
  // the rule, for the answers and for the checker of the rules file.
  static int32_t SuretyOf(int32_t strength);

  Sentence Response() override { return response_; }
  int32_t surety() const override { return surety_; }
  void Consider(Sentence input) override;
  void Think() override;
  std::string_view ShortName() const override { return kShortName; }

  // True when `sentence` has the pattern's length and every literal of the
  // pattern (id above 0) equals the sentence's word at its position.
  // Raises RangeError when equal counts above 30 take the test past 30.
  static bool PatternMatches(const Sentence& pattern, const Sentence& sentence);

  // The template with each reference -k replaced by input word k. Raises
  // RangeError for a template Count above 30 or a reference outside 1..30.
  static Sentence InstantiateTemplate(const Sentence& templ,
                                      const Sentence& input);

  // The pair test of mining: the later input's differing words (those that
  // occur nowhere in the earlier input, repeats kept) are not empty, are as
  // many as the earlier input's, and occur in the later alternate, while
  // the earlier input's occur in the earlier alternate.
  // REQUIRES: later_input.count == earlier_input.count.
  static bool CanGeneralise(const Sentence& later_input,
                            const Sentence& earlier_input,
                            const Sentence& later_alternate,
                            const Sentence& earlier_alternate);

  // The later input with each word absent from the earlier input replaced
  // by the variable -position.
  static Sentence GeneralisePattern(const Sentence& later_input,
                                    const Sentence& earlier_input);

  // The later alternate with each differing word of the later input
  // replaced by a reference to its last position in the later input.
  static Sentence BuildTemplate(const Sentence& later_input,
                                const Sentence& earlier_input,
                                const Sentence& later_alternate);

  // True when a stored rule has exactly this pattern. During Think it
  // answers from the set of stored patterns, loaded once from the rules
  // file and kept in step with every rule Think appends; at other times it
  // reads the rules file. REQUIRES: the rules file is open (as during
  // Think).
  bool RuleExists(const Sentence& pattern);

  // The rules file, bound and opened by Consider and Think only while they
  // run.
  const RecordFile& rules_file() const { return rules_file_; }

 private:
  int32_t surety_ = 0;
  Sentence response_;
  RecordFile rules_file_;

  // The mining pass over history records 0..history_count-1, appending new
  // rules to the open rules file. Returns false when stopped.
  bool MineRules(int32_t history_count);

  // Appends a mined rule and records its pattern as stored.
  void AppendRule(const RuleRecord& rule);

  // The stored patterns while Think runs; empty otherwise.
  std::unique_ptr<PatternIndex> stored_patterns_;
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RULES_RULES_THEORY_H_
