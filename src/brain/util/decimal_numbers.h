// Numbers the user types, read one way.
//
// Every count, index and id that orvanel-cli takes on its command line,
// every id in an import line, the seconds of --wait and the seed in
// ORVANEL_RANDOM_SEED are read here, so that all of them take the same
// text: decimal digits and nothing else, with a leading "-" only where the
// range holds negative values. Leading zeros change nothing ("010" is
// ten). "0x10", " 7", "7 ", "+7", "1e3", "" and a value outside the range
// are refused. No base is ever guessed: the C library's readers and CLI11
// take "010" for eight and "0x10" for sixteen, so no number from the user
// is read by them.
//
// A refusal is one sentence that quotes the text (cut by CutForMessage)
// and says what was expected:
//
//   "0x10" is not a whole number from 0 to 2147483647 in decimal digits
//
// The caller says in front what the number is ("--id: ", "id ").
//
// Pure functions; safe from any thread.
#ifndef ORVANEL_BRAIN_UTIL_DECIMAL_NUMBERS_H_
#define ORVANEL_BRAIN_UTIL_DECIMAL_NUMBERS_H_

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel {

struct WholeNumberRange {
  int64_t min = 0;
  int64_t max = 0;
};

// The ID of the theory that gave a response, as a history record keeps it.
inline constexpr WholeNumberRange kResponseIdRange = {
    std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};

// A history record's 0-based index. The brain counts records in 32 bits.
inline constexpr WholeNumberRange kHistoryIndexRange = {
    0, std::numeric_limits<int32_t>::max()};

// Returns the value of `text` when it is decimal digits, after a "-" only
// when range.min is negative, and the value lies in `range`. Otherwise
// returns nothing and sets `*problem` to the refusal.
std::optional<int64_t> ReadWholeNumber(std::string_view text,
                                       WholeNumberRange range,
                                       std::string* problem);

// The same for any unsigned 64-bit value (no sign at all), for a seed.
std::optional<uint64_t> ReadUnsignedWholeNumber(std::string_view text,
                                                std::string* problem);

// Returns the seconds `text` gives: decimal digits with at most one "."
// among them ("2", "0.5", ".5", "5."), from 0 to `max`. No sign, exponent,
// "inf" or "nan".
std::optional<double> ReadDecimalSeconds(std::string_view text, double max,
                                         std::string* problem);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_DECIMAL_NUMBERS_H_
