// Overflow-checked 32-bit arithmetic.
#include "util/checked_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "util/errors.h"

namespace orvanel {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(CheckedIntTest, AddReturnsExactSumsInsideTheRange) {
  // Several sums land exactly on a limit, which must still be returned and not refused. Operands
  // of opposite sign cannot overflow, as kMax + kMin = -1 shows.
  const struct {
    int32_t a, b, sum;
  } kCases[] = {
      {1, 2, 3},           {-5, 3, -2},           {kMax, 0, kMax},
      {kMax - 1, 1, kMax}, {kMin, 0, kMin},       {kMin + 1, -1, kMin},
      {kMax, kMin, -1},    {-100000, 0, -100000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
    EXPECT_EQ(CheckedAdd(c.a, c.b), c.sum);
  }
}

TEST(CheckedIntTest, AddLeavingTheRangeRaisesOverflowError) {
  const struct {
    int32_t a, b;
  } kCases[] = {{kMax, 1}, {1, kMax}, {kMin, -1}, {kMin, kMin}, {kMax, kMax}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
    EXPECT_THROW(CheckedAdd(c.a, c.b), OverflowError);
  }
}

TEST(CheckedIntTest, MulReturnsExactProductsInsideTheRange) {
  // 214748364 * 10 is 2147483640, only 7 below the maximum. Negating kMax fits, because the range
  // reaches one further below zero than above.
  const struct {
    int32_t a, b, product;
  } kCases[] = {
      {6, 7, 42},
      {-20, 30, -600},
      {214748364, 10, 2147483640},
      {-214748364, 10, -2147483640},
      {kMin, 1, kMin},
      {kMax, -1, -kMax},
      {0, kMin, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.a) + " * " + std::to_string(c.b));
    EXPECT_EQ(CheckedMul(c.a, c.b), c.product);
  }
}

TEST(CheckedIntTest, MulLeavingTheRangeRaisesOverflowError) {
  // 214748365 * 10 passes the maximum by 3, and kMin * -1 by 1. 65536 * 65536 is 2 to the power
  // 32, whose low 32 bits are all zero, so a check of the wrapped result's sign would miss it.
  const struct {
    int32_t a, b;
  } kCases[] = {
      {214748365, 10}, {-214748365, 10}, {kMin, -1}, {65536, 65536}, {kMax, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.a) + " * " + std::to_string(c.b));
    EXPECT_THROW(CheckedMul(c.a, c.b), OverflowError);
  }
}

TEST(CheckedIntTest, TheMessageNamesTheOperationAndItsOperands) {
  try {
    CheckedAdd(kMax, 3);
    // Reached only when CheckedAdd returns normally; without it the test would pass with no
    // message checked.
    FAIL() << "no error";
  } catch (const OverflowError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("2147483647"), std::string::npos) << message;
    EXPECT_NE(message.find("+"), std::string::npos) << message;
    EXPECT_NE(message.find("3"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace orvanel
