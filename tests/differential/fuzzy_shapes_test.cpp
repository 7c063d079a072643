// The fuzzy matchers' block scan against the plain algorithm, on histories
// shaped to stress it: several blocks of records, inputs long enough to be
// looked up word by word and short ones compared word by word, records of
// up to 30 words with stale ids after Count, odd ids, few distinct answers
// (so ties and supporters spread over every block), ratings above Good,
// and records that claim more than 30 words.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "brain.h"
#include "brain/test_util.h"
#include "case_files.h"
#include "reference.h"
#include "support/temp_dir.h"
#include "theories/fuzzy_matcher_theory.h"
#include "theory_registry.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using differential::WriteCase;
using testing::IoOperationCounter;
using testing::TempDir;

class FuzzyCase {
 public:
  explicit FuzzyCase(uint32_t seed) : rng_(seed) {
    const int size = Draw(3, 70);
    for (int v = 1; v <= size; ++v)
      vocabulary_.push_back(static_cast<int16_t>(v));
    // Ids no dictionary holds still compare as plain 16-bit values.
    for (const int16_t odd : {0, -1, -32768, 32767}) {
      if (Chance(30)) vocabulary_.push_back(odd);
    }
    const int answers = Draw(1, 12);
    for (int a = 0; a < answers; ++a)
      answers_.push_back(RandomSentence(Length()));
  }

  int Draw(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng_);
  }
  bool Chance(int percent) { return Draw(1, 100) <= percent; }

  int16_t Word() {
    return vocabulary_[static_cast<size_t>(
        Draw(0, static_cast<int>(vocabulary_.size()) - 1))];
  }

  // Every slot filled, so the ids after Count are stale ones.
  Sentence RandomSentence(int count) {
    Sentence s;
    s.count = static_cast<uint8_t>(count);
    for (int16_t& id : s.words) id = Word();
    return s;
  }

  int Length() { return Chance(20) ? Draw(0, 30) : Draw(1, 10); }

  // One of the few answers, with stale ids of its own after Count.
  Sentence Answer() {
    Sentence s = answers_[static_cast<size_t>(
        Draw(0, static_cast<int>(answers_.size()) - 1))];
    for (int k = s.count; k < kMaxWords; ++k) {
      s.words[static_cast<size_t>(k)] = Word();
    }
    return s;
  }

  std::vector<HistoryRecord> History(int records) {
    std::vector<HistoryRecord> history(static_cast<size_t>(records));
    for (HistoryRecord& rec : history) {
      rec.input = RandomSentence(Length());
      rec.response = Chance(80) ? Answer() : RandomSentence(Draw(0, 30));
      rec.rating = static_cast<uint8_t>(Chance(3) ? Draw(5, 255) : Draw(0, 4));
      if (Chance(40))
        rec.alternate = Chance(80) ? Answer() : RandomSentence(Length());
    }
    return history;
  }

 private:
  std::mt19937 rng_;
  std::vector<int16_t> vocabulary_;
  std::vector<Sentence> answers_;
};

Brain::TheorizerList FuzzyMatchers(Brain& brain) {
  Brain::TheorizerList list;
  list.push_back(MakeTheory(kFuzzyMatcherID, brain.theory_context()));
  list.push_back(MakeTheory(kFuzzyMatcher2ID, brain.theory_context()));
  return list;
}

void ExpectAnswer(Theorizer& theory, const reference::Answer& want) {
  EXPECT_EQ(theory.surety(), want.surety);
  EXPECT_TRUE(SameSentence(theory.Response(), want.response));
}

TEST(FuzzyShapesTest, AloneAndSharedAnswersAgreeWithThePlainScans) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    FuzzyCase random(seed);
    // Up to three blocks of the scan, and a part of one.
    const std::vector<HistoryRecord> history = random.History(
        seed % 4 == 0 ? random.Draw(0, 50) : random.Draw(4000, 9000));
    TempDir dir;
    WriteCase(dir, history, {});
    Brain brain(dir.path(), FuzzyMatchers);
    ASSERT_TRUE(brain.OpenHistory());
    Theorizer& first = *brain.theorizers()[0];
    Theorizer& last = *brain.theorizers()[1];
    for (int n = 0; n < 5; ++n) {
      SCOPED_TRACE("input " + std::to_string(n));
      const Sentence input = random.RandomSentence(random.Length());
      const reference::Answer want_first =
          reference::FuzzyConsider(history, input, true);
      const reference::Answer want_last =
          reference::FuzzyConsider(history, input, false);
      first.Consider(input);
      ExpectAnswer(first, want_first);
      last.Consider(input);
      ExpectAnswer(last, want_last);
      brain.BestResponse(input);
      ExpectAnswer(first, want_first);
      ExpectAnswer(last, want_last);
    }
  }
}

