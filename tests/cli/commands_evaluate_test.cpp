// evaluate: the report of a replay and of a file answered read-only, the
// three files unchanged by every form, no lock needed, the same report
// twice under one seed, and the refusals.
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "evaluation_output.h"
#include "file_safety_support.h"

namespace orvanel::testing {
namespace {

// Lines the starter lessons' rules answer, right and wrong: the rule of
// names (surety 200) and the rule of games (surety 180) beat every other
// theory, whatever the draws.
constexpr char kHeldOut[] =
    "my name is zoe\tx\tbad\tnice to meet you zoe\n"
    "my name is zoe\tx\tbad\thello zoe\n"
    "# a comment keeps its line number\n"
    "i play chess\thow long have you played chess\tgood\n"
    "i play chess\tx\tpoor\n"
    "i play chess\tx\tbad\tdo you win\n";

class EvaluateTest : public CliTest {
 protected:
  void SetUp() override { ::setenv("ORVANEL_RANDOM_SEED", "1", 1); }
  void TearDown() override { ::unsetenv("ORVANEL_RANDOM_SEED"); }

  // The starter lessons, thought about.
  void TeachLessons() {
    ASSERT_EQ(Run({"import", ORVANEL_STARTER_LESSONS}).status, 0);
    ASSERT_EQ(Run({"think", "--quiet"}).status, 0);
  }

  // Writes `text` to a file outside the data directory; returns its path.
  std::string Outside(const std::string& name, const std::string& text) {
    std::ofstream(elsewhere_.File(name), std::ios::binary) << text;
    return elsewhere_.File(name);
  }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempDir elsewhere_;
};

TEST_F(EvaluateTest, AgainstAFileCountsHitsAndListsTheWorstMissesByLine) {
  TeachLessons();
  const std::string held = Outside("held.tsv", kHeldOut);
  const nlohmann::json report =
      RunJson({"evaluate", "--against", held, "--json"});
  EXPECT_EQ(report["kind"], "against");
  EXPECT_EQ(report["exchanges"], 5);
  EXPECT_EQ(report["scored"], 4);  // the poor line has no right answer
  EXPECT_EQ(report["hits"], 2);
  EXPECT_EQ(report["curve"], nlohmann::json::array());
  ASSERT_EQ(report["misses"].size(), 2u);
  EXPECT_EQ(report["misses"][0]["line"], 6);  // "do you win": least overlap
  EXPECT_EQ(report["misses"][0]["answer"], "how long have you played chess");
  EXPECT_EQ(report["misses"][1]["line"], 2);
  EXPECT_EQ(report["misses"][1]["right_answer"], "hello zoe");
  const nlohmann::json& rules = report["by_theory"][3];
  EXPECT_EQ(rules["id"], 4000);
  EXPECT_EQ(rules["answers"], 5);
  EXPECT_EQ(rules["hits"], 2);

  const CliResult table = Run({"evaluate", "--against", held});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("scored 4 of 5, hits 2 (50.0%)"), std::string::npos)
      << table.out;
  const size_t six = table.out.find(held + ":6: \"i play chess\"");
  const size_t two = table.out.find(held + ":2: \"my name is zoe\"");
  EXPECT_NE(six, std::string::npos) << table.out;
  EXPECT_NE(two, std::string::npos) << table.out;
  EXPECT_LT(six, two);
  const CliResult one = Run({"evaluate", "--against", held, "--misses", "1"});
  EXPECT_EQ(one.out.find(held + ":2:"), std::string::npos) << one.out;
}

TEST_F(EvaluateTest, ReplayReportsTheCurveWithAndWithoutThink) {
  TeachLessons();
  const nlohmann::json report =
      RunJson({"evaluate", "--json", "--curve-every", "100"});
  EXPECT_EQ(report["kind"], "replay");
  EXPECT_EQ(report["think_every"], 25);
  EXPECT_EQ(report["exchanges"], 322);
  EXPECT_GT(report["hits"].get<int>(), 0);
  EXPECT_LE(report["hits"].get<int>(), report["scored"].get<int>());
  ASSERT_EQ(report["curve"].size(), 4u);  // 100, 200, 300 and 322
  EXPECT_EQ(report["curve"][3]["taught"], 322);
  for (const auto& point : report["curve"]) {
    EXPECT_TRUE(point.contains("hit_rate"));
    EXPECT_TRUE(point.contains("hit_rate_without_think"));
  }
  EXPECT_FALSE(report["by_surety"].empty());
  // Never thinking, the one run is the run without Think.
  const nlohmann::json plain =
      RunJson({"evaluate", "--json", "--think-every", "0"});
  EXPECT_EQ(plain["by_theory"][3]["answers"], 0);  // no rules without Think
  for (const auto& point : plain["curve"]) {
    EXPECT_EQ(point["hit_rate"], point["hit_rate_without_think"]);
  }
}

TEST_F(EvaluateTest, NoFormChangesTheThreeFiles) {
  TeachLessons();
  const std::string held = Outside("held.tsv", kHeldOut);
  const DirectoryImage before = ImageOf(data().path());
  const std::vector<std::vector<std::string>> runs = {
      {"evaluate"},
      {"evaluate", "--think-every", "5", "--tsv", elsewhere_.File("a.tsv")},
      {"evaluate", "--replay", held},
      {"evaluate", "--against", held, "--json"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args.back());
    const CliResult result = Run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ImageOf(data().path()), before);
  }
}

