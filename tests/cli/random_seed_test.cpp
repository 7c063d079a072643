// ORVANEL_RANDOM_SEED: the tool's random draws repeat under one seed, and a
// value that is not a seed is a usage error rather than silently ignored.

#include <cstdlib>
#include <set>
#include <string>

#include "cli_test_support.h"

namespace orvanel::testing {
namespace {

class RandomSeedTest : public CliTest {
 protected:
  void TearDown() override {
    ::unsetenv("ORVANEL_RANDOM_SEED");
    CliTest::TearDown();
  }

  // What the random theory says to "hi" (its response and surety) with the
  // generator seeded from `seed`.
  std::string RandomTheoryWith(const std::string& seed) {
    ::setenv("ORVANEL_RANDOM_SEED", seed.c_str(), 1);
    const nlohmann::json explained = RunJson({"explain", "--json", "hi"});
    const nlohmann::json& random = explained["theories"][0];
    EXPECT_EQ(random["id"], 100);
    return random["response"].get<std::string>() + " / " +
           std::to_string(random["surety"].get<int>());
  }
};

TEST_F(RandomSeedTest, OneSeedRepeatsTheDrawsAndOtherSeedsDiffer) {
  Import(kFuzzyHistory);
  const std::string first = RandomTheoryWith("42");
  EXPECT_EQ(RandomTheoryWith("42"), first);
  std::set<std::string> seen;
  for (int seed = 1; seed <= 5; ++seed) {
    seen.insert(RandomTheoryWith(std::to_string(seed)));
  }
  EXPECT_GT(seen.size(), 1u);
}

TEST_F(RandomSeedTest, AValueThatIsNotASeedIsAUsageError) {
  for (const char* value :
       {"-1", "+7", " 7", "7x", "seven", "99999999999999999999999"}) {
    SCOPED_TRACE(value);
    ::setenv("ORVANEL_RANDOM_SEED", value, 1);
    const CliResult result = Run({"ask", "hello"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("ORVANEL_RANDOM_SEED"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
  }
  ::setenv("ORVANEL_RANDOM_SEED", "", 1);  // empty counts as unset
  EXPECT_EQ(Run({"ask", "hello"}).status, 0);
}

}  // namespace
}  // namespace orvanel::testing
