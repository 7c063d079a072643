// add, import, export and forget.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "file_safety_support.h"
#include "records/dictionary.h"

namespace orvanel::testing {
namespace {

// Runs the history commands against the directory behind data(). What one Run leaves in its files
// is what the next Run meets, so the order of the commands within a test matters. The helpers read
// the result back through the program's own dump command, so a test using them depends on dump as
// well as on the command it checks.
class CommandsHistoryTest : public CliTest {
 protected:
  // The history as "dump history --json" shows it.
  nlohmann::json History() { return RunJson({"dump", "history", "--json"}); }

  // Collects the words in the order dump lists them. AddMakesTheRecordLikeAddToHistory relies on
  // that being id order: the first word returned is the one its sentences call 1.
  std::vector<std::string> DictionaryWords() {
    std::vector<std::string> words;
    for (const auto& entry : RunJson({"dump", "dict", "--json"})) {
      words.push_back(entry["word"]);
    }
    return words;
  }
};

// ---- add ----

TEST_F(CommandsHistoryTest, AddMakesTheRecordLikeAddToHistory) {
  // Mixed case and a "!" joined to its word show the text being normalised: the output is lower
  // case, and "!" becomes a word of its own.
  const CliResult result =
      Run({"add", "--input", "My colour is red", "--response", "Red is nice",
           "--alternate", "I like red!", "--rating", "poor", "--id", "300"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "added #0  poor     my colour is red  =>  red is nice   "
            "alternate: i like red!   id 300\n");
  // Words get their ids in the order input, response, alternate.
  EXPECT_EQ(DictionaryWords(),
            (std::vector<std::string>{"my", "colour", "is", "red", "nice", "i",
                                      "like", "!"}));
  // The ids show words being reused. The input makes my=1, colour=2, is=3 and red=4; the response
  // reuses 4 and 3 and adds nice=5; the alternate adds i=6 and like=7, reuses 4, and adds !=8.
  const std::vector<HistoryRecord> records = HistoryRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].input, Sentence::Of({1, 2, 3, 4}));
  EXPECT_EQ(records[0].response, Sentence::Of({4, 3, 5}));
  EXPECT_EQ(records[0].alternate, Sentence::Of({6, 7, 4, 8}));
  EXPECT_EQ(records[0].rating, kPoor);
  EXPECT_EQ(records[0].response_id, 300);
}

TEST_F(CommandsHistoryTest, AddDefaultsToNeutralNoAlternateAndIdZero) {
  ASSERT_EQ(Run({"add", "--input", "hi", "--response", "hello"}).status, 0);
  const std::vector<HistoryRecord> records = HistoryRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].rating, kNeutral);
  EXPECT_EQ(records[0].response_id, 0);
  // An alternate that was not given is stored as a sentence of no words, so a count of 0 is how a
  // reader of the record recognises it.
  EXPECT_EQ(records[0].alternate.count, 0);
}

TEST_F(CommandsHistoryTest, AddTakesARatingByNameInAnyCaseOrByDigit) {
  // The digits cover both ends of the scale, 0 for bad and 4 for good; 5, tried after the loop, is
  // the first value beyond it.
  static const struct {
    const char* text;
    uint8_t rating;
  } kCases[] = {{"bad", kBad},   {"Poor", kPoor}, {"NEUTRAL", kNeutral},
                {"fair", kFair}, {"good", kGood}, {"0", kBad},
                {"4", kGood}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(
        Run({"add", "--input", "hi", "--response", "yo", "--rating", c.text})
            .status,
        0);
    // Every case adds to the same history, so the record just made is the last one and the earlier
    // ones stay in front of it.
    EXPECT_EQ(HistoryRecords().back().rating, c.rating);
  }
  // An unknown rating is a usage error with status 2, unlike an input without words, which gives
  // status 1.
  const CliResult five =
      Run({"add", "--input", "hi", "--response", "yo", "--rating", "5"});
  EXPECT_EQ(five.status, 2);
}

