// DescribeUsageError on the errors CLI11 really raises: a small command
// line with one option of each kind the programs use is parsed with bad
// arguments, and the sentence is compared whole.

#include "option_errors.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace orvanel {
namespace {

// A command line like the programs': options of each kind, a subcommand
// with a list of whole numbers, another with a set of names.
class TestCommandLine {
 public:
  TestCommandLine() {
    app_.add_option("--dir", dir_)->check(CLI::ExistingDirectory);
    app_.add_option("--lessons", file_)->check(CLI::ExistingFile);
    app_.add_option("--wait", seconds_)->check(CLI::Range(0.0, 60.0));
    app_.add_option("--count", count_);
    app_.add_flag("--json", json_);
    app_.add_option("--rating", rating_)
        ->check([](const std::string& text) -> std::string {
          return text == "good" ? "" : "'" + text + "' is not a rating";
        });
    CLI::Option* quiet = app_.add_flag("--quiet", quiet_);
    CLI::Option* loud = app_.add_flag("--loud", loud_);
    quiet->excludes(loud);
    CLI::App* forget = app_.add_subcommand("forget");
    forget->add_option("index", indexes_)->required();
    CLI::App* dump = app_.add_subcommand("dump");
    dump->add_option("file", what_)
        ->check(CLI::IsMember({"dict", "history", "rules"}));
    dump->add_option("--name", name_)->required();
    app_.require_subcommand(0, 1);
  }

  // Parses `args` and returns the sentence for the error it raises, or
  // "(no error)". `cut` is passed on to DescribeUsageError.
  std::string ErrorFor(std::vector<std::string> args, QuoteCut cut = nullptr) {
    std::reverse(args.begin(), args.end());  // CLI11 takes them last first
    try {
      app_.parse(args);
    } catch (const CLI::ParseError& error) {
      return DescribeUsageError(app_, error, cut);
    }
    return "(no error)";
  }

 private:
  CLI::App app_{"a test command line", "tool"};
  std::string dir_;
  std::string file_;
  double seconds_ = 0;
  int count_ = 0;
  bool json_ = false;
  std::string rating_;
  bool quiet_ = false;
  bool loud_ = false;
  std::vector<unsigned> indexes_;
  std::string what_;
  std::string name_;
};

TEST(OptionErrorsTest, CliElevenErrorsBecomeSentences) {
  static const struct {
    std::vector<std::string> args;
    const char* sentence;
  } kCases[] = {
      // Values of the wrong kind.
      {{"--count", "abc"}, "--count must be a whole number, not 'abc'"},
      {{"--count", "99999999999"}, "--count: '99999999999' is out of range"},
      {{"forget", "two"}, "the index must be a whole number, not 'two'"},
      {{"forget", "1", "two", "3"},
       "the index must be a whole number, not 'two'"},
      {{"forget", "--", "-1"}, "the index: '-1' is out of range"},
      {{"--json=maybe"}, "--json takes no value"},
      // Validators.
      {{"--dir", "/no/such/folder"},
       "--dir: there is no directory '/no/such/folder'"},
      {{"--lessons", "/no/such/file"},
       "--lessons: there is no file '/no/such/file'"},
      {{"--wait", "90"}, "--wait must be from 0 to 60, not '90'"},
      {{"--wait", "soon"}, "--wait must be from 0 to 60, not 'soon'"},
      {{"dump", "--name", "n", "words"},
       "the file must be dict, history or rules, not 'words'"},
      {{"--rating", "great"}, "--rating: 'great' is not a rating"},
      // Missing, extra and clashing arguments.
      {{"--count"}, "--count needs a value"},
      {{"forget"}, "the index is missing"},
      {{"dump"}, "--name is missing"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"dump", "--name", "n", "rules", "--bogus", "more", "stray"},
       "unexpected arguments '--bogus', 'more' and 'stray'"},
      {{"--quiet", "--loud"}, "--quiet and --loud cannot be given together"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(TestCommandLine().ErrorFor(c.args), c.sentence);
  }
}

TEST(OptionErrorsTest, APathOfTheOtherKindIsNamed) {
  testing::TempDir folder;
  folder.WriteBytes("a-file", {'x'});
  const std::string file = folder.File("a-file");
  EXPECT_EQ(TestCommandLine().ErrorFor({"--dir", file}),
            "--dir: '" + file + "' is a file, not a directory");
  EXPECT_EQ(TestCommandLine().ErrorFor({"--lessons", folder.path()}),
            "--lessons: '" + folder.path() + "' is a directory, not a file");
}

// A cut of the first three characters, to see where the sentences use it.
std::string FirstThree(std::string_view text) {
  return std::string(text.substr(0, 3)) + "~";
}

TEST(OptionErrorsTest, TheCutShortensEveryQuotedValueButAPath) {
  static const struct {
    std::vector<std::string> args;
    const char* sentence;
  } kCases[] = {
      {{"--count", "abcdef"}, "--count must be a whole number, not 'abc~'"},
      {{"--count", "99999999999"}, "--count: '999~' is out of range"},
      {{"--wait", "90000"}, "--wait must be from 0 to 60, not '900~'"},
      {{"dump", "--name", "n", "words"},
       "the file must be dict, history or rules, not 'wor~'"},
      {{"--bogus"}, "unknown option '--b~'"},
      {{"stray"}, "unexpected argument 'str~'"},
      {{"dump", "--name", "n", "rules", "more", "stray"},
       "unexpected arguments 'mor~' and 'str~'"},
      // A path is named whole.
      {{"--dir", "/no/such/folder"},
       "--dir: there is no directory '/no/such/folder'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(TestCommandLine().ErrorFor(c.args, &FirstThree), c.sentence);
  }
}

TEST(OptionErrorsTest, GoodArgumentsRaiseNothing) {
  EXPECT_EQ(TestCommandLine().ErrorFor(
                {"--count", "3", "dump", "--name", "n", "rules"}),
            "(no error)");
}

}  // namespace
}  // namespace orvanel