TEST_F(EvaluateTest, WorksWhileAnotherProgramHoldsTheLock) {
  TeachLessons();
  const std::string held = Outside("held.tsv", kHeldOut);
  RunningCli holder = StartHolder();
  const CliResult against = Run({"evaluate", "--against", held, "--json"});
  const CliResult replay = Run({"evaluate", "--json"});
  EXPECT_EQ(Wait(holder).status, 0);
  EXPECT_EQ(against.status, 0) << against.err;
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_NE(against.out.find("\"hits\":2"), std::string::npos) << against.out;
}

TEST_F(EvaluateTest, OneSeedGivesTheSameReportAndRowsTwice) {
  TeachLessons();
  ::setenv("ORVANEL_RANDOM_SEED", "3", 1);
  std::vector<std::string> json;
  std::vector<std::string> tsv;
  for (const char* name : {"first.tsv", "second.tsv"}) {
    const CliResult result =
        Run({"evaluate", "--json", "--tsv", elsewhere_.File(name)});
    ASSERT_EQ(result.status, 0) << result.err;
    json.push_back(result.out);
    tsv.push_back(Slurp(elsewhere_.File(name)));
  }
  EXPECT_EQ(json[0], json[1]);
  EXPECT_EQ(tsv[0], tsv[1]);
  // A header and one row of eight fields per exchange.
  std::istringstream rows(tsv[0]);
  std::string row;
  int count = 0;
  while (std::getline(rows, row)) {
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 7) << row;
    ++count;
  }
  EXPECT_EQ(count, 323);
  EXPECT_EQ(tsv[0].rfind("index\tinput\tanswer\tright_answer\thit\toverlap\t"
                         "theory_id\tsurety\n",
                         0),
            0u);
}

TEST_F(EvaluateTest, OnATerminalItDrawsProgressAndCtrlCStopsIt) {
  // Seven-word inputs that all generalise to one pattern: each Think of
  // the replay compares its records pair by pair, which keeps the run
  // going long after its bar first shows.
  std::string lines;
  for (int i = 0; i < 3000; ++i) {
    const std::string input = "a" + std::to_string(i) + " b c d e f g";
    lines += input + "\tok\tgood\t" + input + "\n";
  }
  const std::string file = Outside("long.tsv", lines);
  // The scratch brain's directory goes where TMPDIR says.
  const TempDir scratch;
  ::setenv("TMPDIR", scratch.path().c_str(), 1);
  RunningCli run =
      StartOnTerminal({"evaluate", "--replay", file, "--think-every", "1000"});
  ::unsetenv("TMPDIR");
  ASSERT_TRUE(WaitForTerminalText(run, "the progress bar",
                                  std::regex(R"(evaluating +\[[#.]{30}\])")));
  ASSERT_EQ(::kill(run.pid, SIGINT), 0);
  const CliResult result = Wait(run);
  EXPECT_EQ(result.status, 130) << result.err;
  EXPECT_NE(result.err.find("evaluate: stopped by Ctrl-C; nothing was changed"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
  EXPECT_TRUE(ImageOf(data().path()).empty());
}

TEST_F(EvaluateTest, RefusalsSayWhatIsWrong) {
  const std::string bad = Outside("bad.tsv", "hello\thi\tgood\nhello\thi\n");
  const std::string empty = Outside("empty.tsv", "# nothing yet\n\n");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string says;
  } kCases[] = {
      {{"evaluate"}, 1, "the history holds no exchange"},
      {{"evaluate", "--replay", elsewhere_.File("none.tsv")},
       1,
       "none.tsv: cannot open"},
      {{"evaluate", "--replay", elsewhere_.path()}, 1, "cannot read"},
      {{"evaluate", "--replay", bad}, 1, "bad.tsv:2: expected 3 to 5"},
      {{"evaluate", "--against", bad}, 1, "nothing evaluated: 1 bad line"},
      {{"evaluate", "--replay", empty}, 1, "holds no exchange"},
      {{"evaluate", "--think-every", "-1"}, 2, "--think-every"},
      {{"evaluate", "--think-every", "0x10"}, 2, "decimal digits"},
      {{"evaluate", "--curve-every", "0"}, 2, "--curve-every"},
      {{"evaluate", "--against", bad, "--think-every", "3"},
       2,
       "cannot be given together"},
      {{"evaluate", "--against", bad, "--replay", bad},
       2,
       "cannot be given together"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args.back());
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // Nothing was made in the empty data directory.
  EXPECT_TRUE(ImageOf(data().path()).empty());
}

// The table's curve: one mark per point, or the mean of several points per
// mark once there are more than sixty; a stretch with nothing scored is a
// blank.
TEST(EvaluationTableTest, TheCurveRowShowsEachStretchAsAMark) {
  EvaluationReport report;
  report.think_every = 0;
  report.curve_every = 10;
  for (const std::optional<double> rate :
       {std::optional<double>(0.0), std::optional<double>(1.0),
        std::optional<double>(0.5), std::optional<double>()}) {
    report.curve.push_back({0, rate, rate});
  }
  EXPECT_NE(cli::ReportTable(report, {}, 0)
                .find("  never thinking  _@= "
                      "  last -\n"),
            std::string::npos)
      << cli::ReportTable(report, {}, 0);
  // 120 points, 0% and 100% in turn: 60 marks of 50%.
  report.curve.clear();
  for (int i = 0; i < 120; ++i) {
    const std::optional<double> rate = i % 2 == 0 ? 0.0 : 1.0;
    report.curve.push_back({0, rate, rate});
  }
  EXPECT_NE(cli::ReportTable(report, {}, 0)
                .find(std::string(60, '=') + "  last 100.0%\n"),
            std::string::npos)
      << cli::ReportTable(report, {}, 0);
}

}  // namespace
}  // namespace orvanel::testing
