#include "file_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "operations/token_probe.h"
#include "records/dictionary.h"
#include "records/ratings.h"
#include "util/string_list.h"
#include "util/terminal_text.h"

namespace orvanel::cli {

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
void CheckSentence(const std::string& path, size_t index,
                   const std::string& field, const Sentence& s,
                   std::vector<Problem>& problems, IdCheck check_id) {
  if (s.count > kMaxWords) {
    // The ids are not worth judging when the count itself is wrong.
    problems.push_back(
        {path, Record(index, field + ".count"),
         std::to_string(s.count) + " is above " + std::to_string(kMaxWords)});
    return;
  }
  for (int position = 1; position <= s.count; ++position) {
    std::string what = check_id(s.words[position - 1]);
    if (what.empty()) continue;
    problems.push_back(
        {path,
         Record(index, field + ".words[" + std::to_string(position) + "]"),
         std::move(what)});
  }
}

bool IsZero(const WordEntry& entry) { return entry == WordEntry{}; }

// True when the tokenizer could have stored `word`: it yields exactly one
// token, the word itself. Asking the brain's own tokenizer keeps its rules
// (the word characters, the lone punctuation marks, lower case only) in
// one place.
bool IsTokenizerWord(TokenProbe& probe, const std::string& word) {
  const std::vector<std::string> tokens = probe.Tokens(word);
  return tokens.size() == 1 && tokens.front() == word;
}

}  // namespace

std::string FormatProblem(const Problem& problem) {
  std::string line = problem.file;
  if (!problem.where.empty()) line += " " + problem.where;
  // The path, and a damaged word quoted in `what`, may hold anything.
  return EscapeForTerminal(line + ": " + problem.what);
}

std::vector<Problem> CheckDictionary(const std::string& path,
                                     const FileBytes& file,
                                     std::optional<int>* word_count) {
  std::vector<Problem> problems;
  if (!file.exists) {
    *word_count = 0;
    return problems;
  }
  const size_t size = file.bytes.size();
  if (size != kDictionaryFileSize) {
    problems.push_back(
        {path, "",
         "size " + std::to_string(size) + " bytes, expected " +
             std::to_string(kDictionaryFileSize) +
             (size < kDictionaryFileSize
                  ? " (too short to load)"
                  : " (the bytes after the first record are ignored)")});
  }
  if (size < kDictionaryFileSize) {
    word_count->reset();
    return problems;
  }
  DictionaryImage image;
  DictionaryImage::Decode(file.bytes.data(), image);
  if (image.word_count > kMaxDictionaryWords) {
    problems.push_back({path, "field WordCount",
                        std::to_string(image.word_count) + " is above " +
                            std::to_string(kMaxDictionaryWords)});
    word_count->reset();
    return problems;
  }
  *word_count = image.word_count;
  StringList seen;
  TokenProbe probe;
  for (int id = 1; id <= kMaxDictionaryWords; ++id) {
    const WordEntry& entry = image.words[static_cast<size_t>(id - 1)];
    const std::string where = "word " + std::to_string(id);
    if (id > image.word_count) {
      if (!IsZero(entry)) {
        problems.push_back({path, where, "entry after WordCount is not empty"});
      }
      continue;
    }
    if (entry.length > kMaxWordLength) {
      problems.push_back({path, where + " field length",
                          std::to_string(entry.length) + " is above " +
                              std::to_string(kMaxWordLength)});
    } else if (entry.length == 0) {
      problems.push_back({path, where, "the word is empty"});
    }
    const std::string text(entry.text());
    // A length above 20 reads the zero padding too: one problem is enough.
    if (entry.length <= kMaxWordLength && !text.empty() &&
        !IsTokenizerWord(probe, text)) {
      problems.push_back(
          {path, where,
           "\"" + text +
               "\" is not a word the tokenizer makes (lower-case a-z, 0-9, "
               "- and ', or one of ! , . : ; ? alone)"});
    }
    const int earlier = seen.IndexOf(text);
    if (earlier >= 0 && !text.empty()) {
      problems.push_back(
          {path, where,
           "\"" + text + "\" repeats word " + std::to_string(earlier + 1)});
    }
    seen.Add(text);
  }
  return problems;
}

void CheckTrailingBytes(const std::string& path, size_t records,
                        size_t trailing, std::vector<Problem>& problems) {
  if (trailing == 0) return;
  problems.push_back({path, "record " + std::to_string(records),
                      "trailing partial record of " + std::to_string(trailing) +
                          " bytes (left by an interrupted write)"});
}

void CheckHistoryRecord(const std::string& path, size_t index,
                        const HistoryRecord& rec, std::optional<int> word_count,
                        std::vector<Problem>& problems) {
  auto word_check = [&](int16_t id) -> std::string {
    if (!word_count || (id >= 1 && id <= *word_count)) return {};
    return NamesNoWord(id, *word_count);
  };
  CheckSentence(path, index, "Input", rec.input, problems, word_check);
  CheckSentence(path, index, "Response", rec.response, problems, word_check);
  if (rec.rating > kHighestRating) {
    problems.push_back({path, Record(index, "Rating"),
                        std::to_string(rec.rating) + " is above " +
                            std::to_string(kHighestRating) + " (" +
                            RatingName(kHighestRating) + ")"});
  }
  CheckSentence(path, index, "Alternate", rec.alternate, problems, word_check);
}

void CheckRule(const std::string& path, size_t index, const RuleRecord& rule,
               std::optional<int> word_count, std::vector<Problem>& problems) {
  auto literal_check = [&](int16_t id) -> std::string {
    if (!word_count || (id >= 1 && id <= *word_count)) return {};
    return NamesNoWord(id, *word_count);
  };
  // In a pattern an id of 0 or less is a variable and matches any word.
  CheckSentence(path, index, "Pattern", rule.pattern, problems,
                [&](int16_t id) -> std::string {
                  return id <= 0 ? std::string() : literal_check(id);
                });
  // In a template a negative id -k stands for the input's word k, which
  // only makes sense where the pattern holds a variable.
  const int pattern_words = std::min<int>(rule.pattern.count, kMaxWords);
  CheckSentence(path, index, "Template", rule.response_template, problems,
                [&](int16_t id) -> std::string {
                  if (id >= 0) return literal_check(id);
                  const int k = -id;
                  const std::string ref =
                      "reference <" + std::to_string(k) + ">";
                  if (k > pattern_words) {
                    return ref + " lies outside the pattern's " +
                           std::to_string(pattern_words) + " words";
                  }
                  if (rule.pattern.words[k - 1] > 0) {
                    return ref +
                           " points at a literal word of the pattern, not a "
                           "variable";
                  }
                  return {};
                });
  const int64_t surety = static_cast<int64_t>(rule.strength) * 10 + 120;
  if (surety > std::numeric_limits<int32_t>::max() ||
      surety < std::numeric_limits<int32_t>::min()) {
    problems.push_back({path, Record(index, "Strength"),
                        std::to_string(rule.strength) +
                            " makes the surety (strength * 10 + 120) "
                            "leave 32 bits"});
  }
}

}  // namespace orvanel::cli
