/*
 * Answers an input in one pass over the rules file: records are filtered by pattern length, then
 * decoded, matched and weighed against the strongest so far. Consider leaves its result in
 * surety_, response_ and id_, so it must run before those are read. The static helpers work from
 * their arguments alone.
 */
#include "rules/rules_theory.h"

#include <vector>

#include "rules/open_rules_file.h"
#include "rules/pattern_index.h"
#include "util/checked_int.h"
#include "util/coding.h"
#include "util/errors.h"

namespace orvanel {

RulesTheory::RulesTheory(const TheoryContext& context) : Theorizer(context) {
  id_ = kID;
  for (const ThinkCounter* counter : kCounters) {
    context.progress().Declare(*counter);
  }
}

// Defined here because the header only forward-declares PatternIndex, and unique_ptr needs the
// complete type to delete it.
RulesTheory::~RulesTheory() = default;

bool RulesTheory::PatternMatches(const Sentence& pattern,
                                 const Sentence& sentence) {
  if (pattern.count != sentence.count) return false;
  for (int i = 1; i <= pattern.count; ++i) {
    const int16_t literal = pattern.Word(i);
    // Variables are not bound: two equal ids of 0 or less may match different words.
    if (literal > 0 && literal != sentence.Word(i)) return false;
  }
  return true;
}

Sentence RulesTheory::InstantiateTemplate(const Sentence& templ,
                                          const Sentence& input) {
  Sentence result;
  result.count = templ.count;
  for (int k = 1; k <= templ.count; ++k) {
    const int16_t t = templ.Word(k);
    if (t >= 0) {
      result.SetWord(k, t);
    } else {
      // Negated as an int, so even -32768 becomes 32768 and fails the range check.
      const int reference = -static_cast<int>(t);
      if (reference > kMaxWords) {
        ThrowOutOfRange("template reference", reference, 1, kMaxWords);
      }
      result.SetWord(k, input.Word(reference));
    }
  }
  return result;
}

void RulesTheory::Consider(Sentence input) {
  // Cleared first, so every early return reads as no answer; id_ keeps its earlier value.
  surety_ = 0;
  response_ = Sentence{};

  RecordFile& file = rules_file_;
  file.Assign(context_.rules_file_name(), kRuleRecordSize);
  if (!RecordFile::Exists(context_.rules_file_name())) {
    if (!context_.write_refusal().empty())
      return;  // an owner that writes nothing
    try {
      file.OpenOrCreate();
      file.Close();
    } catch (const IoError& error) {
      // A directory the user may only read holds no rules yet: there is
      // nothing to answer from, which is no reason to fail the answer.
      if (!IsReadOnlyError(error.os_error())) throw;
    }
    return;
  }
  // Answering only reads the rules, so a read-only file is enough.
  file.OpenForReading();
  OpenRulesFile open_rules(file);

  int32_t best_strength = kNoSurety;
  ScanRules(file, [&](int64_t index, const uint8_t* image) {
    // A pattern of another length cannot match; skip it undecoded.
    if (image[rule_layout::kPattern] != input.count) return false;
    try {
      const Sentence pattern = DecodeSentence(image + rule_layout::kPattern);
      const int32_t strength = DecodeInt32(image + rule_layout::kStrength);
      // Strictly greater wins: with strengths 3, 7, 7 the second rule answers.
      if (!PatternMatches(pattern, input) || strength <= best_strength) {
        return false;
      }
      id_ = CheckedAdd(kID, static_cast<int32_t>(index));
      surety_ = SuretyOf(strength);
      best_strength = strength;
      // Only a rule that takes the lead has its template decoded, so damage in other templates
      // goes unnoticed here.
      response_ = InstantiateTemplate(
          DecodeSentence(image + rule_layout::kTemplate), input);
    } catch (const RangeError& e) {
      throw RangeError("rule " + std::to_string(index) + ": " + e.what());
    }
    // Never stops early, since a later rule may be stronger.
    return false;
  });
  open_rules.Close();
}

int32_t RulesTheory::SuretyOf(int32_t strength) {
  // Strength 5 gives 170 and -12 gives 0; 214748352 is the largest that fits.
  return CheckedAdd(CheckedMul(strength, 10), 120);
}

}  // namespace orvanel