TEST_F(CommandsHistoryTest, AddRefusesAnInputOrResponseWithoutWords) {
  // Three ways to yield no word: an empty text, blanks alone, and characters that the splitter
  // drops. Each case spoils one side only, so either side is enough for a refusal.
  static const struct {
    const char* input;
    const char* response;
  } kCases[] = {{"", "hello"}, {"hi", "   "}, {"+++", "hello"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.input) + "|" + c.response);
    const CliResult result = Run({"add", "--input", c.input, "--response",
                                  c.response, "--alternate", "kept anyway"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "orvanel-cli: Will only add to history if valid input and "
              "response\n");
    // The history must stay empty after each case, since a record let through by one case would
    // also be seen by the next.
    EXPECT_TRUE(HistoryRecords().empty());
  }
  // As in the window, the words typed joined the dictionary all the same.
  const std::vector<std::string> words = DictionaryWords();
  // The first case has an empty input, so its response supplies the first word of the dictionary.
  // "kept" comes from the alternate, which shows that all three texts are split before the
  // refusal.
  EXPECT_EQ(words.front(), "hello");
  EXPECT_NE(std::find(words.begin(), words.end(), "kept"), words.end());
}

// ---- import ----

TEST_F(CommandsHistoryTest, ImportAddsEveryLineAndReportsNewWords) {
  // The file name "-" makes import read standard input, which Run fills from its second argument.
  const CliResult result = Run({"import", "-"}, kMiningHistory);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "imported 5 records; the dictionary got 10 new words (10 of 5000 "
            "in use)\n");
  const nlohmann::json history = History();
  ASSERT_EQ(history.size(), 5u);
  EXPECT_EQ(history[2]["input"]["text"], "my colour is green");
  EXPECT_EQ(history[2]["rating_name"], "good");
  EXPECT_EQ(history[4]["alternate"]["text"], "i like blue");
}

TEST_F(CommandsHistoryTest, ImportReadsAFileAndSkipsCommentsBlanksAndCr) {
  // The comment, the empty line and the line of blanks must all be skipped, with or without a
  // carriage return. The first record also ends in one, which has to go before the id is read, or
  // "200" would not parse as a number.
  const std::string lines =
      "# a comment\r\n"
      "\r\n"
      "   \t \n"
      "hi\thello\t3\t\t200\r\n"
      "bye\tsee you\tBad\tgood bye\t-7\n";
  data().WriteBytes("in.tsv",
                    std::vector<unsigned char>(lines.begin(), lines.end()));
  const CliResult result = Run({"import", data().File("in.tsv")});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<HistoryRecord> records = HistoryRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].rating, kFair);
  EXPECT_EQ(records[0].response_id, 200);
  // Two tabs in a row leave the alternate empty but keep the id in the fifth field. An empty field
  // is therefore a missing alternate and not an error.
  EXPECT_EQ(records[0].alternate.count, 0);
  EXPECT_EQ(records[1].rating, kBad);
  // Ids may be negative, and a rating may be written as a digit or as a name in any case, just as
  // for add.
  EXPECT_EQ(records[1].response_id, -7);
  EXPECT_EQ(records[1].alternate.count, 2);
}

TEST_F(CommandsHistoryTest, ABadImportReportsEveryBadLineAndAddsNothing) {
  // Each bad line breaks one rule: the number of fields, the rating, a text without words, or the
  // id. Comments count towards the numbering although they are skipped, so the errors name the
  // lines as an editor shows them.
  const std::string lines =
      "hi\thello\tgood\n"                  // 1 fine
      "just one field\n"                   // 2
      "hi\thello\tsplendid\n"              // 3
      "# comment\n"                        // 4 skipped
      "\thello\tgood\n"                    // 5
      "hi\t???+\tgood\n"                   // 6 fine: "?" is a word
      "hi\t+++\tgood\n"                    // 7
      "hi\thello\tgood\tyo\t12x\n"         // 8
      "hi\thello\tgood\tyo\t9999999999\n"  // 9
      "a\tb\tgood\tc\t1\textra\n";         // 10
  const CliResult result = Run({"import", "-"}, lines);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.empty());
  static const struct {
    const char* start;
    const char* reason;
  } kExpected[] = {
      {"<stdin>:2: ", "found 1"},
      {"<stdin>:3: ", "rating \"splendid\""},
      {"<stdin>:5: ", "the input yields no word"},
      {"<stdin>:7: ", "the response yields no word"},
      {"<stdin>:8: ", "id \"12x\""},
      {"<stdin>:9: ", "id \"9999999999\""},
      {"<stdin>:10: ", "found 6"},
      {"orvanel-cli: import: nothing imported: ", "7 bad lines"},
  };
  // There is one error per bad line, in file order, and then the summary: 7 + 1 = 8 lines. The
  // size is asserted first because the loop uses the same index for both lists.
  const std::vector<std::string> err = Lines(result.err);
  ASSERT_EQ(err.size(), std::size(kExpected)) << result.err;
  for (size_t i = 0; i < err.size(); ++i) {
    SCOPED_TRACE(err[i]);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(err[i].rfind(kExpected[i].start, 0), 0u);
    EXPECT_NE(err[i].find(kExpected[i].reason), std::string::npos);
  }
  // The two good lines must leave no trace either: neither file is even created, so the check of
  // all lines comes before the first write.
  EXPECT_FALSE(data().Exists("orvanel.hst"));
  EXPECT_FALSE(data().Exists("orvanel.dic"));
}

