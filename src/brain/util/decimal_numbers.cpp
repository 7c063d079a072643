/*
 * Parses user text strictly into integers or seconds and words the refusal when it does not fit.
 * Both integer readers share ReadDigits, which yields a sign and a 64-bit magnitude; the signed
 * reader then narrows that to int64_t and to the caller's range. The seconds reader checks the
 * characters itself before std::from_chars converts them. `*problem` is written only on refusal,
 * so it means something only when the result is empty.
 */
#include "util/decimal_numbers.h"

#include <charconv>
#include <system_error>

#include "util/message_text.h"

namespace orvanel {

namespace {

constexpr uint64_t kLargest = std::numeric_limits<uint64_t>::max();

// Reads decimal digits, after a "-" when `minus_allowed`. Returns false for
// anything else, and for a magnitude beyond 64 bits.
bool ReadDigits(std::string_view text, bool minus_allowed, bool* negative,
                uint64_t* magnitude) {
  size_t at = 0;
  *negative = minus_allowed && !text.empty() && text[0] == '-';
  if (*negative) at = 1;
  // Refuses both empty text and a lone "-".
  if (at == text.size()) return false;
  uint64_t value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With
    // 1844674407370955161 read so far, a next digit of 5 gives exactly the largest value and
    // passes, while 6 lowers the quotient to 1844674407370955160 and is refused.
    if (value > (kLargest - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *magnitude = value;
  return true;
}

std::string Quoted(std::string_view text) {
  return "\"" + CutForMessage(text) + "\"";
}

std::string NotAWholeNumber(std::string_view text, const std::string& min,
                            const std::string& max) {
  return Quoted(text) + " is not a whole number from " + min + " to " + max +
         " in decimal digits";
}

// "1000000000" for 1e9, "2.5" for 2.5.
std::string SecondsText(double seconds) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer,
                                          seconds, std::chars_format::fixed);
  // A very large value in fixed notation can overrun the 64 characters; to_chars then reports an
  // error and std::to_string supplies the text.
  if (error != std::errc()) return std::to_string(seconds);
  std::string text(buffer, end);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace

std::optional<int64_t> ReadWholeNumber(std::string_view text,
                                       WholeNumberRange range,
                                       std::string* problem) {
  bool negative = false;
  uint64_t magnitude = 0;
  constexpr auto kMostNegative =
      static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  if (ReadDigits(text, range.min < 0, &negative, &magnitude) &&
      magnitude <= (negative ? kMostNegative : kMostNegative - 1)) {
    // The magnitude 2^63 has no positive int64_t counterpart, so it cannot be converted and
    // negated like the others and maps straight to the minimum.
    const int64_t value = !negative ? static_cast<int64_t>(magnitude)
                          : magnitude == kMostNegative
                              ? std::numeric_limits<int64_t>::min()
                              : -static_cast<int64_t>(magnitude);
    if (value >= range.min && value <= range.max) return value;
  }
  *problem = NotAWholeNumber(text, std::to_string(range.min),
                             std::to_string(range.max));
  return std::nullopt;
}

std::optional<uint64_t> ReadUnsignedWholeNumber(std::string_view text,
                                                std::string* problem) {
  bool negative = false;
  uint64_t magnitude = 0;
  if (ReadDigits(text, /*minus_allowed=*/false, &negative, &magnitude)) {
    return magnitude;
  }
  *problem = NotAWholeNumber(text, "0", std::to_string(kLargest));
  return std::nullopt;
}

std::optional<double> ReadDecimalSeconds(std::string_view text, double max,
                                         std::string* problem) {
  size_t digits = 0;
  size_t points = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      points = 2;  // refused below
      break;
    }
  }
  // The scan let through only digits and points, so no sign or exponent reaches from_chars, and 0
  // is the lower bound without a test. A lone "." fails for want of a digit, "1.2.3" for its
  // second point.
  if (digits > 0 && points <= 1) {
    double seconds = 0;
    const char* end = text.data() + text.size();
    // from_chars, unlike strtod, ignores the locale.
    const auto [stop, error] =
        std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    if (error == std::errc() && stop == end && seconds <= max) return seconds;
  }
  *problem = Quoted(text) + " is not a number of seconds from 0 to " +
             SecondsText(max) + " in decimal digits, such as 2 or 0.5";
  return std::nullopt;
}

}  // namespace orvanel
