// The process-wide generator: ranges, repeatable seeding, and re-seeds that
// never repeat each other; and streams of their own, which a thread draws
// from without touching the process's sequence.
#include "util/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <thread>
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

// A stream's draws, re-seeds included, made on a thread of their own.
std::vector<int32_t> StreamDraws(RandomStream& stream) {
  std::vector<int32_t> draws;
  std::thread([&] {
    const DrawFrom from(stream);
    draws = Draws(10, 1000);
    Randomize();
    const std::vector<int32_t> more = Draws(10, 1000);
    draws.insert(draws.end(), more.begin(), more.end());
  }).join();
  return draws;
}

TEST(RandomTest, AStreamRepeatsItselfAndLeavesTheProcessSequenceAlone) {
  SeedRandom(11);
  const std::vector<int32_t> plain = Draws(20, 1000);
  SeedRandom(11);
  std::vector<int32_t> around = Draws(10, 1000);
  RandomStream first(5);
  const std::vector<int32_t> from_first = StreamDraws(first);
  const std::vector<int32_t> rest = Draws(10, 1000);
  around.insert(around.end(), rest.begin(), rest.end());
  EXPECT_EQ(around, plain);
  // A second stream of the seed, after other draws and a re-seed of the
  // process's generator, draws the same.
  Randomize();
  Draws(7, 1000);
  RandomStream second(5);
  EXPECT_EQ(StreamDraws(second), from_first);
  UseClockSeeding();
}

TEST(RandomTest, DrawFromEndsWithItsScope) {
  RandomStream outer(1);
  RandomStream inner(2);
  RandomStream outer_again(1);
  std::vector<int32_t> seen;
  std::vector<int32_t> expected;
  {
    const DrawFrom from_outer(outer);
    seen.push_back(Random(kWide));
    {
      const DrawFrom from_inner(inner);
      Random(kWide);
    }
    seen.push_back(Random(kWide));  // outer's second draw
  }
  {
    const DrawFrom from_again(outer_again);
    expected = Draws(2, kWide);
  }
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace orvanel
