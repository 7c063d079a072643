// RecordBlocks, the one block reader, and BufferLease, the one buffer
// lease: block-wise reads give exactly what record-by-record reads give,
// in every order and block size, and short files behave per source.
#include "files/record_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "brain.h"
#include "files/record_file.h"
#include "history/history_scan.h"
#include "rules/open_rules_file.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "util/buffer_lease.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::MakeHistoryRecord;
using testing::MakeRule;
using testing::TempDir;

// Starts each test with seven history records. The record at index i has input {i+1}, response
// {i+1, i+1} and rating (i+1) % 5, so no two are equal and a record served from the wrong index
// fails the comparison.
class RecordBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(brain_.OpenHistory());
    for (int16_t n = 1; n <= 7; ++n) {
      // The remainder keeps ratings within 0 to 4: n = 4 gives 4, n = 5 gives 0, n = 7 gives 2.
      brain_.AddHistory(MakeHistoryRecord(Sentence::Of({n}),
                                          Sentence::Of({n, n}),
                                          static_cast<uint8_t>(n % 5)));
    }
  }

  // Decodes at once into a value, so no test holds the pointer from Record while a later visit
  // asks for another block.
  HistoryRecord Get(RecordBlocks& blocks, int64_t index) {
    return DecodeHistoryRecord(blocks.Record(index));
  }

  // Rules 1..n in a rules file of the directory, opened for reading.
  RecordFile OpenRules(int16_t n) {
    std::vector<RuleRecord> rules;
    for (int16_t k = 1; k <= n; ++k) {
      // Strength equals the rule's number, so a test can tell from the strength alone which record
      // it got: index 4 has strength 5.
      rules.push_back(MakeRule(Sentence::Of({k}), Sentence::Of({k}), k));
    }
    // The file has to be written before it is opened below. Both steps reach the same file because
    // brain_ was built on the path of dir_.
    testing::WriteRulesFile(dir_, rules);
    RecordFile file;
    file.Assign(brain_.files().rules, kRuleRecordSize);
    file.OpenForReading();
    return file;
  }

  TempDir dir_;
  // Must stay below dir_: the initializer uses its path, and members are destroyed in reverse
  // order, so the brain goes before its directory does.
  Brain brain_{dir_.path(), {}};
};

TEST_F(RecordBlocksTest, EveryOrderOfVisitsSeesTheStoredRecords) {
  // Neighbours in the third order lie at least two indexes apart, so with blocks of one or two
  // records no two visits in a row can be served from the same block.
  const std::vector<int32_t> orders[] = {
      {0, 1, 2, 3, 4, 5, 6},
      {6, 5, 4, 3, 2, 1, 0},
      {3, 0, 6, 1, 5, 2, 4},
  };
  // Seven records split unevenly into blocks of 2 (three and one left over) and 3 (two and one
  // left over), fit 7 exactly, and leave a block of 100 mostly unfilled.
  for (const size_t block : {1u, 2u, 3u, 7u, 100u}) {
    for (const auto& order : orders) {
      SCOPED_TRACE(block);
      RecordBlocks blocks =
          RecordBlocks::History(brain_, brain_.HistoryCount(), block);
      for (const int32_t i : order) {
        EXPECT_EQ(Get(blocks, i), brain_.ReadHistory(i)) << i;
      }
    }
  }
}

