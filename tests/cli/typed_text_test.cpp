// Typed text in orvanel-cli: what cannot be read is named on standard
// error, a text in which nothing can be read is refused, import counts the
// lines it does not read in full, and --exact-text hands every text to the
// tokenizer as it is.
//
// Most inputs here are Cyrillic, Chinese or emoji, which no reading of
// typed text can fold, or plain ASCII, which it leaves alone, so these
// tests hold whatever folding the reading does. TypedTextEndToEndTest, at
// the end, asserts on folded results and runs only where the folding is
// built in.

#include "text/typed_text.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "support/typed_lines.h"

namespace orvanel::testing {
namespace {

constexpr char kReads[] =
    "can be read: Orvanel reads Latin letters, digits, "
    "- and '";

// The line the tool refuses `quoted` with.
std::string Refusal(const std::string& quoted, const std::string& field = "") {
  return "orvanel-cli: " + field + "nothing in '" + quoted + "' " + kReads +
         "\n";
}

std::string Warning(const std::string& named) {
  return "orvanel-cli: left out what cannot be read: " + named + "\n";
}

class TypedTextTest : public CliTest {
 protected:
  void TearDown() override {
    ::unsetenv("ORVANEL_RANDOM_SEED");
    CliTest::TearDown();
  }
};

// An input with nothing readable in it gets one sentence and status 1 and
// touches no file; one that lost part of itself is answered, with one
// warning naming what was left out.
TEST_F(TypedTextTest, AskAndExplainRefuseOrWarn) {
  static const struct {
    const char* input;
    int status;
    std::string err;
  } kCases[] = {
      {"Привет", 1, Refusal("Привет")},
      {"你好", 1, Refusal("你好")},
      {"🙂", 1, Refusal("🙂")},
      {"👍🏽", 1, Refusal("👍🏽")},
      {"Привет 你好 🙂 @", 1, Refusal("Привет 你好 🙂 @")},
      {"Привет, 你好", 0, Warning("'Привет', '你好'")},  // "," is a word
      {"hello Привет", 0, Warning("'Привет'")},
      {"你好 there 🙂", 0, Warning("'你好', '🙂'")},
      {"Привет!", 0, Warning("'Привет'")},  // "!" is a word
      {"hello there", 0, ""},
      // What the refusal quotes is escaped once, for the terminal.
      {"\xff", 1, Refusal("\\xff")},
      {"Привет\x1b", 1, Refusal("Привет\\x1b")},
  };
  for (const char* command : {"ask", "explain"}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(command) + " " + c.input);
      const std::vector<unsigned char> words = data().ReadBytes("orvanel.dic");
      const CliResult result = Run({command, c.input});
      EXPECT_EQ(result.status, c.status);
      EXPECT_EQ(result.err, c.err);
      if (c.status != 0) {
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(data().ReadBytes("orvanel.dic"), words);
      } else {
        EXPECT_NE(result.out, "");
      }
    }
  }
}

