// Rating names as the tool reads and writes them.
//
// A history record's rating is a byte: 0 bad, 1 poor, 2 neutral, 3 fair,
// 4 good. The tool writes the names in lower case and reads a name in any
// case or the digit itself. A byte above 4 (only a damaged file holds one)
// has no name and is written as its number.
#ifndef ORVANEL_BRAIN_RECORDS_RATINGS_H_
#define ORVANEL_BRAIN_RECORDS_RATINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel {

inline constexpr uint8_t kHighestRating = 4;

// Returns "bad", "poor", "neutral", "fair" or "good", or the number as text
// for a rating above 4.
std::string RatingName(uint8_t rating);

// Returns the rating named by `text` ("good", "Good", "4", ...), or nothing
// when `text` is neither a rating name nor a digit from 0 to 4.
std::optional<uint8_t> ParseRating(std::string_view text);

// The accepted spellings, for messages: "bad, poor, neutral, fair, good or
// 0-4".
inline constexpr const char* kRatingChoices =
    "bad, poor, neutral, fair, good or 0-4";

// The refusal of `text` as a rating, quoted cut to a readable length:
// "rating \"splendid\" is not one of bad, poor, neutral, fair, good or 0-4".
std::string RatingRefusal(std::string_view text);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RECORDS_RATINGS_H_