// The lead of the plain pass 1 over the records met before record `stop`
// in scan order: what a matcher holds when that record raises.
reference::Answer LeadBefore(const std::vector<HistoryRecord>& history,
                             const Sentence& input, bool forward, size_t stop) {
  static const int32_t kWeights[] = {-20, -10, 1, 5, 15};
  reference::Answer lead;
  const size_t n = history.size();
  for (size_t step = 0; step < n; ++step) {
    const size_t i = forward ? step : n - 1 - step;
    if (i == stop) break;
    const HistoryRecord& rec = history[i];
    int32_t shared = 0;
    for (int p = 1; p <= rec.input.count; ++p) {
      if (HasWord(rec.input.Word(p), input)) ++shared;
    }
    if (shared == 0 || rec.rating > 4) continue;
    const int32_t score =
        shared * (rec.alternate.count > 0 ? 20 : kWeights[rec.rating]);
    if (score > lead.surety) {
      lead.surety = score;
      lead.response = rec.alternate.count > 0 ? rec.alternate : rec.response;
    }
  }
  return lead;
}

TEST(FuzzyShapesTest, ADamagedRecordInALaterBlockRaisesWithThePlainLead) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    FuzzyCase random(seed);
    std::vector<HistoryRecord> history =
        random.History(random.Draw(4200, 9000));
    const size_t damaged = static_cast<size_t>(
        random.Draw(1, static_cast<int>(history.size()) - 2));
    history[damaged].input.count = static_cast<uint8_t>(random.Draw(31, 255));
    TempDir dir;
    WriteCase(dir, history, {});
    Brain brain(dir.path(), FuzzyMatchers);
    ASSERT_TRUE(brain.OpenHistory());
    const Sentence input = random.RandomSentence(random.Draw(1, 12));
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(forward ? "first to last" : "last to first");
      auto& theory = *brain.theorizers()[forward ? 0 : 1];
      EXPECT_THROW(theory.Consider(input), RangeError);
      ExpectAnswer(theory, LeadBefore(history, input, forward, damaged));
    }
    // Within BestResponse the first matcher raises the same way.
    EXPECT_THROW(brain.BestResponse(input), RangeError);
    ExpectAnswer(*brain.theorizers()[0],
                 LeadBefore(history, input, true, damaged));
  }
}

TEST(FuzzyShapesTest, BestResponseReadsAgainOnlyTheRecordsOfTheAnswer) {
  // Every record matches the input and the scores all tie, but each has an
  // answer of its own, of 1 to 30 words, which differs from the others of
  // its length in the last word: only the chosen answers' records are read
  // again.
  std::vector<HistoryRecord> history(10000);
  for (size_t i = 0; i < history.size(); ++i) {
    history[i].input = Sentence::Of({1, 2});
    Sentence& response = history[i].response;
    response.count = static_cast<uint8_t>(1 + i % kMaxWords);
    response.words.fill(7);
    response.words[i % kMaxWords] = static_cast<int16_t>(100 + i / kMaxWords);
    history[i].rating = kGood;
  }
  TempDir dir;
  WriteCase(dir, history, {});
  Brain brain(dir.path(), FuzzyMatchers);
  ASSERT_TRUE(brain.OpenHistory());
  IoOperationCounter counter;
  brain.BestResponse(Sentence::Of({1}));
  EXPECT_EQ(brain.surety(), 30);
  // Three blocks for the scan, one more for each answer's record.
  EXPECT_LE(counter.Count("orvanel.hst", "read"), 5);
}

}  // namespace
}  // namespace orvanel
