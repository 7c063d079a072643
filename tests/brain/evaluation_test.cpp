// Evaluation: the scoring rule, a replay worked out by hand with and
// without Think, a file answered by a brain that stays as it was, and the
// scratch brain leaving nothing behind.
#include "evaluation/evaluation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "evaluation/answer_scoring.h"
#include "history_brain_test.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "theory_registry.h"
#include "util/errors.h"
#include "util/random.h"

namespace orvanel {
namespace {

using testing::MakeHistoryRecord;
using testing::TempDir;

// A stand-in for the random theory that always says nothing, surety 1: it
// wins exactly when no other theory has an answer, so every answer of a
// replay is known in advance.
class SilentTheory : public Theorizer {
 public:
  explicit SilentTheory(const TheoryContext& context) : Theorizer(context) {
    id_ = 100;
  }
  Sentence Response() override { return Sentence{}; }
  int32_t surety() const override { return 1; }
  void Consider(Sentence) override {}
  void Think() override {}
  std::string_view ShortName() const override { return "silent"; }
};

// The silent theory, the forward fuzzy matcher (200) and the rules (4000).
Brain::TheorizerList KnownTheories(Brain& brain) {
  Brain::TheorizerList theories;
  theories.push_back(std::make_unique<SilentTheory>(brain.theory_context()));
  theories.push_back(MakeTheory(kFuzzyMatcherID, brain.theory_context()));
  theories.push_back(MakeTheory(4000, brain.theory_context()));
  return theories;
}

// Five exchanges: a greeting taught twice, and three names whose
// alternates a rule learns once two of them are in ("my name is *4 =>
// nice to meet you <4>", strength 2, surety 140).
constexpr char kFiveExchanges[] =
    "hello\thi there\tgood\n"
    "my name is anna\twhat\tbad\tnice to meet you anna\n"
    "# names teach the rule\n"
    "my name is tom\twhat\tbad\tnice to meet you tom\n"
    "hello\thi there\tgood\n"
    "my name is zoe\twhat\tbad\tnice to meet you zoe\n";

class EvaluationTest : public ::testing::Test {
 protected:
  // Writes `text` to a file of the test's directory and returns its path.
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(dir_.File(name), std::ios::binary) << text;
    return dir_.File(name);
  }

  // The exchanges of `text`, read from a file with no words to start.
  EvaluationSource Source(const std::string& text) {
    const auto none = std::make_unique<DictionaryImage>();
    FileSource file =
        SourceFromFile(WriteFile("lessons.tsv", text), "lessons.tsv", *none);
    EXPECT_TRUE(file.errors.empty());
    return std::move(file.source);
  }

