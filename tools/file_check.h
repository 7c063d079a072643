// Validation of the three data files, for "check".
//
// A problem names the file, the place in it and what is wrong. The
// dictionary is judged here, from its bytes: a size other than 105002
// bytes, WordCount above 5000, a word longer than 20 characters or empty,
// a word the tokenizer could not have made (anything but lower-case a-z,
// 0-9, - and ', or one of ! , . : ; ? alone), a word that repeats an
// earlier one, an unused entry that is not zero. The history and the rules
// are judged a record at a time by the brain's checker
// (check/record_check.h), whose findings become problems of their file.
//
// Ids are checked against the dictionary's word count. When the dictionary
// cannot be loaded that count is unknown and the id checks are skipped (the
// dictionary's own problem is reported instead).
#ifndef ORVANEL_TOOLS_FILE_CHECK_H_
#define ORVANEL_TOOLS_FILE_CHECK_H_

#include <optional>
#include <string>
#include <vector>

#include "check/record_check.h"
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

// Moves `findings` of the file at `path` to the end of `problems`, in
// order, and leaves `findings` empty.
void AddFindings(const std::string& path, std::vector<RecordFinding>& findings,
                 std::vector<Problem>& problems);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_FILE_CHECK_H_
