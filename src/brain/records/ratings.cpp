/*
 * Converts rating bytes to names and back through one table, whose index is the rating.
 */
#include "records/ratings.h"

#include <array>

#include "util/message_text.h"

namespace orvanel {

namespace {

constexpr std::array<std::string_view, kHighestRating + 1> kNames = {
    "bad", "poor", "neutral", "fair", "good"};

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  // Equal lengths keep lower[i] in range and refuse prefixes such as "goo".
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Only `text` is folded; `lower` must already be in lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::string RatingName(uint8_t rating) {
  if (rating <= kHighestRating) return std::string(kNames[rating]);
  return std::to_string(rating);
}

std::optional<uint8_t> ParseRating(std::string_view text) {
  // "3" gives 3; "7" and "03" fall through to the names, match none and give nothing.
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '0' + kHighestRating) {
    return static_cast<uint8_t>(text[0] - '0');
  }
  for (uint8_t rating = 0; rating <= kHighestRating; ++rating) {
    if (EqualsIgnoringCase(text, kNames[rating])) return rating;
  }
  return std::nullopt;
}

std::string RatingRefusal(std::string_view text) {
  return "rating \"" + CutForMessage(text) + "\" is not one of " +
         kRatingChoices;
}

}  // namespace orvanel
