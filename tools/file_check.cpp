/*
 * Judges the dictionary from its raw bytes and gathers what it finds as Problems, which
 * FormatProblem words as one line each. CheckDictionary works from the outside in: presence, size,
 * stored count, then each entry, and it returns early when the later steps would have nothing
 * sound to work on. Its `word_count` result tells the caller which ids exist, while AddFindings
 * brings the record checker's findings into the same kind of list.
 */
#include "file_check.h"

#include <cstdint>
#include <utility>

#include "operations/token_probe.h"
#include "records/dictionary.h"
#include "util/string_list.h"
#include "util/terminal_text.h"

namespace orvanel::cli {

namespace {

bool IsZero(const WordEntry& entry) { return entry == WordEntry{}; }

// True when the tokenizer could have stored `word`: it yields exactly one
// token, the word itself. Asking the brain's own tokenizer keeps its rules
// (the word characters, the lone punctuation marks, lower case only) in
// one place.
bool IsTokenizerWord(TokenProbe& probe, const std::string& word) {
  const std::vector<std::string> tokens = probe.Tokens(word);
  // The size is tested first because front() needs a non-empty vector: a text that yields no
  // token, or several, fails there.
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
  // A missing file adds no problem and gives a count of 0, which differs from the empty optional
  // set below: that one means the count is unknown.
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
  // Only a short file ends the check. One of 105010 bytes gets its size problem and is still
  // decoded, since the whole image is there.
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
  // Ids start at 1 and slots at 0. The loop runs over all slots, not just the used ones: with a
  // WordCount of 3, ids 1 to 3 are judged as words and the rest must be zero.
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
    // Empty entries are left out, or two of them would be reported as repeats on top of being
    // empty.
    if (earlier >= 0 && !text.empty()) {
      problems.push_back(
          {path, where,
           "\"" + text + "\" repeats word " + std::to_string(earlier + 1)});
    }
    // Every used entry is added, even an empty or overlong one, so that list positions keep step
    // with ids: a word first seen as id 3 sits at position 2, and the message adds 1.
    seen.Add(text);
  }
  return problems;
}

void AddFindings(const std::string& path, std::vector<RecordFinding>& findings,
                 std::vector<Problem>& problems) {
  for (RecordFinding& finding : findings) {
    problems.push_back(
        {path, std::move(finding.where), std::move(finding.what)});
  }
  // The strings were moved out, so the elements left behind are of no use; clearing lets the
  // caller fill the same vector again without reporting anything twice.
  findings.clear();
}

}  // namespace orvanel::cli
