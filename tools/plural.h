// Counts with their nouns, for what the tool prints: "1 record", "2
// records", "0 rules".
#ifndef ORVANEL_TOOLS_PLURAL_H_
#define ORVANEL_TOOLS_PLURAL_H_

#include <cstdint>
#include <string>

namespace orvanel::cli {

// Returns `n` and `one` when n is 1, otherwise `n` and `many`.
inline std::string Plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_PLURAL_H_