TEST_F(TypedTextTest, JsonOutputKeepsTheWarningOffStandardOutput) {
  const CliResult result = Run({"explain", "--json", "hello 你好"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, Warning("'你好'"));
  EXPECT_EQ(nlohmann::json::parse(result.out)["input"], nlohmann::json({1}));
}

TEST_F(TypedTextTest, AddRefusesTheSentenceThatHoldsNothingReadable) {
  static const struct {
    std::vector<std::string> args;
    std::string err;
  } kCases[] = {
      {{"--input", "Привет", "--response", "hi"},
       Refusal("Привет", "the input: ")},
      {{"--input", "hi", "--response", "你好"},
       Refusal("你好", "the response: ")},
      // Both: the input is named.
      {{"--input", "🙂", "--response", "你好"},
       Refusal("🙂", "the input: ")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args = {"add"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult result = Run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(data().Exists("orvanel.hst"));
    EXPECT_FALSE(data().Exists("orvanel.dic"));
  }
}

// One warning for the three texts; an alternate with nothing readable is
// no alternate.
TEST_F(TypedTextTest, AddWarnsOnceForEverythingLeftOut) {
  const CliResult result =
      Run({"add", "--input", "hi Привет", "--response", "yo 你好",
           "--alternate", "🙂", "--rating", "good"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, Warning("'Привет', '你好', '🙂'"));
  const auto history = RunJson({"dump", "history", "--json"});
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["input"]["text"], "hi");
  EXPECT_EQ(history[0]["response"]["text"], "yo");
  EXPECT_EQ(history[0]["alternate"]["words"], nlohmann::json::array());
}

TEST_F(TypedTextTest, AWarningNamesLongRunsCutAndManyRunsCounted) {
  std::string many;
  for (int i = 0; i < 12; ++i) many += "a 🙂 ";
  const CliResult result = Run({"ask", many});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string named;
  for (int i = 0; i < 10; ++i) named += std::string(i ? ", " : "") + "'🙂'";
  EXPECT_EQ(result.err, Warning(named + " and 2 more"));

  std::string long_run;
  for (int i = 0; i < 100; ++i) long_run += "ж";
  const CliResult refused = Run({"ask", long_run});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, Refusal(long_run.substr(0, 60 * 2) + "\xE2\x80\xA6"));
}

// With --exact-text the tool reads text as it always has: nothing is
// said, and "Привет" is an empty sentence like a blank one.
TEST_F(TypedTextTest, ExactTextReadsAsTheWindowReads) {
  ::setenv("ORVANEL_RANDOM_SEED", "7", 1);
  Import("hello\thi there\tgood\n");
  const CliResult blank = Run({"ask", " "});
  const CliResult exact = Run({"--exact-text", "ask", "Привет"});
  EXPECT_EQ(exact.status, 0);
  EXPECT_EQ(exact.err, "");
  EXPECT_EQ(exact.out, blank.out);

  const CliResult add = Run({"--exact-text", "add", "--input",
                             "hi Привет 🙂", "--response", "yo"});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.err, "");
  // An input that is only Cyrillic yields no word, as the window says.
  const CliResult empty =
      Run({"add", "--exact-text", "--input", "Привет", "--response", "yo"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err,
            "orvanel-cli: Will only add to history if valid input and "
            "response\n");
  ASSERT_EQ(HistoryRecords().size(), 2u);
}

// Exact text keeps the tokenizer's own reading of accents and curly
// apostrophes, whatever typed text makes of them.
TEST_F(TypedTextTest, ExactTextKeepsTheTokenizersReadingOfAccents) {
  const CliResult result = Run({"--exact-text", "add", "--input",
                                "Café au lait", "--response", "I’m fine"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto history = RunJson({"dump", "history", "--json"});
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["input"]["text"], "caf au lait");
  EXPECT_EQ(history[0]["response"]["text"], "i m fine");
}

TEST_F(TypedTextTest, HelpNamesTheOptions) {
  EXPECT_NE(RunBare({"--help"}).out.find("--exact-text"), std::string::npos);
  EXPECT_NE(RunBare({"import", "--help"}).out.find("--strict"),
            std::string::npos);
}

// ---- import ----

std::string Words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += i ? " w" : "w";
  return text;
}

const std::string kLossyFile =
    "hello\thi there\tgood\n"
    "Привет hello\tyo\tgood\n"
    "supercalifragilisticexpialidocious\tok\tfair\n"
    "# a comment\n" +
    Words(34) + "\tfine\tgood\n" + "hi\tyes\tgood\t🙂 there\n" + "ok\t你好 " +
    Words(31) + "\tpoor\n" + "bye\tsee you\tgood\n" +
    "yes\tno\tgood\t👍🏽\n";

const char kLossReport[] =
    "orvanel-cli: import: 6 lines are not read in full: 4 with text that "
    "cannot be read, 2 with a sentence of more than 30 words, 1 with a word "
    "of more than 20 letters\n"
    "<stdin>:2: left out what cannot be read: 'Привет'\n"
    "<stdin>:3: the input's word 'supercalifragilisticexpialidocious' "
    "keeps its first 20 letters\n"
    "<stdin>:5: the input has 34 words, only the first 30 are kept\n"
    "<stdin>:6: left out what cannot be read: '🙂'\n"
    "<stdin>:7: left out what cannot be read: '你好'; the response has "
    "31 words, only the first 30 are kept\n"
    "and 1 more line\n";

TEST_F(TypedTextTest, ImportCountsAndNamesTheLinesNotReadInFull) {
  const CliResult result = Run({"import", "-"}, kLossyFile);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Lines(result.out)[0].rfind("imported 8 records;", 0), 0u)
      << result.out;
  EXPECT_EQ(result.err, kLossReport);
  const auto history = RunJson({"dump", "history", "--json"});
  ASSERT_EQ(history.size(), 8u);
  EXPECT_EQ(history[1]["input"]["text"], "hello");
  EXPECT_EQ(history[2]["input"]["text"], "supercalifragilistic");
  EXPECT_EQ(history[4]["alternate"]["text"], "there");
  EXPECT_EQ(history[7]["alternate"]["words"], nlohmann::json::array());
}

TEST_F(TypedTextTest, ImportOfLinesReadInFullSaysNothingMore) {
  const CliResult result = Run({"import", "-"}, "hello\thi there\tgood\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

TEST_F(TypedTextTest, StrictImportRefusesTheFileAndChangesNothing) {
  Import("hello\thi there\tgood\n");
  const std::vector<unsigned char> history = data().ReadBytes("orvanel.hst");
  const std::vector<unsigned char> dictionary = data().ReadBytes("orvanel.dic");
  const CliResult result = Run({"import", "--strict", "-"}, kLossyFile);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "orvanel-cli: import: nothing imported: <stdin>: line 2 is "
            "not read in full (left out what cannot be read: 'Привет')\n");
  EXPECT_EQ(data().ReadBytes("orvanel.hst"), history);
  EXPECT_EQ(data().ReadBytes("orvanel.dic"), dictionary);

  // A long sentence is enough, in plain ASCII too.
  const CliResult ascii = Run({"import", "--strict", "-"},
                              "hi\tyo\tgood\n" + Words(31) + "\tok\tgood\n");
  EXPECT_EQ(ascii.status, 1);
  EXPECT_EQ(ascii.err,
            "orvanel-cli: import: nothing imported: <stdin>: line 2 is not "
            "read in full (the input has 31 words, only the first 30 are "
            "kept)\n");
  EXPECT_EQ(data().ReadBytes("orvanel.hst"), history);

  // A file read in full goes in.
  EXPECT_EQ(Run({"import", "--strict", "-"}, "hi\tyo\tgood\n").status, 0);
  EXPECT_EQ(HistoryRecords().size(), 2u);
}

TEST_F(TypedTextTest, ImportRefusesALineWhoseInputHasNothingReadable) {
  const CliResult result =
      Run({"import", "-"},
          "hello\thi\tgood\nПривет\thi\tgood\nhi\t🙂\tgood\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.err,
      "<stdin>:2: the input yields no word: nothing in \"Привет\" can "
      "be read (Will only add to history if valid input and response)\n"
      "<stdin>:3: the response yields no word: nothing in \"🙂\" can be "
      "read (Will only add to history if valid input and response)\n"
      "orvanel-cli: import: nothing imported: 2 bad lines\n");
  EXPECT_FALSE(data().Exists("orvanel.hst"));
}

// Exact text imports as it always has; what the tokenizer loses is still
// counted, since the lines are not read in full.
TEST_F(TypedTextTest, ExactTextImportReadsTheLinesAsTheyAre) {
  const CliResult result = Run({"--exact-text", "import", "-"},
                               "hi Привет\tyo\tgood\nПривет\thi\tgood\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "<stdin>:2: the input yields no word (Will only add to history if "
            "valid input and response)\n"
            "orvanel-cli: import: nothing imported: 1 bad line\n");

  const CliResult good =
      Run({"--exact-text", "import", "-"}, "hi Привет\tyo\tgood\n");
  ASSERT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err,
            "orvanel-cli: import: 1 line is not read in full: 1 with text "
            "that cannot be read\n"
            "<stdin>:1: left out what cannot be read: 'Привет'\n");
}

// ---- chat ----

// From a pipe, a refused sentence's rating and alternate lines are read
// and passed over, so the exchange after it is read right.
TEST_F(TypedTextTest, PipedChatGoesOnPastARefusedSentence) {
  const CliResult result =
      Run({"chat"},
          "hello there\ng\nhi friend\nПривет\nf\nsome alternate\n"
          "how are you\np\n\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "orvanel-cli: chat: line 4: nothing in 'Привет' " +
                            std::string(kReads) + "\n");
  const auto history = RunJson({"dump", "history", "--json"});
  ASSERT_EQ(history.size(), 2u) << result.out;
  EXPECT_EQ(history[0]["input"]["text"], "hello there");
  EXPECT_EQ(history[0]["rating_name"], "good");
  EXPECT_EQ(history[0]["alternate"]["text"], "hi friend");
  EXPECT_EQ(history[1]["input"]["text"], "how are you");
  EXPECT_EQ(history[1]["rating_name"], "poor");
  EXPECT_EQ(history[1]["alternate"]["words"], nlohmann::json::array());
}

TEST_F(TypedTextTest, PipedChatPassesOverASkippedRefusedExchange) {
  // "s" has no alternate line after it, refused or not.
  const CliResult result = Run({"chat"}, "你好\ns\nhi\nf\n\n");
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<HistoryRecord> records = HistoryRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].rating, kFair);

  // A rating line that is no rating still ends the chat.
  const CliResult bad = Run({"chat"}, "你好\nhello\n\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("line 2: \"hello\" is not a rating"),
            std::string::npos)
      << bad.err;
}