TEST_F(CommandsHistoryTest, ImportOfAMissingFileFailsWithOneLine) {
  const CliResult result = Run({"import", data().File("missing.tsv")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(Lines(result.err).size(), 1u);
  EXPECT_NE(result.err.find("missing.tsv: cannot open"), std::string::npos);
}

// Lines of 30 new words each, all but the first word new: enough lines
// overflow the 5000-word dictionary.
std::string ManyNewWords(int lines) {
  // Only the first line brings "known" and "ok"; every line brings 29 words of its own. After n
  // lines the dictionary holds 2 + 29n words, so 172 lines give 4990 and 175 would give 5077. The
  // tests below depend on these sums, so a change to the text here changes their expected numbers.
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "known";
    for (int k = 0; k < 29; ++k) {
      text += " w" + std::to_string(i) + "x" + std::to_string(k);
    }
    text += "\tok\tgood\n";
  }
  return text;
}

TEST_F(CommandsHistoryTest, ImportSaysClearlyWhenTheFullDictionaryDropsWords) {
  // 1 + 1 + 175 * 29 = 5077 words for a dictionary of 5000.
  const CliResult result = Run({"import", "-"}, ManyNewWords(175));
  // Dropped words are a warning and not a failure: the status stays 0, all 175 records are added,
  // and the loss is told on the error stream.
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("imported 175 records"), std::string::npos);
  EXPECT_NE(result.out.find("(5000 of 5000 in use)"), std::string::npos);
  // The 77 are the 19 words of the line numbered 172 that no longer fit, x10 to x28, and all 29 of
  // each of the two lines after it: 19 + 29 + 29.
  EXPECT_NE(result.err.find("the dictionary is full (5000 words): 77 new "
                            "words were dropped"),
            std::string::npos)
      << result.err;
  // Line 172 fills the dictionary with its first ten new words.
  EXPECT_NE(result.err.find("dropped from the sentences: w172x10, w172x11, "),
            std::string::npos)
      << result.err;
  EXPECT_EQ(data().Size("orvanel.dic"), kDictionaryFileSize);
  // The last line keeps its record because one known word survives. Losing every word is a
  // different case, which refuses the whole import.
  EXPECT_EQ(HistoryRecords().back().input.count, 1);  // only "known" is left
}

TEST_F(CommandsHistoryTest, ImportAddsNothingWhenAFullDictionaryEmptiesALine) {
  Import(ManyNewWords(172));  // 4990 words
  // Taken after the preparing import, so the comparison at the end covers only what the refused
  // import does.
  const auto dictionary = data().ReadBytes("orvanel.dic");
  // The first line fills the dictionary; nothing is left for the second.
  const CliResult result =
      Run({"import", "-"},
          "n1 n2 n3 n4 n5 n6 n7 n8 n9 n10 n11 n12\tok\tgood\n"
          "totally fresh\tok\tgood\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("<stdin>:2: the input lost every word"),
            std::string::npos)
      << result.err;
  // The first line could have been stored with n1 to n10, yet it is not added, and those ten words
  // are not in the saved dictionary. Records and words are kept or refused together.
  EXPECT_EQ(HistoryRecords().size(), 172u);
  EXPECT_EQ(data().ReadBytes("orvanel.dic"), dictionary);
}