  TempDir dir_;
};

TEST_F(EvaluationTest, ReplayMatchesTheRunWorkedOutByHand) {
  // Without Think: the silent theory answers the first two (no record
  // shares a word), the matcher the others: anna's alternate for tom and
  // zoe (4 of 5 words, overlap 0.8), "hi there" for the second hello.
  // Thinking after every 2: nothing to mine from one name before tom; by
  // zoe the rule from anna and tom answers her with her own name.
  const struct {
    int64_t think_every;
    int64_t hits;
    std::vector<int32_t> ids;  // the answering ID of each exchange
    std::vector<bool> hit;
    std::vector<std::optional<double>> curve;  // every 2 exchanges
  } kCases[] = {
      {0, 1, {100, 100, 200, 200, 200}, {0, 0, 0, 1, 0}, {0.0, 0.5, 0.0}},
      {2, 2, {100, 100, 200, 200, 4000}, {0, 0, 0, 1, 1}, {0.0, 0.5, 1.0}},
  };
  const EvaluationSource source = Source(kFiveExchanges);
  ASSERT_EQ(source.records.size(), 5u);
  EXPECT_EQ(source.lines, (std::vector<int64_t>{1, 2, 4, 5, 6}));
  for (const auto& c : kCases) {
    SCOPED_TRACE("think every " + std::to_string(c.think_every));
    EvaluationOptions options;
    options.think_every = c.think_every;
    options.curve_every = 2;
    options.theories = KnownTheories;
    const std::optional<EvaluationReport> report = Replay(source, options);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->exchanges, 5);
    EXPECT_EQ(report->scored, 5);
    EXPECT_EQ(report->hits, c.hits);
    ASSERT_EQ(report->exchanges_scored.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      const ScoredExchange& e = report->exchanges_scored[i];
      EXPECT_EQ(e.theory_id, c.ids[i]) << "exchange " << i;
      EXPECT_EQ(e.hit, c.hit[i]) << "exchange " << i;
    }
    EXPECT_EQ(report->exchanges_scored[2].answer, "nice to meet you anna");
    EXPECT_DOUBLE_EQ(report->exchanges_scored[2].overlap, 0.8);
    EXPECT_EQ(report->exchanges_scored[4].right_answer, "nice to meet you zoe");
    EXPECT_EQ(report->exchanges_scored[4].line, 6);

    // Per theory, in registry order: the silent stand-in counts as 100.
    ASSERT_EQ(report->by_theory.size(), 4u);
    const int64_t rule_answers = c.think_every > 0 ? 1 : 0;
    EXPECT_EQ(report->by_theory[0].answers, 2);
    EXPECT_EQ(report->by_theory[0].hits, 0);
    EXPECT_EQ(report->by_theory[1].answers, 3 - rule_answers);
    EXPECT_EQ(report->by_theory[1].hits, 1);
    EXPECT_EQ(report->by_theory[2].answers, 0);
    EXPECT_EQ(report->by_theory[3].name, "rules");
    EXPECT_EQ(report->by_theory[3].answers, rule_answers);
    EXPECT_EQ(report->by_theory[3].hits, rule_answers);

    // The curve: a point after 2, 4 and the last exchange; the run without
    // Think is the hand-worked one above.
    ASSERT_EQ(report->curve.size(), 3u);
    const std::vector<std::optional<double>> without = kCases[0].curve;
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(report->curve[k].taught, std::min<int64_t>(5, 2 * (k + 1)));
      EXPECT_EQ(report->curve[k].hit_rate, c.curve[k]) << "point " << k;
      EXPECT_EQ(report->curve[k].hit_rate_without_think, without[k]);
    }
  }
}

TEST_F(EvaluationTest, SuretyBandsShowWhichAnswersToTrust) {
  EvaluationOptions options;
  options.think_every = 2;
  options.theories = KnownTheories;
  const std::optional<EvaluationReport> report =
      Replay(Source(kFiveExchanges), options);
  ASSERT_TRUE(report);
  // Silent: surety 1, twice, no hit. The matcher: tom's answer at 60 + 60
  // (anna's record backs its own alternate), hello's at 15 + 15. The rule
  // of strength 2: 140.
  const std::vector<SuretyBand> expected = {{100, 1, 60, 2, 0},
                                            {200, 1, 60, 1, 1},
                                            {200, 61, 120, 1, 0},
                                            {4000, 121, 200, 1, 1}};
  ASSERT_EQ(report->by_surety.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("band " + std::to_string(i));
    EXPECT_EQ(report->by_surety[i].theory_id, expected[i].theory_id);
    EXPECT_EQ(report->by_surety[i].low, expected[i].low);
    EXPECT_EQ(report->by_surety[i].high, expected[i].high);
    EXPECT_EQ(report->by_surety[i].scored, expected[i].scored);
    EXPECT_EQ(report->by_surety[i].hits, expected[i].hits);
  }
  EXPECT_EQ(report->exchanges_scored[4].surety, 140);
}

