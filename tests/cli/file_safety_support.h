// What the file safety tests look at in a data directory.
//
// A directory's image records every entry by name: the size and a hash of
// the bytes of a regular file, the target of a symbolic link, the kind of
// anything else. Two
// images are equal when a command changed nothing a user could see. The
// lock file "orvanel.lock" counts only by its presence: every command that
// takes the lock writes its own pid into it.
//
// InterruptedWriteTest is the fixture of the tests that stop a write part
// way (a signal, a full disk): they keep the data files' bytes before a run
// and put them back before the next.
#ifndef ORVANEL_TESTS_CLI_FILE_SAFETY_SUPPORT_H_
#define ORVANEL_TESTS_CLI_FILE_SAFETY_SUPPORT_H_

#include <map>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "support/file_text.h"

namespace orvanel::testing {

inline const char* const kDataFileNames[] = {"orvanel.dic", "orvanel.hst",
                                             "orvanel.ars"};

using DirectoryImage = std::map<std::string, std::string>;

// The image of `directory` (see above).
DirectoryImage ImageOf(const std::string& directory);

// The names in `directory` that look like a temporary file of Orvanel's
// ("orvanel.hst.tmp", "orvanel.dic.tmp.1234.0", ...), sorted.
std::vector<std::string> TemporaryFilesIn(const std::string& directory);

// The bytes of a data directory's dictionary and history: the files an
// interrupted write must leave as they were (the lock file may change).
struct DataBytes {
  std::string dictionary;
  std::string history;
  bool operator==(const DataBytes&) const = default;
};

// The fixture of the tests that interrupt a write: it keeps the data
// files' bytes before a run and puts them back for the next.
class InterruptedWriteTest : public CliTest {
 protected:
  // The bytes of data()'s dictionary and history now.
  DataBytes Take() const;
  // Writes `bytes` back into data()'s dictionary and history.
  void Restore(const DataBytes& bytes) const;
};

// `records` import lines of a 4-word input, a 3-word response and a
// rating, made of the generated words number first_word to first_word +
// words - 1 ("kalomi", "lomika", ...), which no other test history uses.
// The same arguments always give the same lines.
// REQUIRES: first_word + words <= 4096.
std::string GeneratedImportLines(int records, int words, int first_word = 0);

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_CLI_FILE_SAFETY_SUPPORT_H_
