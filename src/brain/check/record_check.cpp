#include "check/record_check.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "records/ratings.h"
#include "rules/rules_theory.h"
#include "util/errors.h"

namespace orvanel {

namespace {

std::string Record(size_t index, const std::string& field) {
  return "record " + std::to_string(index) + " field " + field;
}

std::string NamesNoWord(int id, int word_count) {
  return "id " + std::to_string(id) +
         " names no dictionary word (the dictionary holds " +
         std::to_string(word_count) + ")";
}

// Checks a sentence's Count, then asks `check_id` about every id in use; it
// returns what is wrong with the id, or nothing.
template <typename IdCheck>
void CheckSentence(size_t index, const std::string& field, const Sentence& s,
                   std::vector<RecordFinding>& findings, IdCheck check_id) {
  if (s.count > kMaxWords) {
    // The ids are not worth judging when the count itself is wrong.
    findings.push_back(
        {Record(index, field + ".count"),
         std::to_string(s.count) + " is above " + std::to_string(kMaxWords)});
    return;
  }
  for (int position = 1; position <= s.count; ++position) {
    std::string what = check_id(s.words[position - 1]);
    if (what.empty()) continue;
    findings.push_back(
        {Record(index, field + ".words[" + std::to_string(position) + "]"),
         std::move(what)});
  }
}

// What is wrong with template reference <k> of `rule`, or nothing.
std::string ReferenceProblem(const RuleRecord& rule, int k) {
  // A negative id -k stands for the input's word k, which only makes sense
  // where the pattern holds a variable.
  const int pattern_words = std::min<int>(rule.pattern.count, kMaxWords);
  const std::string ref = "reference <" + std::to_string(k) + ">";
  if (k > pattern_words) {
    return ref + " lies outside the pattern's " +
           std::to_string(pattern_words) + " words";
  }
  if (rule.pattern.words[k - 1] > 0) {
    return ref + " points at a literal word of the pattern, not a variable";
  }
  return {};
}

}  // namespace

void CheckTrailingBytes(size_t records, size_t trailing,
                        std::vector<RecordFinding>& findings) {
  if (trailing == 0) return;
  findings.push_back({"record " + std::to_string(records),
                      "trailing partial record of " + std::to_string(trailing) +
                          " bytes (left by an interrupted write)"});
}

void CheckHistoryRecord(size_t index, const HistoryRecord& rec,
                        std::optional<int> word_count,
                        std::vector<RecordFinding>& findings) {
  auto word_check = [&](int16_t id) -> std::string {
    if (!word_count || (id >= 1 && id <= *word_count)) return {};
    return NamesNoWord(id, *word_count);
  };
  CheckSentence(index, "Input", rec.input, findings, word_check);
  CheckSentence(index, "Response", rec.response, findings, word_check);
  if (rec.rating > kHighestRating) {
    findings.push_back(
        {Record(index, "Rating"), std::to_string(rec.rating) + " is above " +
                                      std::to_string(kHighestRating) + " (" +
                                      RatingName(kHighestRating) + ")"});
  }
  CheckSentence(index, "Alternate", rec.alternate, findings, word_check);
}

void CheckRuleRecord(size_t index, const RuleRecord& rule,
                     std::optional<int> word_count,
                     std::vector<RecordFinding>& findings) {
  auto literal_check = [&](int16_t id) -> std::string {
    if (!word_count || (id >= 1 && id <= *word_count)) return {};
    return NamesNoWord(id, *word_count);
  };
  // In a pattern an id of 0 or less is a variable and matches any word.
  CheckSentence(index, "Pattern", rule.pattern, findings,
                [&](int16_t id) -> std::string {
                  return id <= 0 ? std::string() : literal_check(id);
                });
  CheckSentence(index, "Template", rule.response_template, findings,
                [&](int16_t id) -> std::string {
                  return id >= 0 ? literal_check(id)
                                 : ReferenceProblem(rule, -id);
                });
  try {
    RulesTheory::SuretyOf(rule.strength);
  } catch (const OverflowError&) {
    findings.push_back({Record(index, "Strength"),
                        std::to_string(rule.strength) +
                            " makes the surety (strength * 10 + 120) "
                            "leave 32 bits"});
  }
}

}  // namespace orvanel
