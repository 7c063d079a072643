// Typed lines as people type them, with the words the brain stores for each
// and what is named as left out: one table that the brain's tests of typed
// text and orvanel-cli's tests of its warnings and refusals both read.
#ifndef ORVANEL_TESTS_SUPPORT_TYPED_LINES_H_
#define ORVANEL_TESTS_SUPPORT_TYPED_LINES_H_

#include <string>
#include <vector>

namespace orvanel::testing {

// Each typed line, the words stored for it, and what is named as left out,
// exactly as typed. A line with pieces left out and no word stored is one
// in which nothing can be read.
struct TypedLine {
  std::string typed;
  std::string stored;
  std::vector<std::string> dropped;
};

extern const std::vector<TypedLine> kTypedLines;

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_SUPPORT_TYPED_LINES_H_