TEST_F(EvaluationTest, ScoringComparesWordsAndSkipsWhatHasNoRightAnswer) {
  Brain words(dir_.path(), Brain::TheorizerFactory{});
  const auto s = [&](const char* text) { return words.TextToSentence(text); };
  const struct {
    const char* answer;
    const char* response;
    uint8_t rating;
    const char* alternate;
    bool scored;
    bool hit;
    double overlap;
  } kCases[] = {
      {"hi there", "hi there", kGood, "", true, true, 1.0},
      {"hi there", "hi there", kFair, "", true, true, 1.0},
      {"hi there", "hi there", kNeutral, "", false, false, 0.0},
      {"hi there", "hi there", kBad, "", false, false, 0.0},
      // The alternate is the right answer, whatever the rating.
      {"hi there", "hi there", kGood, "hello you", true, false, 0.0},
      {"hello you", "no", kBad, "hello you", true, true, 1.0},
      // Punctuation tokens aside.
      {"hi, there!", "hi there", kGood, "", true, true, 1.0},
      {"hi there", "?", kGood, "", false, false, 0.0},
      // Order counts for a hit, not for the overlap.
      {"there hi", "hi there", kGood, "", true, false, 1.0},
      {"hi hi there", "hi there", kGood, "", true, false, 0.8},
      {"", "hi there", kGood, "", true, false, 0.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.answer) + " / " + c.response + " / " +
                 c.alternate);
    const HistoryRecord rec =
        MakeHistoryRecord(s("x"), s(c.response), c.rating, s(c.alternate));
    const AnswerScore score =
        ScoreAnswer(words.dictionary_image(), s(c.answer), RightAnswer(rec));
    EXPECT_EQ(score.scored, c.scored);
    EXPECT_EQ(score.hit, c.hit);
    EXPECT_DOUBLE_EQ(score.overlap, c.overlap);
  }
}

// A replay draws from a random stream of its own: it repeats itself with a
// seed and without one, while another thread draws from the process's
// generator all through it (as the user's chat does beside the window's
// replay), and leaves that generator's sequence as it was.
TEST_F(EvaluationTest, AReplayRepeatsItselfAndLeavesTheProcessGeneratorAlone) {
  const EvaluationSource source = Source(kFiveExchanges);
  EvaluationOptions options;
  options.think_every = 2;
  for (const bool seeded : {true, false}) {
    SCOPED_TRACE(seeded ? "seeded" : "clock seeding");
    if (seeded) {
      SeedRandom(7);
    } else {
      UseClockSeeding();
    }
    const auto first = Replay(source, options);
    std::atomic<bool> done{false};
    std::thread chat([&done] {
      while (!done) Random(100);
    });
    const auto second = Replay(source, options);
    done = true;
    chat.join();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->exchanges_scored.size(), second->exchanges_scored.size());
    for (size_t i = 0; i < first->exchanges_scored.size(); ++i) {
      const ScoredExchange& a = first->exchanges_scored[i];
      const ScoredExchange& b = second->exchanges_scored[i];
      EXPECT_EQ(a.answer, b.answer) << i;
      EXPECT_EQ(a.theory_id, b.theory_id) << i;
      EXPECT_EQ(a.surety, b.surety) << i;
    }
  }
  SeedRandom(11);
  std::vector<int32_t> plain;
  for (int i = 0; i < 20; ++i) plain.push_back(Random(1000));
  SeedRandom(11);
  std::vector<int32_t> around;
  for (int i = 0; i < 10; ++i) around.push_back(Random(1000));
  ASSERT_TRUE(Replay(source, options));
  for (int i = 0; i < 10; ++i) around.push_back(Random(1000));
  EXPECT_EQ(around, plain);
  UseClockSeeding();
}

TEST_F(EvaluationTest, TheScratchBrainLeavesNoFileBehind) {
  const TempDir scratch_root;
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("TMPDIR", scratch_root.path().c_str(), 1);
  EvaluationOptions options;
  options.think_every = 1;
  options.theories = KnownTheories;
  size_t progress_seen = 0;
  size_t progress_total = 0;
  EvaluationHooks hooks;
  hooks.progress = [&](size_t done, size_t total) {
    progress_seen = done;
    progress_total = total;
  };
  const auto report = Replay(Source(kFiveExchanges), options, hooks);
  // Stopped half-way, too.
  int asked = 0;
  hooks.stop = [&asked] { return ++asked > 3; };
  const auto stopped = Replay(Source(kFiveExchanges), options, hooks);
  if (old != nullptr) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ASSERT_TRUE(report);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(progress_seen, 10u);  // both runs, told after the last
  EXPECT_EQ(progress_total, 10u);
  EXPECT_TRUE(std::filesystem::is_empty(scratch_root.path()));
}

