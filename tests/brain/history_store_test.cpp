// The history store "orvanel.hst": open, count, append, read, close, and
// the dictionary save that an append makes first.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "brain.h"
#include "support/temp_dir.h"
#include "test_util.h"

namespace orvanel {
namespace {

using testing::EncodeHistory;
using testing::IoOperationCounter;
using testing::MakeHistoryRecord;
using testing::ScopedIoFault;
using testing::TempDir;

// A record whose every field says which one it is.
HistoryRecord Numbered(int16_t n) {
  return MakeHistoryRecord(
      Sentence::Of({n, static_cast<int16_t>(n + 1)}),
      Sentence::Of({static_cast<int16_t>(-n)}), static_cast<uint8_t>(n % 5),
      Sentence::Of({static_cast<int16_t>(n * 100)}), 4000 + n);
}

class HistoryStoreTest : public ::testing::Test {
 protected:
  uintmax_t FileSize() const { return dir_.Size("orvanel.hst"); }

  TempDir dir_;
  Brain brain_{dir_.path()};
};

TEST_F(HistoryStoreTest, OpenWithoutAFileCreatesAnEmptyOne) {
  EXPECT_FALSE(brain_.history_open());
  EXPECT_TRUE(brain_.OpenHistory());
  EXPECT_TRUE(brain_.history_open());
  EXPECT_TRUE(dir_.Exists("orvanel.hst"));
  EXPECT_EQ(FileSize(), 0u);
  EXPECT_EQ(brain_.HistoryCount(), 0);
}

TEST_F(HistoryStoreTest, ThreeAppendsReadBackByteForByteInOrder) {
  ASSERT_TRUE(brain_.OpenHistory());
  const std::vector<HistoryRecord> records = {Numbered(1), Numbered(2),
                                              Numbered(3)};
  for (const HistoryRecord& rec : records) brain_.AddHistory(rec);

  EXPECT_EQ(brain_.HistoryCount(), 3);
  EXPECT_EQ(FileSize(), 564u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(brain_.ReadHistory(i), records[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(dir_.ReadBytes("orvanel.hst"), EncodeHistory(records));
}

TEST_F(HistoryStoreTest, IndexesOutsideTheHistoryReadTheAllZeroRecord) {
  ASSERT_TRUE(brain_.OpenHistory());
  brain_.AddHistory(Numbered(1));
  brain_.AddHistory(Numbered(2));
  for (const int32_t index : {-1, 2, 3, 1000000, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(brain_.ReadHistory(index), HistoryRecord{});
  }
}

TEST_F(HistoryStoreTest, APartialTrailingRecordIsNotCountedAndIsOverwritten) {
  std::vector<unsigned char> bytes = EncodeHistory({Numbered(7)});
  bytes.push_back(0xAB);
  bytes.push_back(0xCD);  // 190 bytes: one record and two stray bytes
  dir_.WriteBytes("orvanel.hst", bytes);

  ASSERT_TRUE(brain_.OpenHistory());
  EXPECT_EQ(brain_.HistoryCount(), 1);
  EXPECT_EQ(brain_.ReadHistory(1), HistoryRecord{});

  brain_.AddHistory(Numbered(8));
  EXPECT_EQ(FileSize(), 376u);
  EXPECT_EQ(brain_.HistoryCount(), 2);
  EXPECT_EQ(dir_.ReadBytes("orvanel.hst"),
            EncodeHistory({Numbered(7), Numbered(8)}));
}

// A reader without the data directory's lock takes the history as it was
// when opened: records another program appends later may name words its
// dictionary, loaded after the open, does not hold.
TEST_F(HistoryStoreTest, AReadOnlyHistoryCountsOnlyTheRecordsItHeldWhenOpened) {
  dir_.WriteBytes("orvanel.hst", EncodeHistory({Numbered(1), Numbered(2)}));
  Brain reader(dir_.path());
  ASSERT_TRUE(reader.OpenHistory(Brain::HistoryAccess::kReadOnly));

  ASSERT_TRUE(brain_.OpenHistory());
  brain_.AddHistory(Numbered(3));  // another program writes meanwhile
  EXPECT_EQ(brain_.HistoryCount(), 3);

  EXPECT_EQ(reader.HistoryCount(), 2);
  EXPECT_EQ(reader.ReadHistory(1), Numbered(2));
  // Opened again, it sees the new record.
  reader.CloseHistory();
  ASSERT_TRUE(reader.OpenHistory(Brain::HistoryAccess::kReadOnly));
  EXPECT_EQ(reader.HistoryCount(), 3);
}

// A missing dictionary beside records is lost words; beside records that a
// writer appended after a reader opened its history, it is only a dictionary
// the writer saved after the reader looked (an ask during an import exited
// 1 on that).
TEST_F(HistoryStoreTest, AReaderBlamesAMissingDictionaryOnlyForRecordsItReads) {
  dir_.WriteBytes("orvanel.hst", EncodeHistory({}));
  Brain reader(dir_.path());
  ASSERT_TRUE(reader.OpenHistory(Brain::HistoryAccess::kReadOnly));
  ASSERT_TRUE(brain_.OpenHistory());
  brain_.AddHistory(Numbered(1));  // a writer, whose words come later
  brain_.AddHistory(Numbered(2));
  ASSERT_FALSE(dir_.Exists("orvanel.dic"));

  EXPECT_FALSE(reader.LoadDictionary());
  EXPECT_EQ(reader.dictionary_problem(), "");

  // Opened again, the reader reads those records: their words are lost.
  reader.CloseHistory();
  ASSERT_TRUE(reader.OpenHistory(Brain::HistoryAccess::kReadOnly));
  EXPECT_FALSE(reader.LoadDictionary());
  EXPECT_NE(reader.dictionary_problem().find("holds 2 records whose words"),
            std::string::npos)
      << reader.dictionary_problem();
}

TEST_F(HistoryStoreTest, RecordsSurviveIntoTheNextRun) {
  ASSERT_TRUE(brain_.OpenHistory());
  brain_.AddHistory(Numbered(1));
  brain_.AddHistory(Numbered(2));
  brain_.CloseHistory();

  Brain next_run(dir_.path());
  ASSERT_TRUE(next_run.OpenHistory());
  EXPECT_EQ(next_run.HistoryCount(), 2);
  EXPECT_EQ(next_run.ReadHistory(1), Numbered(2));
  next_run.AddHistory(Numbered(3));
  EXPECT_EQ(next_run.HistoryCount(), 3);
  EXPECT_EQ(next_run.ReadHistory(0), Numbered(1));
}

TEST_F(HistoryStoreTest, AClosedHistoryIsEmptyAndIgnoresAppends) {
  // Before OpenHistory: nothing is read, written or created.
  EXPECT_EQ(brain_.HistoryCount(), 0);
  brain_.AddHistory(Numbered(1));
  EXPECT_EQ(brain_.ReadHistory(0), HistoryRecord{});
  EXPECT_FALSE(dir_.Exists("orvanel.hst"));

  ASSERT_TRUE(brain_.OpenHistory());
  brain_.AddHistory(Numbered(2));
  brain_.CloseHistory();
  EXPECT_FALSE(brain_.history_open());

  // After CloseHistory: the same, although the file holds a record.
  EXPECT_EQ(brain_.HistoryCount(), 0);
  brain_.AddHistory(Numbered(3));
  EXPECT_EQ(brain_.ReadHistory(0), HistoryRecord{});
  EXPECT_EQ(FileSize(), 188u);
  brain_.CloseHistory();  // a second close is harmless
}

TEST_F(HistoryStoreTest, OpenFailsWhenThePathCannotBeAFile) {
  std::filesystem::create_directory(dir_.File("orvanel.hst"));
  EXPECT_FALSE(brain_.OpenHistory());
  EXPECT_FALSE(brain_.history_open());
  EXPECT_EQ(brain_.HistoryCount(), 0);
  brain_.AddHistory(Numbered(1));
  EXPECT_EQ(brain_.ReadHistory(0), HistoryRecord{});
}

TEST_F(HistoryStoreTest, AFailedOpenAfterASuccessfulOneClosesTheHistory) {
  ASSERT_TRUE(brain_.OpenHistory());
  brain_.AddHistory(Numbered(1));
  {
    ScopedIoFault fault("orvanel.hst", "open");
    EXPECT_FALSE(brain_.OpenHistory());
  }
  EXPECT_FALSE(brain_.history_open());
  EXPECT_EQ(brain_.HistoryCount(), 0);
}

TEST_F(HistoryStoreTest, FileErrorsAreAbsorbed) {
  ASSERT_TRUE(brain_.OpenHistory());
  brain_.AddHistory(Numbered(1));
  {
    ScopedIoFault fault("orvanel.hst", "write");
    EXPECT_NO_THROW(brain_.AddHistory(Numbered(2)));
  }
  EXPECT_EQ(brain_.HistoryCount(), 1);
  {
    ScopedIoFault fault("orvanel.hst", "read");
    EXPECT_EQ(brain_.ReadHistory(0), HistoryRecord{});
  }
  {
    ScopedIoFault fault("orvanel.hst", "size");
    EXPECT_EQ(brain_.HistoryCount(), 0);
  }
  {
    ScopedIoFault fault("orvanel.hst", "close");
    EXPECT_NO_THROW(brain_.CloseHistory());
  }
  EXPECT_FALSE(brain_.history_open());
  EXPECT_EQ(FileSize(), 188u);
}

TEST_F(HistoryStoreTest, AnAppendThatCannotSizeTheFileOverwritesNothing) {
  ASSERT_TRUE(brain_.OpenHistory());
  brain_.AddHistory(Numbered(1));
  brain_.AddHistory(Numbered(2));
  {
    // The count reads 0 now; appending "at the end" must not mean record 0.
    ScopedIoFault fault("orvanel.hst", "size");
    brain_.AddHistory(Numbered(3));
  }
  EXPECT_EQ(dir_.ReadBytes("orvanel.hst"),
            EncodeHistory({Numbered(1), Numbered(2)}));
}

TEST_F(HistoryStoreTest, CountAndRecordsComeFromTheFileOnEveryCall) {
  ASSERT_TRUE(brain_.OpenHistory());
  brain_.AddHistory(Numbered(1));
  // Another writer appends a record behind the store's back.
  std::vector<unsigned char> bytes = dir_.ReadBytes("orvanel.hst");
  const std::vector<unsigned char> more = EncodeHistory({Numbered(9)});
  bytes.insert(bytes.end(), more.begin(), more.end());
  dir_.WriteBytes("orvanel.hst", bytes);
  EXPECT_EQ(brain_.HistoryCount(), 2);
  EXPECT_EQ(brain_.ReadHistory(1), Numbered(9));
}

TEST_F(HistoryStoreTest, AnAppendSavesNewWordsToTheDictionaryFirst) {
  ASSERT_TRUE(brain_.OpenHistory());
  const Sentence input = brain_.TextToSentence("brand new words");
  ASSERT_TRUE(brain_.dictionary_changed());

  IoOperationCounter io;
  brain_.AddHistory(MakeHistoryRecord(input, input, kGood));
  EXPECT_FALSE(brain_.dictionary_changed());

  // The dictionary reached the disk before the record that names its ids.
  const std::vector<std::string> log = io.Log();
  std::ptrdiff_t renamed = -1;
  std::ptrdiff_t written = -1;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i] == "orvanel.dic rename" && renamed < 0)
      renamed = static_cast<std::ptrdiff_t>(i);
    if (log[i] == "orvanel.hst write" && written < 0)
      written = static_cast<std::ptrdiff_t>(i);
  }
  ASSERT_GE(renamed, 0);
  ASSERT_GE(written, 0);
  EXPECT_LT(renamed, written);

  Brain next_run(dir_.path());
  ASSERT_TRUE(next_run.LoadDictionary());
  ASSERT_TRUE(next_run.OpenHistory());
  EXPECT_EQ(next_run.SentenceToText(next_run.ReadHistory(0).input),
            "brand new words");
}

TEST_F(HistoryStoreTest, ARecordWhoseWordsCannotBeSavedIsNotWritten) {
  ASSERT_TRUE(brain_.OpenHistory());
  const Sentence input = brain_.TextToSentence("words only in memory");
  {
    ScopedIoFault fault("orvanel.dic", "rename");
    brain_.AddHistory(MakeHistoryRecord(input, input, kGood));
  }
  EXPECT_EQ(brain_.HistoryCount(), 0);
  EXPECT_FALSE(dir_.Exists("orvanel.dic"));
  EXPECT_TRUE(brain_.dictionary_changed());

  // Once the dictionary can be saved, appends work again.
  brain_.AddHistory(MakeHistoryRecord(input, input, kGood));
  EXPECT_EQ(brain_.HistoryCount(), 1);
  EXPECT_FALSE(brain_.dictionary_changed());
}

TEST_F(HistoryStoreTest, AnAppendLeavesAnUnchangedDictionaryAlone) {
  ASSERT_TRUE(brain_.OpenHistory());
  const Sentence known = brain_.TextToSentence("known words");
  brain_.SaveDictionary();
  const Sentence again = brain_.TextToSentence("words known");

  IoOperationCounter io;
  brain_.AddHistory(MakeHistoryRecord(known, again, kFair));
  brain_.AddHistory(MakeHistoryRecord(again, known, kPoor));
  EXPECT_EQ(io.CountAll("orvanel.dic"), 0);
  EXPECT_EQ(brain_.HistoryCount(), 2);
}

TEST_F(HistoryStoreTest, AnAppendAfterALoadDoesNotRewriteTheDictionary) {
  brain_.TextToSentence("one two");
  brain_.SaveDictionary();
  Brain next_run(dir_.path());
  ASSERT_TRUE(next_run.LoadDictionary());
  ASSERT_TRUE(next_run.OpenHistory());

  IoOperationCounter io;
  next_run.AddHistory(
      MakeHistoryRecord(next_run.TextToSentence("two one"), Sentence{}, kBad));
  EXPECT_EQ(io.CountAll("orvanel.dic"), 0);
}

TEST_F(HistoryStoreTest, AnAppendToAClosedHistorySavesNothing) {
  brain_.TextToSentence("unsaved words");
  brain_.AddHistory(Numbered(1));
  EXPECT_FALSE(dir_.Exists("orvanel.dic"));
  EXPECT_TRUE(brain_.dictionary_changed());
}

}  // namespace
}  // namespace orvanel
