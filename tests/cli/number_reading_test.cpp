// Every number orvanel-cli takes is read one way, on the command line and
// in an import file: decimal digits only ("010" is ten), a "-" only where a
// value may be negative, and a refusal that quotes the text and says what
// was expected. One table, run through forget, add --id and import.
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace orvanel::testing {
namespace {

constexpr int kRecords = 20;

// What the expected refusals quote: the text, cut after 60 characters.
std::string Quoted(const std::string& text) {
  return "\"" +
         (text.size() > 60 ? text.substr(0, 60) + "\xE2\x80\xA6" : text) + "\"";
}

// The first line of `text`, empty when there is none.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

class NumberReadingTest : public CliTest {
 protected:
  // A history of kRecords records, "in 0" to "in 19", with nothing else.
  void FreshHistory() {
    for (const char* name : {"orvanel.hst", "orvanel.dic"}) {
      ::unlink(data().File(name).c_str());
    }
    std::string lines;
    for (int i = 0; i < kRecords; ++i) {
      lines += "in " + std::to_string(i) + "\tout\tgood\n";
    }
    Import(lines);
  }

  // The run succeeded and appended one record whose ResponseID is `id`.
  void ExpectAddedWithId(const CliResult& result, int64_t id) {
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<HistoryRecord> records = HistoryRecords();
    EXPECT_EQ(records.size(), kRecords + 1u);
    if (!records.empty()) {
      EXPECT_EQ(records.back().response_id, id);
    }
  }
};

TEST_F(NumberReadingTest, ForgetAddAndImportReadNumbersTheSameWay) {
  static const struct {
    std::string text;
    // What forget takes it for; nothing when it is no index.
    std::optional<int64_t> index;
    // What add --id and an import line's id take it for; nothing when it
    // is no id.
    std::optional<int32_t> id;
  } kCases[] = {
      {"7", 7, 7},
      {"010", 10, 10},
      {"0010", 10, 10},
      {"0", 0, 0},
      {"00", 0, 0},
      {"0x10", std::nullopt, std::nullopt},
      {"0X10", std::nullopt, std::nullopt},
      {"0b11", std::nullopt, std::nullopt},
      {"0o7", std::nullopt, std::nullopt},
      {" 7", std::nullopt, std::nullopt},
      {"7 ", std::nullopt, std::nullopt},
      {"+7", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"7x", std::nullopt, std::nullopt},
      {"1e1", std::nullopt, std::nullopt},
      {"1.0", std::nullopt, std::nullopt},
      {"1'0", std::nullopt, std::nullopt},
      {"seven", std::nullopt, std::nullopt},
      {"-1", std::nullopt, -1},
      {"-0", std::nullopt, 0},
      {"-010", std::nullopt, -10},
      {"2147483647", 2147483647, 2147483647},
      {"2147483648", std::nullopt, std::nullopt},
      {"-2147483648", std::nullopt, -2147483647 - 1},
      {"-2147483649", std::nullopt, std::nullopt},
      {"99999999999999999999999", std::nullopt, std::nullopt},
      {std::string(200, '1'), std::nullopt, std::nullopt},
  };
  const std::string index_refusal =
      " is not a whole number from 0 to 2147483647 in decimal digits";
  const std::string id_refusal =
      " is not a whole number from -2147483648 to 2147483647 in decimal "
      "digits";
  for (const auto& c : kCases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    {
      SCOPED_TRACE("forget");
      FreshHistory();
      const auto before = data().ReadBytes("orvanel.hst");
      const CliResult result = Run({"forget", c.text});
      if (c.index && *c.index < kRecords) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(
            FirstLine(result.out)
                .rfind("removed #" + std::to_string(*c.index) +
                           "  good     in " + std::to_string(*c.index) + "  =>",
                       0),
            0u)
            << result.out;
        EXPECT_EQ(HistoryRecords().size(), kRecords - 1u);
      } else if (c.index) {
        // A number, but past the end of this history.
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("index " + std::to_string(*c.index) +
                                  " is out of range"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(data().ReadBytes("orvanel.hst"), before);
      } else {
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(FirstLine(result.err),
                  "orvanel-cli: the index: " + Quoted(c.text) + index_refusal);
        EXPECT_EQ(data().ReadBytes("orvanel.hst"), before);
      }
    }
    {
      SCOPED_TRACE("add --id");
      FreshHistory();
      const CliResult result =
          Run({"add", "--input", "hi", "--response", "yo", "--id", c.text});
      if (c.id) {
        ExpectAddedWithId(result, *c.id);
      } else {
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(FirstLine(result.err),
                  "orvanel-cli: --id: " + Quoted(c.text) + id_refusal);
        EXPECT_EQ(HistoryRecords().size(), static_cast<size_t>(kRecords));
      }
    }
    {
      SCOPED_TRACE("import");
      FreshHistory();
      const CliResult result =
          Run({"import", "-"}, "hi\tyo\tgood\t\t" + c.text + "\n");
      if (c.id) {
        ExpectAddedWithId(result, *c.id);
      } else {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(FirstLine(result.err),
                  "<stdin>:1: id " + Quoted(c.text) + id_refusal);
        EXPECT_EQ(HistoryRecords().size(), static_cast<size_t>(kRecords));
      }
    }
  }
}

}  // namespace
}  // namespace orvanel::testing
