// ask and explain.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace orvanel::testing {
namespace {

// Drives the ask and explain commands end to end and checks exit status, text, JSON and the files
// they touch. A test fills its data directory by importing history, and where it needs rules it
// either runs think or writes an encoded record itself. It then runs a command and reads the
// answer back. The commands share state through the files under data(), so the setup has to come
// first.
class CommandsRespondTest : public CliTest {
 protected:
  // Feeds the mining worked example and lets the brain think.
  void LearnColours() {
    // The import precedes think because the rule is mined from these records.
    Import(kMiningHistory);
    const CliResult think = Run({"think", "--quiet"});
    // ASSERT needs a function returning void, and a failure returns from this helper only, with
    // the failure recorded against the calling test.
    ASSERT_EQ(think.status, 0) << think.err;
  }

  // The pointer refers into the caller's JSON, so that document must outlive it. An id that is not
  // found gives nullptr, which callers rule out with ASSERT_NE before dereferencing.
  static const nlohmann::json* TheoryWithId(const nlohmann::json& explained,
                                            int id) {
    for (const auto& theory : explained["theories"]) {
      if (theory["id"] == id) return &theory;
    }
    return nullptr;
  }
};

TEST_F(CommandsRespondTest, ExplainShowsTheMinedRuleAnswering) {
  LearnColours();
  const auto explained = RunJson({"explain", "--json", "my colour is pink"});
  // This is an ASSERT because the lines below index entries 0 to 3.
  ASSERT_EQ(explained["theories"].size(), 4u);
  EXPECT_EQ(explained["theories"][0]["id"], 100);
  EXPECT_EQ(explained["theories"][1]["id"], 200);
  EXPECT_EQ(explained["theories"][2]["id"], 300);
  const nlohmann::json& rules = explained["theories"][3];
  EXPECT_EQ(rules["id"], 4000);
  EXPECT_EQ(rules["surety"], 160);
  EXPECT_EQ(rules["response"], "i like pink");
  // "pink" is the one new word: id 11 after the ten of the history.
  EXPECT_EQ(explained["input"], nlohmann::json::array({1, 2, 3, 11}));
  // The mined rule is "my colour is *4 => i like <4>": input position 4 holds id 11, so the
  // template 6, 7, <4> becomes 6, 7, 11.
  EXPECT_EQ(rules["words"], nlohmann::json::array({6, 7, 11}));
  // Fuzzy matcher 2 reaches the same surety from the latest records.
  const nlohmann::json* fuzzy2 = TheoryWithId(explained, 300);
  ASSERT_NE(fuzzy2, nullptr);
  EXPECT_EQ((*fuzzy2)["surety"], 160);
  EXPECT_EQ((*fuzzy2)["response"], "i like blue");
  // Each theory by its own name; the tie Best Response drew from, and what
  // it kept.
  const char* const kNames[] = {"random", "fuzzy matcher", "fuzzy matcher 2",
                                "rules"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(explained["theories"][i]["name"], kNames[i]);
  }
  EXPECT_EQ(explained["tied"], nlohmann::json::array({300, 4000}));
  // The tie is settled by a random draw, so either id is right.
  EXPECT_TRUE(explained["kept"] == 300 || explained["kept"] == 4000)
      << explained["kept"];
}

TEST_F(CommandsRespondTest, ExplainTextNamesTheTieBestResponseDrawsFrom) {
  LearnColours();
  // The sentence arrives as four arguments here and must be joined with spaces into the same input
  // as the quoted form.
  const CliResult result = Run({"explain", "my", "colour", "is", "pink"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("input: my colour is pink"), std::string::npos);
  EXPECT_NE(result.out.find("i like pink"), std::string::npos);
  EXPECT_NE(result.out.find("one of ids 300, 4000"), std::string::npos)
      << result.out;
  // The line of the kept answer is marked, and the last line names it.
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 6u) << result.out;
  int kept = 0;
  // sscanf returns 1 only if all the literal text before %d matches, so this checks the wording
  // and extracts the drawn id in one step.
  ASSERT_EQ(std::sscanf(lines[5].c_str(),
                        "Best Response keeps one of ids 300, 4000, drawn at "
                        "random (a tie at surety 160): it drew id %d",
                        &kept),
            1)
      << lines[5];
  const std::string& kept_line = lines[kept == 300 ? 3 : 4];
  EXPECT_NE(kept_line.find("<- kept"), std::string::npos) << result.out;
  EXPECT_EQ(lines[kept == 300 ? 4 : 3].find("<- kept"), std::string::npos)
      << result.out;
  // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
  EXPECT_EQ(kept_line.rfind(kept == 300 ? "fuzzy matcher 2" : "rules", 0), 0u)
      << kept_line;
}

TEST_F(CommandsRespondTest, ExplainSaysWhenASingleTheoryOrNoneIsKept) {
  // Both fuzzy matchers answer "hi" with surety 40; with a rule that makes
  // the rules theory surer (strength 5: 170), it is kept alone.
  Import(kFuzzyHistory);
  RuleRecord rule;
  // In a pattern -1 is a wildcard for position 1, and in the template it copies that word, so "hi"
  // is answered with "hi".
  rule.pattern = Sentence::Of({-1});
  rule.response_template = Sentence::Of({-1});
  rule.strength = 5;
  // The encoder receives a bare pointer, so the buffer must already have the size of a full
  // record.
  std::vector<unsigned char> bytes(kRuleRecordSize);
  EncodeRuleRecord(rule, bytes.data());
  data().WriteBytes("orvanel.ars", bytes);
  const CliResult result = Run({"explain", "hi"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 6u) << result.out;
  EXPECT_EQ(lines[5], "Best Response keeps id 4000 (surety 170)");
  EXPECT_NE(lines[4].find("<- kept"), std::string::npos) << lines[4];
  const auto explained = RunJson({"explain", "--json", "hi"});
  // A sole winner is still listed in "tied", as an array of one.
  EXPECT_EQ(explained["tied"], nlohmann::json::array({4000}));
  EXPECT_EQ(explained["kept"], 4000);
}

TEST_F(CommandsRespondTest, ExplainOnTheFuzzyMatcherWorkedExample) {
  Import(kFuzzyHistory);
  const auto explained = RunJson({"explain", "--json", "hi"});
  // Only the theories' own results are checked, not which is kept, since the random theory may
  // draw 40 or more.
  for (const int id : {200, 300}) {
    SCOPED_TRACE(id);
    const nlohmann::json* theory = TheoryWithId(explained, id);
    ASSERT_NE(theory, nullptr);
    EXPECT_EQ((*theory)["surety"], 40);
    EXPECT_EQ((*theory)["response"], "hello friend");
  }
  // No think has run and no rule was written, so the rules theory reports surety 0 and no words.
  const nlohmann::json* rules = TheoryWithId(explained, 4000);
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ((*rules)["surety"], 0);
  EXPECT_EQ((*rules)["words"], nlohmann::json::array());
}

TEST_F(CommandsRespondTest, ExplainReportsAResponseThatCannotBeRendered) {
  // A rule whose template refers to a position the input lacks answers with
  // the id 0, which names no word.
  Import("hi there\tyo\tgood\n");
  RuleRecord rule;
  rule.pattern = Sentence::Of({-1});
  // Position 2 does not exist in the one-word input "hi".
  rule.response_template = Sentence::Of({-2});
  rule.strength = 5;
  std::vector<unsigned char> bytes(kRuleRecordSize);
  EncodeRuleRecord(rule, bytes.data());
  data().WriteBytes("orvanel.ars", bytes);

  const auto explained = RunJson({"explain", "--json", "hi"});
  const nlohmann::json& theory = explained["theories"][3];
  EXPECT_EQ(theory["id"], 4000);
  // The failed rendering does not lower the surety; "error" simply takes the place of "response".
  EXPECT_EQ(theory["surety"], 170);
  EXPECT_EQ(theory["words"], nlohmann::json::array({0}));
  EXPECT_FALSE(theory.contains("response"));
  EXPECT_TRUE(theory.contains("error"));
}

TEST_F(CommandsRespondTest, AskAnswersWithOneOfTheTiedBestTheories) {
  LearnColours();
  const auto asked = RunJson({"ask", "--json", "my colour is pink"});
  EXPECT_EQ(asked["surety"], 160);
  // Either tied theory may be drawn, so each id is checked against its own reply.
  if (asked["id"] == 4000) {
    EXPECT_EQ(asked["response"], "i like pink");
    EXPECT_EQ(asked["words"], nlohmann::json::array({6, 7, 11}));
  } else {
    EXPECT_EQ(asked["id"], 300);
    EXPECT_EQ(asked["response"], "i like blue");
    EXPECT_EQ(asked["words"], nlohmann::json::array({6, 7, 8}));
  }
}

TEST_F(CommandsRespondTest, AskPrintsResponseThenSuretyAndId) {
  Import(kFuzzyHistory);
  const CliResult result = Run({"ask", "hi"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  int surety = 0;
  int id = 0;
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "surety %d, id %d", &surety, &id), 2)
      << lines[1];
  // Both fuzzy matchers answer with surety 40; the random theory wins only
  // with a draw of 40 or more.
  if (id == 100) {
    // The random theory's text is unpredictable, so only its surety is checked.
    EXPECT_GE(surety, 40);
  } else {
    EXPECT_TRUE(id == 200 || id == 300) << id;
    EXPECT_EQ(surety, 40);
    EXPECT_EQ(lines[0], "hello friend");
  }
}

TEST_F(CommandsRespondTest, NewWordsOfAQuestionJoinTheSavedDictionary) {
  ASSERT_EQ(Run({"ask", "Hello, world!"}).status, 0);
  ASSERT_EQ(Run({"explain", "brave new world"}).status, 0);
  const auto dict = RunJson({"dump", "dict", "--json"});
  std::vector<std::string> words;
  for (const auto& entry : dict) words.push_back(entry["word"]);
  // Words are lowercased, punctuation marks count as words, and order follows first appearance.
  // The second question adds only "brave" and "new", because "world" is already known.
  EXPECT_EQ(words, (std::vector<std::string>{"hello", ",", "world", "!",
                                             "brave", "new"}));
}

TEST_F(CommandsRespondTest, KnownWordsLeaveTheDictionaryFileUntouched) {
  Import(kFuzzyHistory);
  const auto before = data().ReadBytes("orvanel.dic");
  // Moving the time back an hour makes a rewrite visible even on a file system with coarse
  // timestamps.
  std::filesystem::last_write_time(
      data().File("orvanel.dic"),
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  // The stamp is read back because the file system may round the time it was given.
  const auto stamp =
      std::filesystem::last_write_time(data().File("orvanel.dic"));
  ASSERT_EQ(Run({"ask", "hi there"}).status, 0);
  // The time reveals a rewrite with identical bytes, which the content comparison below could not.
  EXPECT_EQ(std::filesystem::last_write_time(data().File("orvanel.dic")),
            stamp);
  EXPECT_EQ(data().ReadBytes("orvanel.dic"), before);
}

TEST_F(CommandsRespondTest, ADamagedDictionaryIsRefusedAndKept) {
  const std::vector<unsigned char> short_file(100, 0);
  data().WriteBytes("orvanel.dic", short_file);
  for (const char* command : {"ask", "explain"}) {
    SCOPED_TRACE(command);
    const CliResult result = Run({command, "hello"});
    EXPECT_EQ(result.status, 1);
    ASSERT_EQ(Lines(result.err).size(), 1u) << result.err;
    EXPECT_NE(result.err.find("orvanel.dic"), std::string::npos);
    EXPECT_NE(result.err.find("100 bytes"), std::string::npos);
    // Checked inside the loop, so explain also starts from the same damaged file that ask left
    // behind.
    EXPECT_EQ(data().ReadBytes("orvanel.dic"), short_file);
  }
}

TEST_F(CommandsRespondTest, ADamagedHistoryRecordEndsAskWithOneLine) {
  Import("hi\thello\tgood\n");
  std::vector<unsigned char> history = data().ReadBytes("orvanel.hst");
  // The layout offset is used as it stands, so this alters the first record, one above the limit.
  history[history_layout::kInput] = 31;  // Input.count above 30
  data().WriteBytes("orvanel.hst", history);
  const CliResult result = Run({"ask", "hi"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
  EXPECT_NE(result.err.find("check"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace orvanel::testing
