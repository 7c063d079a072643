// The tool as a whole: help, usage errors and the --dir option.

#include <regex>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace orvanel::testing {
namespace {

// Adds nothing to CliTest; it only gives these tests a suite name of their own.
class CliMainTest : public CliTest {};

TEST_F(CliMainTest, HelpOnTheToolListsEveryCommand) {
  const CliResult result = RunBare({"--help"});
  EXPECT_EQ(result.status, 0);
  for (const char* command : {"ask", "explain", "chat", "add", "import",
                              "export", "think", "dump", "forget", "check"}) {
    EXPECT_NE(result.out.find(command), std::string::npos) << command;
  }
}

TEST_F(CliMainTest, EveryCommandHasHelp) {
  for (const char* command : {"ask", "explain", "chat", "add", "import",
                              "export", "think", "dump", "forget", "check"}) {
    SCOPED_TRACE(command);
    const CliResult result = RunBare({command, "--help"});
    EXPECT_EQ(result.status, 0);
    // Searches for the program name followed by the command, so that the command's name turning up
    // alone in some other sentence is not enough.
    EXPECT_NE(result.out.find(std::string("orvanel-cli ") + command),
              std::string::npos)
        << result.out;
    EXPECT_FALSE(data().Exists("orvanel.hst"));
  }
}

// Status 2 is kept for a command line that cannot be understood. A well-formed command that fails,
// such as forgetting an index out of range, ends with 1 instead.
TEST_F(CliMainTest, UsageErrorsExitWithTwoAndAOneLineHint) {
  // The first line is a sentence a user understands, not CLI11's wording.
  static const struct {
    // Passed exactly as written, with no --dir put in front, so that {} really is an empty command
    // line.
    std::vector<std::string> args;
    // The text after the "orvanel-cli: " prefix, compared whole, so a change of wording in the
    // tool has to be made here too.
    const char* message;
    // The help to point at: that of the command if one was recognised, even when the faulty option
    // stands before it as in "--wait=soon check", otherwise that of the tool.
    const char* hint;
  } kCases[] = {
      {{}, "a command is required", "orvanel-cli --help"},
      {{"frobnicate"}, "unknown command 'frobnicate'", "orvanel-cli --help"},
      {{"--bogus"}, "unknown option '--bogus'", "orvanel-cli --help"},
      {{"think", "--bogus"},
       "unknown option '--bogus'",
       "orvanel-cli think --help"},
      {{"ask"}, "the text is missing", "orvanel-cli ask --help"},
      {{"dump", "words"},
       "the file must be dict, history or rules, not 'words'",
       "orvanel-cli dump --help"},
      {{"add", "--input", "hi"},
       "--response is missing",
       "orvanel-cli add --help"},
      {{"add", "--input", "hi", "--response", "yo", "--rating", "great"},
       "--rating: rating \"great\" is not one of bad, poor, neutral, fair, "
       "good or 0-4",
       "orvanel-cli add --help"},
      {{"add", "--input", "hi", "--response", "yo", "--id", "2147483648"},
       "--id: \"2147483648\" is not a whole number from -2147483648 to "
       "2147483647 in decimal digits",
       "orvanel-cli add --help"},
      {{"add", "--input", "hi", "--response", "yo", "--id", "seven"},
       "--id: \"seven\" is not a whole number from -2147483648 to "
       "2147483647 in decimal digits",
       "orvanel-cli add --help"},
      {{"forget", "two"},
       "the index: \"two\" is not a whole number from 0 to 2147483647 in "
       "decimal digits",
       "orvanel-cli forget --help"},
      {{"forget", "1", "abc", "3"},
       "the index: \"abc\" is not a whole number from 0 to 2147483647 in "
       "decimal digits",
       "orvanel-cli forget --help"},
      {{"check", "extra"},
       "unexpected argument 'extra'",
       "orvanel-cli check --help"},
      {{"check", "extra", "more"},
       "unexpected arguments 'extra' and 'more'",
       "orvanel-cli check --help"},
      {{"dump", "--json=maybe", "history"},
       "--json takes no value",
       "orvanel-cli dump --help"},
      {{"--dir", "/no/such/directory", "check"},
       "--dir: there is no directory '/no/such/directory'",
       "orvanel-cli check --help"},
      {{"--dir"}, "--dir needs a value", "orvanel-cli --help"},
      {{"--wait=soon", "check"},
       "--wait: \"soon\" is not a number of seconds from 0 to 1000000000 in "
       "decimal digits, such as 2 or 0.5",
       "orvanel-cli check --help"},
      {{"--wait=-3", "check"},
       "--wait: \"-3\" is not a number of seconds from 0 to 1000000000 in "
       "decimal digits, such as 2 or 0.5",
       "orvanel-cli check --help"},
      {{"--wait=0x10", "check"},
       "--wait: \"0x10\" is not a number of seconds from 0 to 1000000000 in "
       "decimal digits, such as 2 or 0.5",
       "orvanel-cli check --help"},
      {{"--wait=1e3", "check"},
       "--wait: \"1e3\" is not a number of seconds from 0 to 1000000000 in "
       "decimal digits, such as 2 or 0.5",
       "orvanel-cli check --help"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliResult result = RunBare(c.args);
    EXPECT_EQ(result.status, 2);
    const std::vector<std::string> lines = Lines(result.err);
    // An ASSERT, because the next lines index lines[0] and lines[1], which would read past the end
    // if fewer had been printed.
    ASSERT_EQ(lines.size(), 2u) << result.err;
    EXPECT_EQ(lines[0], std::string("orvanel-cli: ") + c.message);
    EXPECT_EQ(lines[1], std::string("Run '") + c.hint + "' for usage.");
    EXPECT_TRUE(result.out.empty());
  }
}

TEST_F(CliMainTest, VersionNamesTheToolAndTheProject) {
  const CliResult result = RunBare({"--version"});
  EXPECT_EQ(result.status, 0);
  // regex_match has to cover the whole output, newline included, so any extra line fails. The
  // digits are left open, so a new version number does not break the test.
  EXPECT_TRUE(std::regex_match(
      result.out, std::regex(R"(orvanel-cli \(Orvanel\) \d+\.\d+\.\d+\n)")))
      << result.out;
  EXPECT_TRUE(result.err.empty());
}

TEST_F(CliMainTest, ChatHelpListsItsCommandsAndTheRatingKeys) {
  const CliResult result = RunBare({"chat", "--help"});
  EXPECT_EQ(result.status, 0);
  // Looked for as plain substrings, so the help may be laid out anew as long as these pieces stay
  // unbroken.
  for (const char* part :
       {":wild", ":think", ":stop", ":help", ":quit",
        "b bad, p poor, n or Enter neutral, f fair, g good", "s skip"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part;
  }
}

// The runs build on one another. The first import stores "hi" and "hello"; the second knows both
// and adds only "there", hence "1 new word" and 3 in use. Forgetting index 0 leaves one of the two
// records, so the last command is told the range 0..0.
TEST_F(CliMainTest, CountsAgreeWithTheirNouns) {
  const CliResult one = Run({"import", "-"}, "hi\thello\tgood\n");
  EXPECT_EQ(one.out,
            "imported 1 record; the dictionary got 2 new words (2 of 5000 in "
            "use)\n");
  const CliResult two = Run({"import", "-"}, "hi\thello there\tgood\n");
  EXPECT_EQ(two.out,
            "imported 1 record; the dictionary got 1 new word (3 of 5000 in "
            "use)\n");
  const CliResult forget = Run({"forget", "0"});
  // Only the last line is compared; what the command prints before it is not looked at here.
  EXPECT_EQ(Lines(forget.out).back(),
            "the history now holds 1 record; the rules keep their strengths "
            "until the next 'think' rescores them");
  const CliResult out_of_range = Run({"forget", "4"});
  EXPECT_EQ(out_of_range.status, 1);
  EXPECT_NE(out_of_range.err.find("the history holds 1 record (0..0)"),
            std::string::npos)
      << out_of_range.err;
}

// An empty folder is not an error: the status stays 0 and the message names the folder. After one
// import the usual summary appears, with "hi" and "hello" as the 2 words.
TEST_F(CliMainTest, CheckInAFolderWithoutTheFilesSaysSo) {
  const CliResult empty = Run({"check"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out,
            "check: none of orvanel.dic, orvanel.hst and "
            "orvanel.ars is in " +
                data().path() +
                ": nothing to check (Orvanel makes them as it "
                "learns)\n");
  // One file is enough to be checked as usual.
  Import("hi\thello\tgood\n");
  EXPECT_EQ(Run({"check"}).out,
            "check: no problems (2 words, 1 history record, 0 rules)\n");
}

TEST_F(CliMainTest, CommandWordsInsideATextAreNotCommands) {
  const CliResult result = Run({"ask", "how", "do", "i", "add", "or", "check"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Asking stores the words of the text, so the dictionary shows how the arguments were read: six
  // words in typed order, with "add" at index 3 and "check" at index 5. Had either been taken for
  // a command, it would be absent.
  const auto dict = RunJson({"dump", "dict", "--json"});
  ASSERT_EQ(dict.size(), 6u);
  EXPECT_EQ(dict[3]["word"], "add");
  EXPECT_EQ(dict[5]["word"], "check");
}

// RunBare is needed because Run would put --dir first. Import wrote its record to the same
// directory, so finding "1 history record" proves that the option took effect after the command.
TEST_F(CliMainTest, DirMayFollowTheCommand) {
  Import("hi\thello\tgood\n");
  const CliResult result = RunBare({"check", "--dir", data().path()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("1 history record"), std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace orvanel::testing
