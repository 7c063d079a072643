/*
 * Turns file bytes and the output of "check" into gtest results that name the first bad record,
 * field and word. HistoryIdsNameWords and RuleIdsAreValid step through whole records, decode each
 * and hand its sentences to FirstBadId with a test for ids of that kind. They take the
 * dictionary's word count as the upper limit, the number StoredWordCount decodes from a dictionary
 * image. A cut record at the end is skipped there and is recognised by CheckAccepts from the
 * report's text.
 */
#include "crash_checks.h"

#include <algorithm>
#include <vector>

#include "records/dictionary.h"
#include "records/records.h"
#include "records/sentence.h"
#include "support/file_text.h"

namespace orvanel::testing {

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Describes the first id of `s` (a field of record `index`) that `bad`
// rejects, or returns "".
template <typename Bad>
std::string FirstBadId(const Sentence& s, size_t index, const char* field,
                       Bad bad) {
  const std::string where =
      "record " + std::to_string(index) + " field " + field;
  // Count is read from the file, so it is bounded before the loop uses it to index words.
  if (s.count > kMaxWords) {
    return where + ": Count " + std::to_string(s.count) + " is above 30";
  }
  for (int position = 1; position <= s.count; ++position) {
    const int id = s.words[static_cast<size_t>(position - 1)];
    if (bad(id)) {
      return where + " word " + std::to_string(position) + ": id " +
             std::to_string(id);
    }
  }
  return {};
}

}  // namespace

::testing::AssertionResult CheckAccepts(const CliResult& check,
                                        const char* appended_file,
                                        bool* partial) {
  *partial = false;
  if (check.status == 0) return ::testing::AssertionSuccess();
  const std::vector<std::string> lines = Lines(check.out);
  // Exactly two lines are allowed, so a report with any further line fails even when it includes
  // the partial record.
  if (check.status == 1 && lines.size() == 2 &&
      Contains(lines[0], std::string(appended_file) + " record ") &&
      Contains(lines[0], ": trailing partial record of ") &&
      lines[1] == "check: 1 problem found") {
    *partial = true;
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "check exited " << check.status << ":\n"
         << check.out << check.err;
}

int StoredWordCount(const std::optional<Bytes>& dictionary) {
  if (!dictionary) return 0;
  // Decode gets a pointer without a length, so the size must be right before the call.
  if (dictionary->size() != kDictionaryFileSize) {
    ADD_FAILURE() << "the dictionary is " << dictionary->size()
                  << " bytes, not " << kDictionaryFileSize;
    return 0;
  }
  DictionaryImage image;
  DictionaryImage::Decode(dictionary->data(), image);
  return image.word_count;
}

::testing::AssertionResult HistoryIdsNameWords(const Bytes& history,
                                               int word_count) {
  auto names_no_word = [word_count](int id) {
    return id < 1 || id > word_count;
  };
  // With two and a half records, i takes 0 and 1 and the half is left out; an empty history
  // succeeds.
  for (size_t i = 0; (i + 1) * kHistoryRecordSize <= history.size(); ++i) {
    const HistoryRecord rec =
        DecodeHistoryRecord(&history[i * kHistoryRecordSize]);
    for (const std::string& bad :
         {FirstBadId(rec.input, i, "Input", names_no_word),
          FirstBadId(rec.response, i, "Response", names_no_word),
          FirstBadId(rec.alternate, i, "Alternate", names_no_word)}) {
      if (!bad.empty()) {
        return ::testing::AssertionFailure()
               << "history " << bad << " names no word of the " << word_count
               << " in the dictionary";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult RuleIdsAreValid(const Bytes& rules, int word_count) {
  for (size_t r = 0; (r + 1) * kRuleRecordSize <= rules.size(); ++r) {
    const RuleRecord rule = DecodeRuleRecord(&rules[r * kRuleRecordSize]);
    // A pattern holds words and variables (0 or below).
    std::string bad = FirstBadId(rule.pattern, r, "Pattern",
                                 [&](int id) { return id > word_count; });
    // A template holds words and references -k to a variable at k.
    if (bad.empty()) {
      // The pattern has passed FirstBadId by now, so its count is within kMaxWords and words can
      // be indexed up to it. With a pattern of 3 words, -2 needs words[1] to be 0 or below, and -4
      // fails on the count before any lookup.
      bad = FirstBadId(rule.response_template, r, "Template", [&](int id) {
        if (id >= 0) return id > word_count;
        const int k = -id;
        return k > rule.pattern.count ||
               rule.pattern.words[static_cast<size_t>(k - 1)] > 0;
      });
    }
    if (!bad.empty()) {
      return ::testing::AssertionFailure()
             << "rules " << bad << " is not valid with " << word_count
             << " dictionary words";
    }
  }
  return ::testing::AssertionSuccess();
}

bool StartsWith(const Bytes& bytes, const Bytes& prefix) {
  // The size test comes first because std::equal would read prefix.size() bytes from bytes.
  return prefix.size() <= bytes.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace orvanel::testing
