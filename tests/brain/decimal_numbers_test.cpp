// The one reader of the numbers a user types: decimal digits only, the
// range checked, and a refusal that quotes the text and says what was
// expected.
#include "util/decimal_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace orvanel {
namespace {

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
// The range is as wide as the type that carries the value, so a text one past either end, such as
// 9223372036854775808, does not fit an int64_t at all: the reader has to notice the overflow while
// it takes the digits, not by comparing afterwards.
constexpr WholeNumberRange kWholeInt64 = {kInt64Min, kInt64Max};
constexpr WholeNumberRange kDigit = {0, 9};
// Both ends lie below zero, so a "-" is allowed but a text without one cannot be in range: "-5"
// reads as -5, while "5" and "0" are refused.
constexpr WholeNumberRange kBelowZero = {-10, -1};

// Form and range share one table because both kinds of refusal give the same sentence. Whether
// "-0" is a number depends on the range: it is 0 where the range goes below zero and refused where
// the range starts at 0.
TEST(DecimalNumbersTest, WholeNumbersAreDecimalDigitsInTheirRange) {
  static const struct {
    const char* text;
    WholeNumberRange range;
    // An optional rather than a marker number, because rows expect 0 and -1 as real values.
    std::optional<int64_t> value;  // nothing: refused
  } kCases[] = {
      // Decimal, whatever the leading zeros.
      {"10", kHistoryIndexRange, 10},
      {"010", kHistoryIndexRange, 10},
      {"0010", kHistoryIndexRange, 10},
      {"0", kHistoryIndexRange, 0},
      {"000", kHistoryIndexRange, 0},
      {"00000000000000000000000000000000000000007", kHistoryIndexRange, 7},
      // No other base, no blank, no "+", nothing after the digits.
      {"0x10", kHistoryIndexRange, std::nullopt},
      {"0X10", kHistoryIndexRange, std::nullopt},
      {"0b1", kHistoryIndexRange, std::nullopt},
      {"0o7", kHistoryIndexRange, std::nullopt},
      {" 7", kHistoryIndexRange, std::nullopt},
      {"7 ", kHistoryIndexRange, std::nullopt},
      {"\t7", kHistoryIndexRange, std::nullopt},
      {"+7", kResponseIdRange, std::nullopt},
      {"--7", kResponseIdRange, std::nullopt},
      {"-", kResponseIdRange, std::nullopt},
      {"", kHistoryIndexRange, std::nullopt},
      {"7x", kHistoryIndexRange, std::nullopt},
      {"1e3", kHistoryIndexRange, std::nullopt},
      {"1.0", kHistoryIndexRange, std::nullopt},
      {"1,000", kHistoryIndexRange, std::nullopt},
      {"1'000", kHistoryIndexRange, std::nullopt},
      {"1_000", kHistoryIndexRange, std::nullopt},
      {"\xD9\xA3", kHistoryIndexRange, std::nullopt},      // ARABIC-INDIC THREE
      {"\xEF\xBC\x97", kHistoryIndexRange, std::nullopt},  // FULLWIDTH 7
      // A "-" only where the range goes below zero.
      {"-1", kHistoryIndexRange, std::nullopt},
      {"-0", kHistoryIndexRange, std::nullopt},
      {"-1", kResponseIdRange, -1},
      {"-0", kResponseIdRange, 0},
      {"-010", kResponseIdRange, -10},
      {"-5", kBelowZero, -5},
      {"5", kBelowZero, std::nullopt},
      {"0", kBelowZero, std::nullopt},
      // The ends of each range.
      {"2147483647", kResponseIdRange, 2147483647},
      {"2147483648", kResponseIdRange, std::nullopt},
      {"-2147483648", kResponseIdRange, -2147483648LL},
      {"-2147483649", kResponseIdRange, std::nullopt},
      {"2147483647", kHistoryIndexRange, 2147483647},
      {"2147483648", kHistoryIndexRange, std::nullopt},
      {"9", kDigit, 9},
      {"10", kDigit, std::nullopt},
      {"9223372036854775807", kWholeInt64, kInt64Max},
      {"9223372036854775808", kWholeInt64, std::nullopt},
      {"-9223372036854775808", kWholeInt64, kInt64Min},
      {"-9223372036854775809", kWholeInt64, std::nullopt},
      {"18446744073709551616", kWholeInt64, std::nullopt},  // past 64 bits
      {"99999999999999999999999999", kWholeInt64, std::nullopt},
  };
  for (const auto& c : kCases) {
    // The trace names the range as well as the text, since one text can occur with two ranges:
    // "-1" is refused in one row and read as -1 in another.
    SCOPED_TRACE(std::string("\"") + c.text + "\" in " +
                 std::to_string(c.range.min) + ".." +
                 std::to_string(c.range.max));
    // Declared inside the loop so that each row starts with an empty text; a sentence left by an
    // earlier refusal would fail the check after a success.
    std::string problem;
    EXPECT_EQ(ReadWholeNumber(c.text, c.range, &problem), c.value);
    // Asks whether there is a value, not whether it is nonzero: the row "0" takes this branch too.
    if (c.value) {
      EXPECT_EQ(problem, "");
    } else {
      // Built from the row's own range, so "10" read with kDigit must be called not a whole number
      // from 0 to 9.
      EXPECT_EQ(problem,
                std::string("\"") + c.text + "\" is not a whole number from " +
                    std::to_string(c.range.min) + " to " +
                    std::to_string(c.range.max) + " in decimal digits");
    }
  }
}

TEST(DecimalNumbersTest, ARefusalQuotesALongTextCut) {
  // Out of range as well as long, so the call must both refuse it and quote it.
  const std::string text(100000, '9');
  std::string problem;
  EXPECT_EQ(ReadWholeNumber(text, kHistoryIndexRange, &problem), std::nullopt);
  // The quote keeps the first 60 of the 100000 characters; the bytes E2 80 A6 are the UTF-8
  // ellipsis that marks the cut, just before the closing quotation mark.
  EXPECT_EQ(problem, "\"" + std::string(60, '9') +
                         "\xE2\x80\xA6\" is not a whole number from 0 to "
                         "2147483647 in decimal digits");
}

// This reader takes no range argument: the limits are 0 and 2^64 - 1, and no sign is accepted, not
// even in "-0".
TEST(DecimalNumbersTest, UnsignedWholeNumbersTakeAllSixtyFourBits) {
  static const struct {
    const char* text;
    std::optional<uint64_t> value;
  } kCases[] = {
      {"0", 0},
      {"042", 42},
      {"18446744073709551615", std::numeric_limits<uint64_t>::max()},
      {"18446744073709551616", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {"+7", std::nullopt},
      {" 7", std::nullopt},
      {"0x10", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string problem;
    EXPECT_EQ(ReadUnsignedWholeNumber(c.text, &problem), c.value);
    // Ties the two results together: a sentence with each refusal, none with a value.
    EXPECT_EQ(problem.empty(), c.value.has_value()) << problem;
  }
  std::string problem;
  ReadUnsignedWholeNumber("seven", &problem);
  EXPECT_EQ(problem,
            "\"seven\" is not a whole number from 0 to 18446744073709551615 "
            "in decimal digits");
}

// The point may come first or last if a digit stands beside it: ".5" is 0.5 and "5." is 5, but "."
// is refused. Forms that strtod would take, such as "1e3", "0x1p3" and "inf", are refused too.
TEST(DecimalNumbersTest, SecondsAreDecimalDigitsWithOnePointAtMost) {
  static const struct {
    const char* text;
    std::optional<double> value;
  } kCases[] = {
      {"2", 2.0},
      {"02", 2.0},
      {"0.5", 0.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"0", 0.0},
      {"1000000000", 1e9},
      {"1000000000.5", std::nullopt},
      {"1000000001", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x10", std::nullopt},
      {"0x1p3", std::nullopt},
      {"1e3", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1.2.3", std::nullopt},
      {".", std::nullopt},
      {"1,5", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string problem;
    // The limit itself is allowed and a fraction counts against it: 1000000000 is read,
    // 1000000000.5 is not. Comparing doubles for equality works because the expected values are
    // exact in binary.
    EXPECT_EQ(ReadDecimalSeconds(c.text, 1e9, &problem), c.value);
    if (!c.value) {
      EXPECT_EQ(problem, std::string("\"") + c.text +
                             "\" is not a number of seconds from 0 to "
                             "1000000000 in decimal digits, such as 2 or 0.5");
    }
  }
  std::string problem;
  // 3 lies above the limit, which the sentence must show with its fraction, as 2.5 without
  // trailing zeros.
  ReadDecimalSeconds("3", 2.5, &problem);
  EXPECT_EQ(problem,
            "\"3\" is not a number of seconds from 0 to 2.5 in decimal "
            "digits, such as 2 or 0.5");
}

}  // namespace
}  // namespace orvanel
