// TheoryContext: a theory sees only what its context hands it, so it works
// over a history kept in memory exactly as over the brain's file, reads it a
// block per call, and counts in the progress it was given.
#include "theories/theory_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "brain.h"
#include "history/history_scan.h"
#include "history_brain_test.h"
#include "rules/rules_theory.h"
#include "test_util.h"
#include "theory_registry.h"

namespace orvanel {
namespace {

using testing::MakeHistoryRecord;
using testing::ReadRulesFile;

// A history held in memory, as a scratch history would be, counting how it
// is read.
class MemoryHistory : public HistorySource {
 public:
  void Add(const HistoryRecord& rec) { records_.push_back(rec); }

  int32_t HistoryCount() override {
    return static_cast<int32_t>(records_.size());
  }
  HistoryRecord ReadHistory(int32_t index) override {
    ++single_reads;
    if (index < 0 || index >= HistoryCount()) return HistoryRecord{};
    return records_[static_cast<size_t>(index)];
  }
  size_t ReadHistoryRecords(int32_t first, size_t count,
                            uint8_t* out) override {
    ++block_reads;
    if (first < 0 || first >= HistoryCount()) return 0;
    const size_t n =
        std::min(count, records_.size() - static_cast<size_t>(first));
    for (size_t k = 0; k < n; ++k) {
      EncodeHistoryRecord(records_[static_cast<size_t>(first) + k],
                          out + k * kHistoryRecordSize);
    }
    return n;
  }

  int block_reads = 0;
  int single_reads = 0;

 private:
  std::vector<HistoryRecord> records_;
};

// The brain's words and file on one side, the same records in memory on
// the other, with a stop flag and progress of their own.
class TheoryContextTest : public testing::HistoryBrainTest {
 protected:
  // Appends the exchange to both histories.
  void AddBoth(const char* input, const char* response, uint8_t rating,
               const char* alternate = "") {
    const HistoryRecord rec =
        MakeHistoryRecord(S(input), S(response), rating, S(alternate));
    brain_.AddHistory(rec);
    memory_.Add(rec);
  }

  MemoryHistory memory_;
  const DictionaryWords words_{brain_.dictionary_image(), brain_.word_list()};
  std::atomic<bool> stop_{false};
  ThinkProgress progress_;
  const std::string no_refusal_;
  const std::string rules_name_ = dir_.File("orvanel.ars");
  TheoryContext context_{words_,    memory_,     stop_,
                         progress_, no_refusal_, rules_name_};
};

TEST_F(TheoryContextTest, AMatcherOverAMemoryHistoryAnswersAsOverTheFile) {
  AddBoth("hi", "hello", kNeutral);
  AddBoth("hi there", "hello", kBad);
  AddBoth("hi you", "go away", kBad, "hello friend");
  AddBoth("hi", "hey", kGood);
  AddBoth("bye", "see you", kFair);
  for (const int32_t id : {kFuzzyMatcherID, kFuzzyMatcher2ID}) {
    const std::unique_ptr<Theorizer> over_memory = MakeTheory(id, context_);
    const std::unique_ptr<Theorizer> over_file =
        MakeTheory(id, brain_.theory_context());
    for (const char* input : {"hi", "hi you", "bye", "nothing shared"}) {
      SCOPED_TRACE(std::to_string(id) + " " + input);
      over_memory->Consider(S(input));
      over_file->Consider(S(input));
      EXPECT_EQ(over_memory->surety(), over_file->surety());
      EXPECT_EQ(over_memory->Response(), over_file->Response());
    }
  }
  EXPECT_GT(memory_.block_reads, 0);
  EXPECT_EQ(memory_.single_reads, 0);
}

TEST_F(TheoryContextTest, AScanReadsABlockPerCall) {
  for (int i = 0; i < 10000; ++i)
    memory_.Add(MakeHistoryRecord(S("a"), S("b"), kGood));
  int32_t visited = 0;
  int32_t last = -1;
  EXPECT_TRUE(ScanHistory(memory_, memory_.HistoryCount(),
                          ScanOrder::kFirstToLast,
                          [&](int32_t index, const uint8_t*) {
                            EXPECT_EQ(index, last + 1);
                            last = index;
                            ++visited;
                          }));
  EXPECT_EQ(visited, 10000);
  // 4096 records a block: three calls for 10000 records.
  EXPECT_EQ(memory_.block_reads, 3);
  EXPECT_EQ(memory_.single_reads, 0);
}

TEST_F(TheoryContextTest, TheRulesTheoryMinesTheContextsHistory) {
  // Only the memory holds the pair; the brain's file stays empty.
  memory_.Add(
      MakeHistoryRecord(S("my colour is red"), S("x"), kPoor, S("i like red")));
  memory_.Add(MakeHistoryRecord(S("my colour is blue"), S("x"), kPoor,
                                S("i like blue")));
  RulesTheory theory(context_);
  EXPECT_EQ(progress_.Read().Count(RulesTheory::kRulesAppended), 0);
  theory.Think();
  const std::vector<RuleRecord> rules = ReadRulesFile(dir_);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].response_template.count, 3);
  // The counts go to the context's progress, in the order declared.
  const ThinkProgress::Snapshot seen = progress_.Read();
  ASSERT_EQ(seen.counts.size(), 2u);
  EXPECT_EQ(seen.counts[0], (ThinkCount{&RulesTheory::kRulesAppended, 1}));
  EXPECT_EQ(seen.counts[1], (ThinkCount{&RulesTheory::kRulesRescored, 1}));
  EXPECT_TRUE(brain_.progress().Read().counts.empty());
  EXPECT_EQ(brain_.HistoryCount(), 0);
}

TEST(ThinkProgressTest, CountersKeepTheirOrderAndResetToZero) {
  static constexpr ThinkCounter kFirst{"first", "first things"};
  static constexpr ThinkCounter kSecond{"second", "second things"};
  ThinkProgress progress;
  progress.Declare(kFirst);
  progress.Add(kSecond, 5);  // declared by its first use
  progress.Add(kFirst);
  progress.Declare(kSecond);  // declared already: nothing changes
  EXPECT_EQ(progress.Read().counts,
            (std::vector<ThinkCount>{{&kFirst, 1}, {&kSecond, 5}}));
  progress.Reset();
  EXPECT_EQ(progress.Read().counts,
            (std::vector<ThinkCount>{{&kFirst, 0}, {&kSecond, 0}}));
}

}  // namespace
}  // namespace orvanel
