// The tool as a whole: help, usage errors and the --dir option.

#include <string>
#include <vector>

#include "cli_test_support.h"

namespace orvanel::testing {
namespace {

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
    EXPECT_NE(result.out.find(std::string("orvanel-cli ") + command),
              std::string::npos)
        << result.out;
    EXPECT_FALSE(data().Exists("orvanel.hst"));
  }
}

TEST_F(CliMainTest, UsageErrorsExitWithTwoAndAOneLineHint) {
  static const struct {
    std::vector<std::string> args;
    const char* message;
    const char* hint;
  } kCases[] = {
      {{}, "a command is required", "orvanel-cli --help"},
      {{"frobnicate"}, "unknown command 'frobnicate'", "orvanel-cli --help"},
      {{"--bogus"}, "unknown option '--bogus'", "orvanel-cli --help"},
      {{"think", "--bogus"}, "--bogus", "orvanel-cli think --help"},
      {{"ask"}, "required", "orvanel-cli ask --help"},
      {{"dump", "words"}, "words", "orvanel-cli dump --help"},
      {{"add", "--input", "hi"}, "--response", "orvanel-cli add --help"},
      {{"add", "--input", "hi", "--response", "yo", "--rating", "great"},
       "great",
       "orvanel-cli add --help"},
      {{"add", "--input", "hi", "--response", "yo", "--id", "2147483648"},
       "--id",
       "orvanel-cli add --help"},
      {{"forget", "two"}, "two", "orvanel-cli forget --help"},
      {{"check", "extra"}, "extra", "orvanel-cli check --help"},
      {{"--dir", "/no/such/directory", "check"},
       "/no/such/directory",
       "--help"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
    const CliResult result = RunBare(c.args);
    EXPECT_EQ(result.status, 2);
    const std::vector<std::string> lines = Lines(result.err);
    ASSERT_EQ(lines.size(), 2u) << result.err;
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(c.hint), std::string::npos) << lines[1];
    EXPECT_TRUE(result.out.empty());
  }
}

TEST_F(CliMainTest, CommandWordsInsideATextAreNotCommands) {
  const CliResult result = Run({"ask", "how", "do", "i", "add", "or", "check"});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto dict = RunJson({"dump", "dict", "--json"});
  ASSERT_EQ(dict.size(), 6u);
  EXPECT_EQ(dict[3]["word"], "add");
  EXPECT_EQ(dict[5]["word"], "check");
}

TEST_F(CliMainTest, DirMayFollowTheCommand) {
  Import("hi\thello\tgood\n");
  const CliResult result = RunBare({"check", "--dir", data().path()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("1 history record"), std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace orvanel::testing