TEST_F(TypedTextTest, ChatWarnsWithTheLineOfWhatItLeftOut) {
  const CliResult result = Run({"chat"}, "hello 你好\ng\nthere 🙂\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(
      result.err,
      "orvanel-cli: chat: line 1: left out what cannot be read: '你好'\n"
      "orvanel-cli: chat: line 3: left out what cannot be read: '🙂'\n");
  const auto history = RunJson({"dump", "history", "--json"});
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["input"]["text"], "hello");
  EXPECT_EQ(history[0]["alternate"]["text"], "there");
}

// Every line of the typed-text table, through "ask": answered as it is when
// nothing was left out, answered with the one warning when something was,
// refused when nothing can be read.
TEST_F(TypedTextTest, AskWarnsOrRefusesEveryTypedLineOfTheTable) {
  for (const testing::TypedLine& line : testing::kTypedLines) {
    SCOPED_TRACE(line.typed);
    const CliResult result = Run({"ask", line.typed});
    const bool refused = line.stored.empty() && !line.dropped.empty();
    if (refused) {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err,
                "orvanel-cli: " + NothingReadable(line.typed) + "\n");
    } else if (!line.dropped.empty()) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err,
                "orvanel-cli: " + DroppedWarning(line.dropped) + "\n");
    } else {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
    }
  }
}

// ---- with the folding ----

// Folded results: accented letters and typographic marks read as the words
// meant, from the command line to the files.
using TypedTextEndToEndTest = CliTest;

TEST_F(TypedTextEndToEndTest, AddStoresTheWordsPeopleMeant) {
  const CliResult result =
      Run({"add", "--input", "Café au lait", "--response", "I’m fine"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const auto history = RunJson({"dump", "history", "--json"});
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["input"]["text"], "cafe au lait");
  EXPECT_EQ(history[0]["response"]["text"], "i'm fine");
}

TEST_F(TypedTextEndToEndTest, ImportCountsNoLossForFoldedText) {
  const CliResult result =
      Run({"import", "-"}, "Straße\tnaïve Ünïcödé\tgood\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const auto history = RunJson({"dump", "history", "--json"});
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["input"]["text"], "strasse");
  EXPECT_EQ(history[0]["response"]["text"], "naive unicode");
}

TEST_F(TypedTextEndToEndTest, AskAnswersFoldedTextWithoutAWord) {
  const CliResult result = Run({"ask", "“Hello” — café"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace orvanel::testing