// A bad line far down a long file, found by the check of every line or
// only once the dictionary fills, still leaves both files as they were.
TEST_F(CommandsHistoryTest, ABadLineAfterThousandsOfGoodOnesAddsNothing) {
  static const struct {
    const char* name;
    const char* bad_lines;  // put after 3000 good lines
    const char* error;
  } kCases[] = {
      {"a line the check refuses", "hi\thello\tsplendid\n",
       "lessons.tsv:3001: rating \"splendid\""},
      {"a line a full dictionary empties",
       "n1 n2 n3 n4 n5 n6\tok\tgood\n"  // fills the dictionary
       "totally fresh\tok\tgood\n",
       "lessons.tsv:3002: the input lost every word"},
  };
  // Both cases start from 4990 words, and the second needs that exactly: four words from the good
  // lines make 4994, n1 to n6 make 5000, and "totally fresh" finds no room. The first case must
  // leave the files alone for this sum to hold.
  Import(ManyNewWords(172));  // 4990 words
  const auto history = data().ReadBytes("orvanel.hst");
  const auto dictionary = data().ReadBytes("orvanel.dic");
  TempDir files;
  const std::string lessons = files.File("lessons.tsv");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The good lines bring four new words, those after the bad ones none.
    const std::string text = GeneratedImportLines(3000, 4) + c.bad_lines +
                             GeneratedImportLines(1000, 4);
    files.WriteBytes("lessons.tsv",
                     std::vector<unsigned char>(text.begin(), text.end()));
    const CliResult result = Run({"import", lessons});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_NE(result.err.find(files.path() + "/" + c.error), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("nothing imported: 1 bad line\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(data().ReadBytes("orvanel.hst"), history);
    EXPECT_EQ(data().ReadBytes("orvanel.dic"), dictionary);
  }
}

// Runs `command` with sh and returns its exit status.
int RunShell(const std::string& command) {
  // The text goes to the shell as it is, so callers put their own quotes around paths. In a
  // pipeline the status is that of the last command.
  const int status = std::system(command.c_str());
  // A command ended by a signal has no exit status; -1 stands for that and equals no status a
  // command can return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CommandsHistoryTest, ImportFromAPipeWritesWhatImportFromAFileWrites) {
  // 3000 generated lines and the five of the example give 3005 records, and 400 + 10 give 410
  // words. The comment between them adds to neither.
  const std::string text = GeneratedImportLines(3000, 400) +
                           "# and the worked example\n" + kMiningHistory;
  TempDir files;
  files.WriteBytes("lessons.tsv",
                   std::vector<unsigned char>(text.begin(), text.end()));
  const CliResult from_file = Run({"import", files.File("lessons.tsv")});
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  EXPECT_EQ(from_file.out,
            "imported 3005 records; the dictionary got 410 new words (410 of "
            "5000 in use)\n");

  TempDir piped;
  // cat makes standard input a real pipe, which has no size and cannot be rewound, so import must
  // manage with a single pass over it. The error stream joins the output, so an unexpected warning
  // would also break the comparison below.
  ASSERT_EQ(RunShell("cat '" + files.File("lessons.tsv") + "' | '" +
                     ORVANEL_CLI_PATH + "' --dir '" + piped.path() +
                     "' import - >'" + files.File("out") + "' 2>&1"),
            0)
      << ReadFileText(files.File("out"));
  EXPECT_EQ(ReadFileText(files.File("out")), from_file.out);
  EXPECT_EQ(piped.ReadBytes("orvanel.hst"), data().ReadBytes("orvanel.hst"));
  EXPECT_EQ(piped.ReadBytes("orvanel.dic"), data().ReadBytes("orvanel.dic"));
}

TEST_F(CommandsHistoryTest, ImportSaysWhenStandardInputCannotBeRead) {
  TempDir files;
  // Standard input is a directory: it opens, but every read fails.
  EXPECT_EQ(RunShell("'" + std::string(ORVANEL_CLI_PATH) + "' --dir '" +
                     data().path() + "' import - <'" + files.path() + "' 2>'" +
                     files.File("err") + "'"),
            1);
  // The whole error text is compared, so the system's reason must be there and the failed read
  // must not pass for an empty input, which would look like success.
  EXPECT_EQ(ReadFileText(files.File("err")),
            "orvanel-cli: <stdin>: cannot read: Is a directory\n");
  EXPECT_FALSE(data().Exists("orvanel.hst"));
}

// ---- export ----

TEST_F(CommandsHistoryTest, ExportThenImportIntoAnEmptyDirectoryRoundTrips) {
  // Together the records cover an alternate that is present or absent, ids that are zero, positive
  // or negative, and punctuation.
  Import(kMiningHistory);
  ASSERT_EQ(Run({"add", "--input", "Why?", "--response", "Because, well.",
                 "--rating", "fair", "--id", "4001"})
                .status,
            0);
  ASSERT_EQ(Run({"add", "--input", "no alternate", "--response", "but an id",
                 "--id", "-5"})
                .status,
            0);
  const CliResult first = Run({"export"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(Lines(first.out).size(), 7u);
  // Export writes the stored words and not the text as typed: lower case, with the comma standing
  // alone. The two tabs keep the place of the missing alternate, so 4001 is still read as the id.
  EXPECT_NE(first.out.find("why?\tbecause , well.\tfair\t\t4001\n"),
            std::string::npos)
      << first.out;

  // RunBare is given its own --dir, so the second history starts empty and shares nothing with the
  // first.
  TempDir other;
  const CliResult imported =
      RunBare({"--dir", other.path(), "import", "-"}, first.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  const CliResult second = RunBare({"--dir", other.path(), "export"});
  ASSERT_EQ(second.status, 0) << second.err;
  // The two exports are compared with each other because the typed text is already normalised in
  // the first; from then on, another round must change nothing.
  EXPECT_EQ(second.out, first.out);
}

TEST_F(CommandsHistoryTest, ExportJsonPrintsOneObjectPerRecord) {
  Import(kFuzzyHistory);
  const CliResult result = Run({"export", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 3u);
  // Each line is parsed alone, so it has to be a complete object. Unlike in the dump, the
  // sentences are plain strings here and the rating is its name.
  const auto last = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(last, nlohmann::json({{"index", 2},
                                  {"input", "hi you"},
                                  {"response", "go away"},
                                  {"rating", "bad"},
                                  {"alternate", "hello friend"},
                                  {"id", 0}}));
}

TEST_F(CommandsHistoryTest, ExportOfNoHistoryIsEmptyAndCreatesNothing) {
  const CliResult result = Run({"export"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out.empty());
  EXPECT_FALSE(data().Exists("orvanel.hst"));
}

TEST_F(CommandsHistoryTest, ExportRefusesARecordItCannotWrite) {
  Import(kFuzzyHistory);
  std::vector<unsigned char> history = data().ReadBytes("orvanel.hst");
  // Sets the rating byte of record 1, the second record, to a value above the highest rating, 4.
  // Record 0 stays sound.
  history[kHistoryRecordSize + history_layout::kRating] = 9;
  data().WriteBytes("orvanel.hst", history);
  const CliResult result = Run({"export"});
  EXPECT_EQ(result.status, 1);
  // Nothing is printed, not even the sound record 0, so a reader of the output never takes half an
  // export for a whole one.
  EXPECT_TRUE(result.out.empty());
  EXPECT_NE(result.err.find("record 1 field Rating: 9 is above 4"),
            std::string::npos)
      << result.err;
}

// ---- forget ----

TEST_F(CommandsHistoryTest, ForgetRemovesTheGivenRecordsAndKeepsTheRest) {
  Import(kMiningHistory);
  const std::vector<HistoryRecord> before = HistoryRecords();
  // The indexes come out of order and one comes twice. The report is in ascending order and names
  // each record once, and every index means the position before anything was removed.
  const CliResult result = Run({"forget", "3", "1", "3"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines[0].rfind("removed #1  bad      my colour is blue", 0), 0u);
  EXPECT_EQ(lines[1].rfind("removed #3  bad      my colour is green", 0), 0u);
  EXPECT_NE(lines[2].find("now holds 3 records"), std::string::npos);
  EXPECT_NE(lines[2].find("think"), std::string::npos);
  // Removing 1 and 3 of five records leaves 0, 2 and 4 in their old order.
  EXPECT_EQ(HistoryRecords(),
            (std::vector<HistoryRecord>{before[0], before[2], before[4]}));
  EXPECT_FALSE(data().Exists("orvanel.hst.tmp"));
}

TEST_F(CommandsHistoryTest, ForgetEveryRecordLeavesAnEmptyHistory) {
  Import(kFuzzyHistory);
  // If the records moved up after each removal, index 2 would be out of range by its turn; all
  // three work because they refer to the history as it was.
  ASSERT_EQ(Run({"forget", "0", "1", "2"}).status, 0);
  // The file stays, with a size of 0, and is not deleted.
  EXPECT_EQ(data().Size("orvanel.hst"), 0u);
}

TEST_F(CommandsHistoryTest, ForgetRefusesAnIndexOutOfRange) {
  Import(kFuzzyHistory);
  const auto history = data().ReadBytes("orvanel.hst");
  // Past the end of the history, or no index at all (a usage error).
  static const struct {
    const char* index;
    int status;
    const char* reason;
  } kCases[] = {
      {"3", 1, "index 3 is out of range: the history holds 3 records (0..2)"},
      {"-1", 2,
       "the index: \"-1\" is not a whole number from 0 to 2147483647 in "
       "decimal digits"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.index);
    // The valid index 0 comes first, so the unchanged bytes checked below show that all indexes
    // are checked before any record is removed.
    const CliResult result = Run({"forget", "0", c.index});
    EXPECT_EQ(result.status, c.status);
    // A usage error prints a second line after the reason; a refusal with status 1 prints the
    // reason alone.
    EXPECT_EQ(Lines(result.err).size(), c.status == 2 ? 2u : 1u);
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_EQ(data().ReadBytes("orvanel.hst"), history);
  }
}

TEST_F(CommandsHistoryTest, ForgetRefusesADamagedHistory) {
  Import(kFuzzyHistory);
  const std::vector<unsigned char> whole = data().ReadBytes("orvanel.hst");
  std::vector<unsigned char> partial = whole;
  // Two extra bytes after the last whole record make the file size no multiple of the record size.
  partial.push_back(7);
  partial.push_back(7);
  std::vector<unsigned char> long_sentence = whole;
  // Gives the alternate of record 1 a count of 40, above the limit of 30 words in a sentence,
  // while the file size stays right. Only a look inside the records finds this.
  long_sentence[kHistoryRecordSize + history_layout::kAlternate] = 40;
  static const struct {
    const char* name;
    const std::vector<unsigned char>* bytes;
    const char* reason;
  } kCases[] = {
      {"trailing partial record", &partial, "partial record of 2 bytes"},
      {"count above 30", &long_sentence, "record 1 field Alternate.count"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    data().WriteBytes("orvanel.hst", *c.bytes);
    // Record 0 is sound in both cases, yet removing it is refused: the whole history is checked,
    // not just the records named.
    const CliResult result = Run({"forget", "0"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.err).size(), 1u);
    EXPECT_NE(result.err.find("damaged"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_EQ(data().ReadBytes("orvanel.hst"), *c.bytes);
  }
}

// forget replaces the history with a new file, which a hard link would not
// follow: it refuses, and every name keeps the one history.
TEST_F(CommandsHistoryTest, ForgetRefusesAHistoryWithHardLinks) {
  // The count in the message includes the history's own name, so one extra link gives 2 and two
  // give 3.
  static const struct {
    const char* name;
    std::vector<std::string> links;  // other names of the history
    const char* reason;
  } kCases[] = {
      {"one other name", {"copy.hst"}, "has 2 hard links"},
      {"two other names", {"copy.hst", "backup.hst"}, "has 3 hard links"},
  };
  Import(kFuzzyHistory);
  const std::string history = data().File("orvanel.hst");
  const auto bytes = data().ReadBytes("orvanel.hst");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& link : c.links) {
      ASSERT_EQ(::link(history.c_str(), data().File(link).c_str()), 0);
    }
    struct stat before;
    ASSERT_EQ(::stat(history.c_str(), &before), 0);
    const CliResult result = Run({"forget", "0"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    EXPECT_NE(result.err.find(history + ": the history file " + c.reason),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("nothing removed"), std::string::npos)
        << result.err;
    // Each extra name is removed once it has been checked. The next case needs to start from a
    // single name, or making "copy.hst" again would fail and its link count would be wrong.
    for (const std::string& link : c.links) {
      struct stat after;
      ASSERT_EQ(::stat(data().File(link).c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino) << link << " lost its link";
      EXPECT_EQ(data().ReadBytes(link), bytes) << link;
      ::unlink(data().File(link).c_str());
    }
    // The history's own name must be read as well: had a shorter file been put in its place, the
    // other names would still show the old bytes.
    EXPECT_EQ(data().ReadBytes("orvanel.hst"), bytes);
  }
  // With its one name again, it is forgotten as usual.
  EXPECT_EQ(Run({"forget", "0"}).status, 0);
  EXPECT_EQ(HistoryRecords().size(), 2u);
}

}  // namespace
}  // namespace orvanel::testing
