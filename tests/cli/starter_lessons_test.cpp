// The starter lessons (data/starter-lessons.tsv): a fresh brain that imports
// them and thinks answers every taught pattern from a rule, also with words
// the lessons never use, and answers the common openings from its history
// rather than from the random theory.
//
// The tool seeds its generator from ORVANEL_RANDOM_SEED, so every run here
// is repeatable; the repeated asks use a different seed each.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace orvanel::testing {
namespace {

constexpr char kLessons[] = ORVANEL_STARTER_LESSONS;

// The ID of the random theory; every other answer comes from what was
// learned (200 and 300 the fuzzy matchers, 4000 and above a rule).
constexpr int kRandomTheoryId = 100;
constexpr int kFirstRuleId = 4000;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

class StarterLessonsTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    ::setenv("ORVANEL_RANDOM_SEED", "1", 1);
  }
  void TearDown() override {
    ::unsetenv("ORVANEL_RANDOM_SEED");
    CliTest::TearDown();
  }

  // Imports the lessons into the empty data directory and thinks.
  void LearnTheLessons() {
    const CliResult import = Run({"import", kLessons});
    ASSERT_EQ(import.status, 0) << import.err;
    const CliResult think = Run({"think", "--quiet"});
    ASSERT_EQ(think.status, 0) << think.err;
    ASSERT_EQ(think.out.find("rules appended: 0"), std::string::npos)
        << think.out;
  }

  std::set<std::string> DictionaryWords() {
    std::set<std::string> words;
    for (const auto& entry : RunJson({"dump", "dict", "--json"})) {
      words.insert(entry["word"].get<std::string>());
    }
    return words;
  }

  // The ID of the answer to `input` when the tool is seeded with `seed`.
  int AnswerId(const std::string& input, int seed) {
    ::setenv("ORVANEL_RANDOM_SEED", std::to_string(seed).c_str(), 1);
    return RunJson({"ask", "--json", input})["id"].get<int>();
  }
};

// A capital letter, a comma or an accented letter would not be refused by
// import: the tokenizer lower-cases it, makes it a word of its own or a
// separator, which changes the lengths that rules are mined from.
TEST_F(StarterLessonsTest, EveryLineHoldsOnlyWordsTheTokenizerKeeps) {
  std::ifstream in(kLessons);
  ASSERT_TRUE(in) << kLessons;
  const std::regex word("[a-z0-9'-]{1,20}");
  const std::set<std::string> ratings = {"bad", "poor", "neutral", "fair",
                                         "good"};
  std::string line;
  int number = 0;
  int exchanges = 0;
  int with_alternates = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE("line " + std::to_string(number) + ": " + line);
    const std::vector<std::string> fields = Split(line, '\t');
    ASSERT_TRUE(fields.size() == 3 || fields.size() == 4);
    EXPECT_EQ(ratings.count(fields[2]), 1u);
    for (const size_t f : {size_t{0}, size_t{1}, size_t{3}}) {
      if (f >= fields.size()) continue;
      const std::vector<std::string> words = Split(fields[f], ' ');
      EXPECT_GE(words.size(), 1u);
      EXPECT_LE(words.size(), 30u);
      for (const std::string& w : words) {
        EXPECT_TRUE(std::regex_match(w, word)) << "word '" << w << "'";
      }
    }
    ++exchanges;
    with_alternates += fields.size() == 4;
  }
  EXPECT_GE(exchanges, 200);
  EXPECT_GE(with_alternates, exchanges * 9 / 10);
}

