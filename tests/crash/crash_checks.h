// What a killed run of orvanel-cli must leave behind, as assertions that
// both crash tests share.
//
// The tool appends every history record and every new rule with one write
// call of the whole record, and SIGKILL almost never cuts one short. Almost:
// the kernel copies a write into the page cache a page (or folio) at a time
// and gives up between two of them when a fatal signal is pending,
// returning a short count, so a record that straddles a page boundary can
// be left cut. The file format allows for this: a trailing partial record
// is never read, and the next append overwrites it. "check" reports it all
// the same, as the trace of an interrupted write, so CheckAccepts tolerates
// exactly that one finding in the file being appended to, and the tests
// compare its bytes with the record that was being written.
#ifndef ORVANEL_TESTS_CRASH_CRASH_CHECKS_H_
#define ORVANEL_TESTS_CRASH_CRASH_CHECKS_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli_process.h"
#include "data_snapshot.h"

namespace orvanel::testing {

// Succeeds when "check" found nothing, or found only a trailing partial
// record of `appended_file` (a file name such as kHistoryFile); sets
// `partial` to whether it found that.
::testing::AssertionResult CheckAccepts(const CliResult& check,
                                        const char* appended_file,
                                        bool* partial);

// Returns the WordCount stored in `dictionary`, 0 when there is no file.
// Fails the test (and returns 0) when the file is not a whole dictionary.
int StoredWordCount(const std::optional<Bytes>& dictionary);

// Succeeds when every id that the whole records of `history` use names a
// word of a dictionary of `word_count` words, and no sentence is longer
// than 30 words.
::testing::AssertionResult HistoryIdsNameWords(const Bytes& history,
                                               int word_count);

// Succeeds when every literal id of the whole rules in `rules` names a word
// of a dictionary of `word_count` words, and every template reference
// points at a variable of its pattern.
::testing::AssertionResult RuleIdsAreValid(const Bytes& rules, int word_count);

// True when `bytes` begins with `prefix`.
bool StartsWith(const Bytes& bytes, const Bytes& prefix);

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_CRASH_CRASH_CHECKS_H_
