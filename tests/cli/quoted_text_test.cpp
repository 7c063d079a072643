// An error that quotes what the user gave stays one short line, however
// long the text: the quote is cut after 60 characters and marked with "…",
// on the command line, in an import file and in a chat.
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace orvanel::testing {
namespace {

// Longer than any message may be, yet short enough for one argument of a
// command line (the kernel takes up to 128 KiB).
const std::string kLongArgument(100000, 'x');
// A field of an import line or a chat answer has no such limit.
const std::string kTenMegabytes(10 << 20, 'x');
// What the refusals show of either.
const std::string kShown = std::string(60, 'x') + "\xE2\x80\xA6";

const char kNotARating[] =
    "\" is not one of bad, poor, neutral, fair, good or 0-4";
const char kNotAnId[] =
    "\" is not a whole number from -2147483648 to 2147483647 in decimal "
    "digits";

class QuotedTextTest : public CliTest {};

TEST_F(QuotedTextTest, ALongTextIsQuotedCutInTheOneErrorLine) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string before;  // the line: before + shown + after
    std::string shown;
    std::string after;
  } kCases[] = {
      {"an import line's rating",
       {"import", "-"},
       "hi\tyo\t" + kTenMegabytes + "\n",
       1,
       "<stdin>:1: rating \"",
       kShown,
       kNotARating},
      {"an import line's id",
       {"import", "-"},
       "hi\tyo\tgood\t\t" + kTenMegabytes + "\n",
       1,
       "<stdin>:1: id \"",
       kShown,
       kNotAnId},
      {"a chat's rating",
       {"chat"},
       "hi\n" + kTenMegabytes + "\n",
       1,
       "orvanel-cli: chat: line 2: \"",
       kShown,
       "\" is not a rating (b, p, n, f, g, Enter for neutral, or s to skip); "
       "the chat ends here"},
      {"add --rating",
       {"add", "--input", "hi", "--response", "yo", "--rating", kLongArgument},
       "",
       2,
       "orvanel-cli: --rating: rating \"",
       kShown,
       kNotARating},
      {"add --id",
       {"add", "--input", "hi", "--response", "yo", "--id", kLongArgument},
       "",
       2,
       "orvanel-cli: --id: \"",
       kShown,
       kNotAnId},
      {"forget's index",
       {"forget", kLongArgument},
       "",
       2,
       "orvanel-cli: the index: \"",
       kShown,
       "\" is not a whole number from 0 to 2147483647 in decimal digits"},
      {"--wait",
       {"--wait=" + kLongArgument, "check"},
       "",
       2,
       "orvanel-cli: --wait: \"",
       kShown,
       "\" is not a number of seconds from 0 to 1000000000 in decimal "
       "digits, such as 2 or 0.5"},
      {"a command",
       {kLongArgument},
       "",
       2,
       "orvanel-cli: unknown command '",
       kShown,
       "'"},
      {"an option",
       {"check", "--" + kLongArgument},
       "",
       2,
       "orvanel-cli: unknown option '",
       "--" + std::string(58, 'x') + "\xE2\x80\xA6",
       "'"},
      {"a dump's file",
       {"dump", kLongArgument},
       "",
       2,
       "orvanel-cli: the file must be dict, history or rules, not '",
       kShown,
       "'"},
      {"an extra argument",
       {"check", kLongArgument},
       "",
       2,
       "orvanel-cli: unexpected argument '",
       kShown,
       "'"},
  };
  Import(kFuzzyHistory);  // "hi" gets an answer to rate
  const auto history = data().ReadBytes("orvanel.hst");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CliResult result = Run(c.args, c.input);
    EXPECT_EQ(result.status, c.status);
    const std::vector<std::string> lines = Lines(result.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.before + c.shown + c.after)
        << lines[0].substr(0, 200);
    EXPECT_LT(result.err.size(), 1000u);
    EXPECT_EQ(data().ReadBytes("orvanel.hst"), history);
  }
}

}  // namespace
}  // namespace orvanel::testing