TEST_F(StarterLessonsTest, ThinkingLeavesCleanFilesAndRulesWithVariables) {
  ASSERT_NO_FATAL_FAILURE(LearnTheLessons());
  const CliResult check = Run({"check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;

  // A rule of nothing but variables would answer every input of its length;
  // one without a variable could answer nothing the lessons did not say.
  for (const auto& rule : RunJson({"dump", "rules", "--json"})) {
    SCOPED_TRACE(rule["pattern"]["text"].get<std::string>());
    int literals = 0;
    int variables = 0;
    for (const int id : rule["pattern"]["words"]) {
      (id > 0 ? literals : variables) += 1;
    }
    EXPECT_GT(literals, 0);
    EXPECT_GT(variables, 0);
    EXPECT_GT(rule["strength"].get<int>(), 0);
  }
}

TEST_F(StarterLessonsTest, EachTaughtPatternAnswersANewWordFromARule) {
  struct Case {
    const char* input;
    std::vector<std::string> new_words;  // words the lessons never use
    const char* answer;
  };
  const Case cases[] = {
      {"my name is quentin", {"quentin"}, "nice to meet you quentin"},
      {"call me ziggy", {"ziggy"}, "all right i will call you ziggy"},
      {"i am from mongolia", {"mongolia"}, "what is it like in mongolia"},
      {"i live in kathmandu",
       {"kathmandu"},
       "is kathmandu a nice place to live"},
      {"i like origami", {"origami"}, "what do you like about origami"},
      {"i love knitting", {"knitting"}, "it is lovely that you love knitting"},
      {"i don't like traffic", {"traffic"}, "what is wrong with traffic"},
      {"i play badminton", {"badminton"}, "how long have you played badminton"},
      {"i speak swahili", {"swahili"}, "can you teach me some swahili"},
      {"i study astronomy",
       {"astronomy"},
       "good luck with your astronomy studies"},
      {"i work as a locksmith",
       {"locksmith"},
       "do you enjoy being a locksmith"},
      {"i have a telescope", {"telescope"}, "tell me about your telescope"},
      {"my parrot is called zigzag",
       {"parrot", "zigzag"},
       "say hello to zigzag your parrot from me"},
      {"i feel grumpy", {"grumpy"}, "what makes you feel grumpy"},
      {"i am feeling peckish",
       {"peckish"},
       "tell me why you are feeling peckish"},
      {"my favourite colour is turquoise",
       {"turquoise"},
       "turquoise is a beautiful colour"},
      {"my favourite food is dumplings",
       {"dumplings"},
       "dumplings sounds delicious"},
      {"my favourite animals are pangolins",
       {"pangolins"},
       "pangolins are wonderful animals"},
      {"my favourite season is monsoon",
       {"monsoon"},
       "monsoon is a lovely time of year"},
      {"my birthday is in september",
       {"september"},
       "i will remember that your birthday is in september"},
      {"i am 97 years old", {"97"}, "97 is a great age"},
      {"what is your favourite planet",
       {"planet"},
       "i do not have a favourite planet yet what is yours"},
  };
  ASSERT_NO_FATAL_FAILURE(LearnTheLessons());
  const std::set<std::string> taught = DictionaryWords();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    for (const std::string& w : c.new_words) {
      ASSERT_EQ(taught.count(w), 0u) << "the lessons use '" << w << "'";
    }
    const nlohmann::json answer = RunJson({"ask", "--json", c.input});
    EXPECT_GE(answer["id"].get<int>(), kFirstRuleId) << answer.dump();
    EXPECT_EQ(answer["response"], c.answer);
    const std::vector<std::string> said =
        Split(answer["response"].get<std::string>(), ' ');
    for (const std::string& w : c.new_words) {
      EXPECT_EQ(std::count(said.begin(), said.end(), w), 1) << w;
    }
  }
}

TEST_F(StarterLessonsTest, CommonOpeningsAreAnsweredFromWhatWasLearned) {
  ASSERT_NO_FATAL_FAILURE(LearnTheLessons());
  for (const char* opening :
       {"hello", "hi", "how are you", "thank you", "bye"}) {
    SCOPED_TRACE(opening);
    int learned = 0;
    for (int seed = 1; seed <= 10; ++seed) {
      learned += AnswerId(opening, seed) != kRandomTheoryId;
    }
    EXPECT_GE(learned, 8);
  }
}

}  // namespace
}  // namespace orvanel::testing
