// Whole files as text, for tests that look at bytes or at lines.
//
// The bytes are taken as they are (binary mode): a test compares them with
// what a run left, or writes them as an input file or a fixture. A file
// that cannot be read reads as empty; a failed write shows only in what a
// later read finds, which the test then checks. Plain functions; any
// thread.
#ifndef ORVANEL_TESTS_SUPPORT_FILE_TEXT_H_
#define ORVANEL_TESTS_SUPPORT_FILE_TEXT_H_

#include <string>
#include <vector>

namespace orvanel::testing {

// The bytes of the file at `path` (empty when it cannot be read).
std::string ReadFileText(const std::string& path);

// Replaces the file at `path` with `bytes`.
void WriteFileText(const std::string& path, const std::string& bytes);

// Splits `text` into lines, without the line breaks.
std::vector<std::string> Lines(const std::string& text);

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_SUPPORT_FILE_TEXT_H_
