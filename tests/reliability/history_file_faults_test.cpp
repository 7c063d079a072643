// The history file under faults: whatever fails, the history store absorbs
// it, and no record that was already on disk is lost or changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "brain.h"
#include "fault_injection.h"
#include "records/records.h"
#include "support/temp_dir.h"

namespace orvanel {
namespace {

using testing::ScopedIoFault;
using testing::TempDir;

class HistoryFileFaultsTest : public ::testing::Test {
 protected:
  // A first run leaves three records (and their dictionary) on disk.
  void SetUp() override {
    Brain first(dir_.path());
    ASSERT_TRUE(first.OpenHistory());
    for (const char* text : {"hello there", "how are you", "fine thanks"}) {
      first.AddHistory(Record(first, text));
    }
    first.CloseHistory();
    history_ = dir_.ReadBytes("orvanel.hst");
    ASSERT_EQ(history_.size(), 3 * kHistoryRecordSize);
  }

  static HistoryRecord Record(Brain& brain, const char* text) {
    HistoryRecord rec;
    rec.input = brain.TextToSentence(text);
    rec.response = rec.input;
    rec.rating = kGood;
    return rec;
  }

  // Answers and thinks, as a run of the program would; neither may fail
  // because of the history.
  static void UseBrain(Brain& brain) {
    const Sentence input = brain.TextToSentence("hello there");
    EXPECT_NO_THROW(brain.BestResponse(input));
    EXPECT_NO_THROW(brain.WildResponse());
    EXPECT_NO_THROW(brain.Think());
  }

  // The history as the next run of the program finds it.
  std::vector<HistoryRecord> NextRunRecords() const {
    Brain next(dir_.path());
    EXPECT_TRUE(next.OpenHistory());
    std::vector<HistoryRecord> records;
    for (int32_t i = 0; i < next.HistoryCount(); ++i) {
      records.push_back(next.ReadHistory(i));
    }
    next.CloseHistory();
    return records;
  }

  TempDir dir_;
  std::vector<unsigned char> history_;
};

TEST_F(HistoryFileFaultsTest, AReadOnlyHistoryStaysClosedAndLosesNothing) {
  {
    Brain brain(dir_.path());
    ASSERT_TRUE(brain.LoadDictionary());
    ScopedIoFault read_only("orvanel.hst", "open");
    EXPECT_FALSE(brain.OpenHistory());
    EXPECT_FALSE(brain.history_open());
    EXPECT_EQ(brain.HistoryCount(), 0);
    EXPECT_EQ(brain.ReadHistory(0), HistoryRecord{});

    brain.AddHistory(Record(brain, "a record with new words"));
    EXPECT_EQ(brain.HistoryCount(), 0);
    UseBrain(brain);
    brain.SaveDictionary();
    brain.CloseHistory();
  }
  EXPECT_EQ(dir_.ReadBytes("orvanel.hst"), history_);
  EXPECT_EQ(NextRunRecords().size(), 3u);
}

TEST_F(HistoryFileFaultsTest, ADirectoryInPlaceOfTheHistoryIsLeftAlone) {
  std::filesystem::remove(dir_.File("orvanel.hst"));
  std::filesystem::create_directory(dir_.File("orvanel.hst"));
  dir_.WriteBytes("orvanel.hst/keep", {1, 2, 3});

  Brain brain(dir_.path());
  EXPECT_FALSE(brain.OpenHistory());
  EXPECT_EQ(brain.HistoryCount(), 0);
  brain.AddHistory(Record(brain, "hello there"));
  EXPECT_EQ(brain.HistoryCount(), 0);
  UseBrain(brain);
  brain.CloseHistory();

  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("orvanel.hst")));
  EXPECT_EQ(dir_.ReadBytes("orvanel.hst/keep"),
            (std::vector<unsigned char>{1, 2, 3}));
}

// An append fails at the write itself (a full disk) or before it, when the
// size of the file cannot be read; in neither case may it write anywhere
// but after the last record.
TEST_F(HistoryFileFaultsTest, AFailedAppendKeepsEveryEarlierRecord) {
  for (const char* operation : {"write", "size"}) {
    SCOPED_TRACE(operation);
    const std::vector<unsigned char> before = dir_.ReadBytes("orvanel.hst");
    const auto records =
        static_cast<int32_t>(before.size() / kHistoryRecordSize);

    Brain brain(dir_.path());
    ASSERT_TRUE(brain.LoadDictionary());
    ASSERT_TRUE(brain.OpenHistory());
    {
      ScopedIoFault fault("orvanel.hst", operation);
      brain.AddHistory(Record(brain, "lost"));
      EXPECT_GE(fault.failed(), 1);
    }
    EXPECT_EQ(dir_.ReadBytes("orvanel.hst"), before);

    // The disk works again: the next append lands after the last record.
    const HistoryRecord kept = Record(brain, "kept");
    brain.AddHistory(kept);
    EXPECT_EQ(brain.HistoryCount(), records + 1);
    EXPECT_EQ(brain.ReadHistory(records), kept);
    brain.CloseHistory();
    const std::vector<unsigned char> after = dir_.ReadBytes("orvanel.hst");
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  }
  EXPECT_EQ(NextRunRecords().size(), 5u);
}

TEST_F(HistoryFileFaultsTest, AFailedCloseKeepsEveryRecord) {
  Brain brain(dir_.path());
  ASSERT_TRUE(brain.LoadDictionary());
  ASSERT_TRUE(brain.OpenHistory());
  const HistoryRecord fourth = Record(brain, "the fourth");
  brain.AddHistory(fourth);
  {
    ScopedIoFault fault("orvanel.hst", "close");
    EXPECT_NO_THROW(brain.CloseHistory());
    EXPECT_EQ(fault.failed(), 1);
  }
  EXPECT_FALSE(brain.history_open());
  EXPECT_EQ(brain.HistoryCount(), 0);

  const std::vector<HistoryRecord> records = NextRunRecords();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[3], fourth);
}

}  // namespace
}  // namespace orvanel
