// chat, driven through standard input: three lines per exchange.

#include <string>
#include <vector>

#include "cli_test_support.h"

namespace orvanel::testing {
namespace {

class CommandsChatTest : public CliTest {};

TEST_F(CommandsChatTest, OneExchangeIsRatedAndAddedWithItsAlternate) {
  const CliResult result = Run({"chat"}, "Hello there\ng\nHi, friend!\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  const std::string& response = lines[0];
  int surety = 0;
  int id = 0;
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "  surety %d, id %d", &surety, &id),
            2)
      << lines[1];
  EXPECT_EQ(lines[2], "  added as record 0 (good)");

  // The record is the one "Add To History" makes from what was shown.
  const auto history = RunJson({"dump", "history", "--json"});
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["input"]["text"], "hello there");
  EXPECT_EQ(history[0]["response"]["text"], response);
  EXPECT_EQ(history[0]["rating_name"], "good");
  EXPECT_EQ(history[0]["alternate"]["text"], "hi , friend!");
  EXPECT_EQ(history[0]["id"], id);
}

TEST_F(CommandsChatTest, EnterKeepsNeutralAndSkipAddsNothing) {
  const CliResult result = Run({"chat"}, "hi\n\n\nyo\ns\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<HistoryRecord> records = HistoryRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].rating, kNeutral);
  EXPECT_EQ(records[0].alternate.count, 0);
}

TEST_F(CommandsChatTest, EveryRatingSpellingIsTaken) {
  static const struct {
    const char* answer;
    uint8_t rating;
  } kCases[] = {{"b", kBad}, {"P", kPoor}, {"fair", kFair}, {"4", kGood}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    const CliResult result =
        Run({"chat"}, std::string("hi\n") + c.answer + "\n\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(HistoryRecords().back().rating, c.rating);
  }
}

// From a pipe nobody can answer again: reading on would take the next
// sentence for the alternate and store a wrong record.
TEST_F(CommandsChatTest, APipedLineThatIsNoRatingEndsTheChat) {
  const CliResult result =
      Run({"chat"}, "hi\ngood\n\nhow are you\ngreat\nfine thanks\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "orvanel-cli: chat: line 5: \"great\" is not a rating (b, p, n, "
            "f, g, Enter for neutral, or s to skip); the chat ends here\n");
  const std::vector<HistoryRecord> records = HistoryRecords();
  ASSERT_EQ(records.size(), 1u);  // the exchange before it
  EXPECT_EQ(records[0].rating, kGood);
}

TEST_F(CommandsChatTest, EndOfInputBeforeTheRatingAddsNothingButKeepsWords) {
  const CliResult result = Run({"chat"}, "brand new words\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(HistoryRecords().empty());
  const auto dict = RunJson({"dump", "dict", "--json"});
  ASSERT_EQ(dict.size(), 3u);
  EXPECT_EQ(dict[0]["word"], "brand");
}

TEST_F(CommandsChatTest, WildAnswersForTheLastSentence) {
  // Every theory has an answer to "hello", so whichever Wild Response
  // draws answers with words: the fuzzy matchers from the history, the
  // rules theory from a rule that echoes one-word inputs.
  Import("hello\thi there\tgood\n");
  RuleRecord echo;
  echo.pattern = Sentence::Of({-1});
  echo.response_template = Sentence::Of({-1});
  std::vector<unsigned char> rules(kRuleRecordSize);
  EncodeRuleRecord(echo, rules.data());
  data().WriteBytes("orvanel.ars", rules);

  const CliResult result = Run({"chat"}, "hello\ns\n:wild\nf\n\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<HistoryRecord> records = HistoryRecords();
  ASSERT_EQ(records.size(), 2u) << result.out;
  EXPECT_EQ(records[1].input, Sentence::Of({1}));
  EXPECT_EQ(records[1].rating, kFair);
}

TEST_F(CommandsChatTest, ChatCommandsAnswerAndQuitEndsTheChat) {
  const CliResult result =
      Run({"chat"}, ":help\n:stop\n:nonsense\n:quit\nnever read\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(":think"), std::string::npos);
  EXPECT_NE(result.out.find("Ctrl-C stops a running :think"),
            std::string::npos);
  EXPECT_NE(result.out.find("unknown chat command :nonsense"),
            std::string::npos);
  EXPECT_FALSE(data().Exists("orvanel.dic"));  // "never read" was not
}

TEST_F(CommandsChatTest, ThinkInsideAChatMinesTheHistory) {
  Import(kMiningHistory);
  const CliResult result = Run({"chat"}, ":think\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "  rules appended: 1, rules rescored: 1\n");
}

}  // namespace
}  // namespace orvanel::testing
