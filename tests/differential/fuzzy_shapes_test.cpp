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

#include "../brain/temp_dir.h"
#include "../brain/test_util.h"
#include "brain.h"
#include "case_files.h"
#include "errors.h"
#include "fuzzy_matcher_theory.h"
#include "reference.h"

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
    for (int a = 0; a < answers; ++a) answers_.push_back(Sentence(Length()));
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
  TSentence Sentence(int count) {
    TSentence s;
    s.Count = static_cast<uint8_t>(count);
    for (int16_t& id : s.Words) id = Word();
    return s;
  }

  int Length() { return Chance(20) ? Draw(0, 30) : Draw(1, 10); }

  // One of the few answers, with stale ids of its own after Count.
  TSentence Answer() {
    TSentence s = answers_[static_cast<size_t>(
        Draw(0, static_cast<int>(answers_.size()) - 1))];
    for (int k = s.Count; k < kMaxWords; ++k) {
      s.Words[static_cast<size_t>(k)] = Word();
    }
    return s;
  }

  std::vector<THistoryRec> History(int records) {
    std::vector<THistoryRec> history(static_cast<size_t>(records));
    for (THistoryRec& rec : history) {
      rec.Input = Sentence(Length());
      rec.Response = Chance(80) ? Answer() : Sentence(Draw(0, 30));
      rec.Rating = static_cast<uint8_t>(Chance(3) ? Draw(5, 255) : Draw(0, 4));
      if (Chance(40))
        rec.Alternate = Chance(80) ? Answer() : Sentence(Length());
    }
    return history;
  }

 private:
  std::mt19937 rng_;
  std::vector<int16_t> vocabulary_;
  std::vector<TSentence> answers_;
};

TOrvanelBrain::TheorizerList FuzzyMatchers(TOrvanelBrain& brain) {
  TOrvanelBrain::TheorizerList list;
  list.push_back(std::make_unique<TFuzzyMatcherTheory>(brain));
  list.push_back(std::make_unique<TFuzzyMatcher2Theory>(brain));
  return list;
}

void ExpectAnswer(TTheorizer& theory, const reference::Answer& want) {
  EXPECT_EQ(theory.GetSurety(), want.surety);
  EXPECT_TRUE(SameSentence(theory.GetResponse(), want.response));
}

TEST(FuzzyShapesTest, AloneAndSharedAnswersAgreeWithThePlainScans) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    FuzzyCase random(seed);
    // Up to three blocks of the scan, and a part of one.
    const std::vector<THistoryRec> history = random.History(
        seed % 4 == 0 ? random.Draw(0, 50) : random.Draw(4000, 9000));
    TempDir dir;
    WriteCase(dir, history, {});
    TOrvanelBrain brain(dir.path(), FuzzyMatchers);
    ASSERT_TRUE(brain.OpenHistory());
    TTheorizer& first = *brain.Theorizers()[0];
    TTheorizer& last = *brain.Theorizers()[1];
    for (int n = 0; n < 5; ++n) {
      SCOPED_TRACE("input " + std::to_string(n));
      const TSentence input = random.Sentence(random.Length());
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
reference::Answer LeadBefore(const std::vector<THistoryRec>& history,
                             const TSentence& input, bool forward,
                             size_t stop) {
  static const int32_t kWeights[] = {-20, -10, 1, 5, 15};
  reference::Answer lead;
  const size_t n = history.size();
  for (size_t step = 0; step < n; ++step) {
    const size_t i = forward ? step : n - 1 - step;
    if (i == stop) break;
    const THistoryRec& rec = history[i];
    int32_t shared = 0;
    for (int p = 1; p <= rec.Input.Count; ++p) {
      if (HasWord(rec.Input.Word(p), input)) ++shared;
    }
    if (shared == 0 || rec.Rating > 4) continue;
    const int32_t score =
        shared * (rec.Alternate.Count > 0 ? 20 : kWeights[rec.Rating]);
    if (score > lead.surety) {
      lead.surety = score;
      lead.response = rec.Alternate.Count > 0 ? rec.Alternate : rec.Response;
    }
  }
  return lead;
}

TEST(FuzzyShapesTest, ADamagedRecordInALaterBlockRaisesWithThePlainLead) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    FuzzyCase random(seed);
    std::vector<THistoryRec> history = random.History(random.Draw(4200, 9000));
    const size_t damaged = static_cast<size_t>(
        random.Draw(1, static_cast<int>(history.size()) - 2));
    history[damaged].Input.Count = static_cast<uint8_t>(random.Draw(31, 255));
    TempDir dir;
    WriteCase(dir, history, {});
    TOrvanelBrain brain(dir.path(), FuzzyMatchers);
    ASSERT_TRUE(brain.OpenHistory());
    const TSentence input = random.Sentence(random.Draw(1, 12));
    for (const bool forward : {true, false}) {
      SCOPED_TRACE(forward ? "first to last" : "last to first");
      auto& theory = *brain.Theorizers()[forward ? 0 : 1];
      EXPECT_THROW(theory.Consider(input), RangeError);
      ExpectAnswer(theory, LeadBefore(history, input, forward, damaged));
    }
    // Within BestResponse the first matcher raises the same way.
    EXPECT_THROW(brain.BestResponse(input), RangeError);
    ExpectAnswer(*brain.Theorizers()[0],
                 LeadBefore(history, input, true, damaged));
  }
}

TEST(FuzzyShapesTest, BestResponseReadsAgainOnlyTheRecordsOfTheAnswer) {
  // Every record matches the input and the scores all tie, but each has an
  // answer of its own, of 1 to 30 words, which differs from the others of
  // its length in the last word: only the chosen answers' records are read
  // again.
  std::vector<THistoryRec> history(10000);
  for (size_t i = 0; i < history.size(); ++i) {
    history[i].Input = TSentence::Of({1, 2});
    TSentence& response = history[i].Response;
    response.Count = static_cast<uint8_t>(1 + i % kMaxWords);
    response.Words.fill(7);
    response.Words[i % kMaxWords] = static_cast<int16_t>(100 + i / kMaxWords);
    history[i].Rating = kGood;
  }
  TempDir dir;
  WriteCase(dir, history, {});
  TOrvanelBrain brain(dir.path(), FuzzyMatchers);
  ASSERT_TRUE(brain.OpenHistory());
  IoOperationCounter counter;
  brain.BestResponse(TSentence::Of({1}));
  EXPECT_EQ(brain.Surety(), 30);
  // Three blocks for the scan, one more for each answer's record.
  EXPECT_LE(counter.Count("orvanel.hst", "read"), 5);
}

}  // namespace
}  // namespace orvanel
