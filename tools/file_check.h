// Validation of the three data files, for "check" and "forget".
//
// Each function looks at one file's bytes, changes nothing, and returns
// every problem it finds, each naming the file, the record (or word) and
// the field. What counts as a problem:
//
//   dictionary  a size other than 105002 bytes, WordCount above 5000, a
//               word longer than 20 characters or empty, a word the
//               tokenizer could not have made (anything but lower-case
//               a-z, 0-9, - and ', or one of ! , . : ; ? alone), a word
//               that repeats an earlier one, an unused entry that is not
//               zero
//   history     a trailing partial record, a sentence Count above 30, an
//               id that names no dictionary word, a rating above 4
//   rules       a trailing partial record, a Count above 30, a literal id
//               that names no dictionary word, a template reference that
//               does not point at a variable of the pattern, a strength
//               whose surety (strength * 10 + 120) leaves 32 bits
//
// Ids are checked against the dictionary's word count. When the dictionary
// cannot be loaded that count is unknown and the id checks are skipped (the
// dictionary's own problem is reported instead).
#ifndef ORVANEL_TOOLS_FILE_CHECK_H_
#define ORVANEL_TOOLS_FILE_CHECK_H_

#include <optional>
#include <string>
#include <vector>

#include "data_files.h"

namespace orvanel::cli {

struct Problem {
  std::string file;   // the file's path
  std::string where;  // "record 3 field Rating", "word 7", or empty
  std::string what;   // "7 is above 4"
};

// Returns "<file> <where>: <what>", escaped for the terminal
// (EscapeForTerminal), since the path and a damaged word may hold control
// bytes.
std::string FormatProblem(const Problem& problem);

// Checks the dictionary image. Sets `word_count` to the number of words ids
// may name: the stored count when the file loads, 0 when it is missing, and
// nothing when it cannot be loaded.
std::vector<Problem> CheckDictionary(const std::string& path,
                                     const FileBytes& file,
                                     std::optional<int>* word_count);

// The history and the rules are checked one record at a time, so that a
// file of any size is checked in a fixed amount of memory; each function
// appends the problems it finds to `problems`.

// Checks history record `index`.
void CheckHistoryRecord(const std::string& path, size_t index,
                        const HistoryRecord& rec, std::optional<int> word_count,
                        std::vector<Problem>& problems);

// Checks rule `index`.
void CheckRule(const std::string& path, size_t index, const RuleRecord& rule,
               std::optional<int> word_count, std::vector<Problem>& problems);

// Reports `trailing` bytes after `records` whole records (a partial record
// left by an interrupted write) as a problem of the record they would be.
void CheckTrailingBytes(const std::string& path, size_t records,
                        size_t trailing, std::vector<Problem>& problems);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_FILE_CHECK_H_
