// The process-wide generator: ranges, repeatable seeding, and re-seeds that
// never repeat each other.
#include "util/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace orvanel {
namespace {

constexpr int32_t kWide = std::numeric_limits<int32_t>::max();

std::vector<int32_t> Draws(int count, int32_t n) {
  std::vector<int32_t> draws;
  for (int i = 0; i < count; ++i) draws.push_back(Random(n));
  return draws;
}

TEST(RandomTest, RandomOfZeroOrLessIsZero) {
  SeedRandom(1);
  for (const int32_t n : {0, -1, std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Random(n), 0);
  }
  EXPECT_EQ(Random(1), 0);
}

TEST(RandomTest, RandomCoversZeroToNMinusOneAndNothingElse) {
  SeedRandom(2);
  std::array<int, 7> seen{};
  for (const int32_t v : Draws(7000, 7)) {
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    ++seen[static_cast<size_t>(v)];
  }
  for (size_t v = 0; v < seen.size(); ++v) {
    // 1000 expected for each value.
    EXPECT_GT(seen[v], 800) << v;
    EXPECT_LT(seen[v], 1200) << v;
  }
}

TEST(RandomTest, SeedRandomMakesWholeRunsRepeatable) {
  auto run = [] {
    std::vector<int32_t> out = Draws(5, 1000);
    Randomize();
    for (const int32_t v : Draws(5, 1000)) out.push_back(v);
    Randomize();
    for (const int32_t v : Draws(5, 1000)) out.push_back(v);
    return out;
  };
  SeedRandom(42);
  const std::vector<int32_t> first = run();
  SeedRandom(42);
  EXPECT_EQ(run(), first);
  SeedRandom(43);
  EXPECT_NE(run(), first);
}

TEST(RandomTest, EachSeededRandomizeStartsAnotherSequence) {
  SeedRandom(7);
  Randomize();
  const std::vector<int32_t> a = Draws(4, kWide);
  Randomize();
  const std::vector<int32_t> b = Draws(4, kWide);
  EXPECT_NE(a, b);
}

TEST(RandomTest, ClockSeededRandomizeNeverRepeatsInQuickSuccession) {
  // Re-seeding twice within one clock tick must not give the same draws,
  // or two answers asked for in a row would be the same sentence.
  UseClockSeeding();
  std::set<std::vector<int32_t>> seen;
  for (int i = 0; i < 2000; ++i) {
    Randomize();
    seen.insert(Draws(2, kWide));
  }
  EXPECT_EQ(seen.size(), 2000u);
}

}  // namespace
}  // namespace orvanel