TEST_F(RecordBlocksTest, ScansVisitEveryRecordOnceInTheirOrder) {
  struct Case {
    ScanOrder order;
    std::vector<int64_t> expected;
  };
  const Case cases[] = {
      {ScanOrder::kFirstToLast, {0, 1, 2, 3, 4, 5, 6}},
      {ScanOrder::kLastToFirst, {6, 5, 4, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    for (const size_t block : {1u, 3u, 7u, 64u}) {
      SCOPED_TRACE(block);
      RecordBlocks blocks = RecordBlocks::History(brain_, 7, block);
      std::vector<int64_t> seen;
      // This visitor returns nothing, which counts as going on; the result is true because the
      // scan reached its end.
      EXPECT_TRUE(blocks.ForEach(c.order, [&](int64_t i, const uint8_t* rec) {
        EXPECT_EQ(DecodeHistoryRecord(rec),
                  brain_.ReadHistory(static_cast<int32_t>(i)));
        seen.push_back(i);
      }));
      EXPECT_EQ(seen, c.expected);
    }
  }
}

TEST_F(RecordBlocksTest, AVisitorThatReturnsFalseStopsTheScan) {
  int visits = 0;
  // Going down from 6, the visitor sees 6, 5 and 4 and refuses at 4, which makes three visits and
  // a false result.
  EXPECT_FALSE(ScanHistory(brain_, 7, ScanOrder::kLastToFirst,
                           [&](int32_t i, const uint8_t*) {
                             ++visits;
                             return i != 4;
                           }));
  EXPECT_EQ(visits, 3);
}

TEST_F(RecordBlocksTest, HistoryRecordsTheFileCannotSupplyReadAsAllZero) {
  // A count larger than the file, as when the file shrank after counting.
  RecordBlocks blocks = RecordBlocks::History(brain_, 10, 4);
  // Index 6 is the last stored record and 7 the first absent one, so the border between real and
  // zero records is checked from both sides.
  EXPECT_EQ(Get(blocks, 6), brain_.ReadHistory(6));
  EXPECT_EQ(Get(blocks, 7), HistoryRecord{});
  EXPECT_EQ(Get(blocks, 9), HistoryRecord{});
  int visits = 0;
  // Absent history records are visited like others and do not end the scan, so all ten indexes are
  // seen and the result is true.
  EXPECT_TRUE(ScanHistory(
      brain_, 10, ScanOrder::kLastToFirst, [&](int32_t i, const uint8_t* rec) {
        ++visits;
        if (i >= 7) {
          EXPECT_EQ(DecodeHistoryRecord(rec), HistoryRecord{});
        }
      }));
  EXPECT_EQ(visits, 10);
}

TEST_F(RecordBlocksTest, AClosedHistoryReadsAllZero) {
  brain_.CloseHistory();
  // Indexes 0 and 2 cannot share a block of two, so the second check needs a block of its own.
  RecordBlocks blocks = RecordBlocks::History(brain_, 3, 2);
  EXPECT_EQ(Get(blocks, 0), HistoryRecord{});
  EXPECT_EQ(Get(blocks, 2), HistoryRecord{});
}

TEST_F(RecordBlocksTest, ANegativeCountMeansNoRecords) {
  RecordBlocks blocks = RecordBlocks::History(brain_, -5);
  EXPECT_EQ(blocks.count(), 0);
  // An empty scan counts as complete, hence true, and the visitor fails the test if it is called
  // at all.
  EXPECT_TRUE(blocks.ForEach(ScanOrder::kFirstToLast,
                             [](int64_t, const uint8_t*) { ADD_FAILURE(); }));
}

TEST_F(RecordBlocksTest, AFileThatEndsEarlyEndsTheScanThere) {
  RecordFile rules = OpenRules(5);
  // In blocks of 4, the five stored records are one full block and one record of the next, so the
  // scan has to deliver a partly filled block before it stops.
  for (const size_t block : {1u, 2u, 4u}) {
    SCOPED_TRACE(block);
    // Counted 8, holds 5: as when the file shrank after counting.
    RecordBlocks blocks = RecordBlocks::File(rules, 8, block);
    std::vector<int32_t> strengths;
    // The visitor cannot ask for a stop, so false here means that the file ran out before the
    // count of 8.
    EXPECT_FALSE(blocks.ForEach(
        ScanOrder::kFirstToLast, [&](int64_t, const uint8_t* image) {
          strengths.push_back(DecodeRuleRecord(image).strength);
        }));
    EXPECT_EQ(strengths, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(DecodeRuleRecord(blocks.Record(4)).strength, 5);
    // Index 6 is within the count but not in the file. A rules file raises here, where the history
    // source hands out zeros.
    EXPECT_THROW(blocks.Record(6), IoError);
  }
}

TEST_F(RecordBlocksTest, ScanRulesStopsWhenTheVisitorSaysSo) {
  RecordFile rules = OpenRules(3000);  // several blocks
  int64_t last = -1;
  // The sense is the reverse of ScanHistory: this visitor returns true to stop, and ScanRules
  // returns true when it was stopped.
  EXPECT_TRUE(ScanRules(rules, [&](int64_t index, const uint8_t*) {
    last = index;
    return index == 2500;
  }));
  EXPECT_EQ(last, 2500);
  int64_t visits = 0;
  EXPECT_FALSE(ScanRules(rules, [&](int64_t, const uint8_t*) {
    ++visits;
    return false;
  }));
  EXPECT_EQ(visits, 3000);
}

TEST_F(RecordBlocksTest, AFailedFileReadRaises) {
  RecordFile rules = OpenRules(3);
  // Set after OpenRules, since the rules file must first be written and opened without trouble.
  const testing::ScopedIoFault fault("orvanel.ars", "read");
  RecordBlocks blocks = RecordBlocks::File(rules, 3);
  EXPECT_THROW(
      blocks.ForEach(ScanOrder::kFirstToLast, [](int64_t, const uint8_t*) {}),
      IoError);
}

TEST(BufferLeaseTest, NestedLeasesGetTheirOwnMemory) {
  // More leases at once than the thread keeps buffers: the extra ones are
  // private, and no two share memory.
  std::vector<std::unique_ptr<BufferLease>> leases;
  std::vector<uint8_t*> buffers;
  for (int i = 0; i < 6; ++i) {
    leases.push_back(std::make_unique<BufferLease>(100));
    uint8_t* bytes = leases.back()->Bytes(100);
    std::memset(bytes, i + 1, 100);
    buffers.push_back(bytes);
  }
  // Checked after all six fills: if the first two leases shared memory, buffer 0 would now hold 2
  // instead of 1.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(buffers[static_cast<size_t>(i)][99], i + 1) << i;
  }
}

TEST(BufferLeaseTest, GrowingKeepsTheBytesAlreadyWritten) {
  BufferLease lease;
  std::memset(lease.Bytes(16), 7, 16);
  // Growing may move the buffer, so the bytes are read through the newly returned pointer and not
  // through the one from the first call.
  const uint8_t* grown = lease.Bytes(1 << 20);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(grown[i], 7);
  EXPECT_GE(lease.capacity(), size_t{1} << 20);
}

TEST(BufferLeaseTest, ALeasedArrayStartsEmptyWhateverTheBufferHeld) {
  {
    // The inner scope ends this lease before the second array is made, which gives the second the
    // chance to get a buffer full of old numbers.
    LeasedArray<int32_t> first;
    for (int32_t i = 0; i < 1000; ++i) first.push_back(i);
    EXPECT_EQ(first.size(), 1000u);
    EXPECT_EQ(first[999], 999);
  }
  LeasedArray<int32_t> second;  // may reuse the first one's buffer
  EXPECT_TRUE(second.empty());
  second.push_back(-1);
  EXPECT_EQ(std::vector<int32_t>(second.begin(), second.end()),
            std::vector<int32_t>{-1});
}

}  // namespace
}  // namespace orvanel
