// HistoryReader: block-wise reads give exactly what GetHistory gives.
#include "history_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "brain.h"
#include "temp_dir.h"
#include "test_util.h"

namespace orvanel {
namespace {

using testing::MakeHistoryRec;
using testing::TempDir;

// Records 1 to 7 lie at indexes 0 to 6. Their sentences are built from n, so a record returned for
// the wrong index compares unequal.
class HistoryReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(brain_.OpenHistory());
    for (int16_t n = 1; n <= 7; ++n) {
      brain_.AddHistory(MakeHistoryRec(TSentence::Of({n}), TSentence::Of({n, n}),
                                       static_cast<uint8_t>(n % 5)));
    }
  }

  TempDir dir_;
  TOrvanelBrain brain_{dir_.path(), {}};
};

TEST_F(HistoryReaderTest, EveryOrderOfVisitsSeesTheStoredRecords) {
  const std::vector<int32_t> orders[] = {
      {0, 1, 2, 3, 4, 5, 6},
      {6, 5, 4, 3, 2, 1, 0},
      {3, 0, 6, 1, 5, 2, 4},
  };
  // With seven records, sizes 2 and 3 leave one record over for a last short block, 7 fits exactly
  // and 100 exceeds the history.
  for (const size_t block : {1u, 2u, 3u, 7u, 100u}) {
    for (const auto& order : orders) {
      SCOPED_TRACE(block);
      HistoryReader reader(brain_, brain_.HistoryCount(), block);
      for (const int32_t i : order) {
        EXPECT_EQ(reader.Get(i), brain_.GetHistory(i)) << i;
      }
    }
  }
}

TEST_F(HistoryReaderTest, RecordsTheFileCannotSupplyReadAsAllZero) {
  // A count larger than the file, as when the file shrank after counting.
  HistoryReader reader(brain_, 10, 4);
  // Index 6 is the last stored record, 7 the first one missing and 9 the last that the count of 10
  // allows. Seven is no multiple of the block size 4, so a short read must still deliver its real
  // records.
  EXPECT_EQ(reader.Get(6), brain_.GetHistory(6));
  EXPECT_EQ(reader.Get(7), THistoryRec{});
  EXPECT_EQ(reader.Get(9), THistoryRec{});
}

TEST_F(HistoryReaderTest, AClosedHistoryReadsAllZero) {
  brain_.CloseHistory();
  // The count is given by hand because a closed history reports 0, which would leave nothing to
  // ask for.
  HistoryReader reader(brain_, 3, 2);
  EXPECT_EQ(reader.Get(0), THistoryRec{});
  EXPECT_EQ(reader.Get(2), THistoryRec{});
}

TEST_F(HistoryReaderTest, ANegativeCountMeansNoRecords) {
  HistoryReader reader(brain_, -5);
  EXPECT_EQ(reader.count(), 0);
}

}  // namespace
}  // namespace orvanel