TEST_F(EvaluationTest, AStopAskedForWhileThinkingEndsTheReplay) {
  // 2,000 seven-word inputs that all generalise to one pattern: the Think
  // before the last exchange compares them pair by pair, two million
  // pairs, and the stop comes while it does. Only then is the stop asked
  // for a 2,002nd time: once per exchange before it, and from then on
  // while Think runs.
  std::string lines;
  for (int i = 0; i <= 2000; ++i) {
    const std::string input = "a" + std::to_string(i) + " b c d e f g";
    lines += input + "\tok\tgood\t" + input + "\n";
  }
  const EvaluationSource source = Source(lines);
  ASSERT_EQ(source.records.size(), 2001u);
  EvaluationOptions options;
  options.think_every = 2000;
  options.theories = KnownTheories;
  int asked = 0;
  EvaluationHooks hooks;
  hooks.stop = [&asked] { return ++asked > 2001; };
  EXPECT_FALSE(Replay(source, options, hooks));
  EXPECT_GT(asked, 2001);
}

TEST_F(EvaluationTest, AFileWithABadLineIsRefusedInTheImportsWords) {
  const auto none = std::make_unique<DictionaryImage>();
  FileSource file = SourceFromFile(
      WriteFile("bad.tsv", "hello\thi\tgood\nhello\thi\tsplendid\n"), "bad.tsv",
      *none);
  ASSERT_EQ(file.errors.size(), 1u);
  int64_t line = 0;
  std::string error;
  ASSERT_TRUE(file.errors.Next(&line, &error));
  EXPECT_EQ(line, 2);
  EXPECT_EQ(error.rfind("bad.tsv:2: ", 0), 0u) << error;
  EXPECT_NE(error.find("splendid"), std::string::npos) << error;
  EXPECT_THROW(SourceFromFile(dir_.File("missing.tsv"), "missing.tsv", *none),
               IoError);
}

class EvaluateAgainstTest : public testing::HistoryBrainTest {};

TEST_F(EvaluateAgainstTest, TheBrainAnswersEveryLineAndStaysAsItWas) {
  Add("hello", "hi there", kGood);
  Add("how are you", "fine thanks", kGood);
  brain_.RefuseWrites("read-only for the test");
  const int words_before = brain_.word_count();
  const int32_t records_before = brain_.HistoryCount();
  // The file's words are its own: "friend" and "greetings" are new.
  const std::string path = dir_.File("held-out.tsv");
  std::ofstream(path) << "hello\thi there\tfair\n"
                         "how are you\tfine thanks friend\tgood\n"
                         "\n"
                         "hello\tx\tbad\tgreetings\n"
                         "goodbye\tbye\tneutral\n";
  const FileSource file =
      SourceFromFile(path, "held-out.tsv", brain_.dictionary_image());
  ASSERT_TRUE(file.errors.empty());
  EvaluationOptions options;
  options.theories = KnownTheories;
  const auto report = EvaluateAgainst(brain_, file.source, options);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->kind, EvaluationReport::Kind::kAgainst);
  EXPECT_EQ(report->exchanges, 4);
  EXPECT_EQ(report->scored, 3);
  EXPECT_EQ(report->hits, 1);
  EXPECT_TRUE(report->curve.empty());
  const std::vector<ScoredExchange> misses = WorstMisses(*report, 10);
  ASSERT_EQ(misses.size(), 2u);
  EXPECT_EQ(misses[0].line, 4);  // "hi there" for "greetings": nothing shared
  EXPECT_EQ(misses[0].overlap, 0.0);
  EXPECT_EQ(misses[1].line, 2);
  EXPECT_EQ(misses[1].answer, "fine thanks");
  EXPECT_DOUBLE_EQ(misses[1].overlap, 0.8);
  EXPECT_EQ(WorstMisses(*report, 1).size(), 1u);
  EXPECT_EQ(brain_.word_count(), words_before);
  EXPECT_EQ(brain_.HistoryCount(), records_before);
  EXPECT_FALSE(dir_.Exists("orvanel.ars"));
}

}  // namespace
}  // namespace orvanel
