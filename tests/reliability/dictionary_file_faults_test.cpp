// The dictionary file under faults: a load that fails leaves an empty
// dictionary, a save that fails leaves the previous file byte for byte and
// no temporary file, and no history record is written whose words are not
// on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "brain.h"
#include "fault_injection.h"
#include "records/records.h"
#include "support/temp_dir.h"

namespace orvanel {
namespace {

using testing::ScopedIoFault;
using testing::TempDir;

// The steps of a dictionary save, and the file each one works on.
const struct SaveStep {
  const char* file;
  const char* operation;
} kSaveSteps[] = {
    {"orvanel.dic.tmp", "open"},   // create the temporary file
    {"orvanel.dic.tmp", "write"},  // write the 105002 bytes
    {"orvanel.dic.tmp", "sync"},   // flush them to the device
    {"orvanel.dic", "rename"},     // put the temporary file in place
};

class DictionaryFileFaultsTest : public ::testing::Test {
 protected:
  // A first run leaves a dictionary and a history of one record.
  void SetUp() override {
    Brain first(dir_.path());
    ASSERT_TRUE(first.OpenHistory());
    first.AddHistory(Record(first, "hello world"));
    first.CloseHistory();
  }

  static HistoryRecord Record(Brain& brain, const char* text) {
    HistoryRecord rec;
    rec.input = brain.TextToSentence(text);
    rec.response = rec.input;
    rec.rating = kFair;
    return rec;
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Every word id of every history record names a word of the dictionary
  // on disk, as the next run of the program would load them.
  void ExpectHistoryNamesSavedWords() const {
    Brain next(dir_.path());
    ASSERT_TRUE(next.LoadDictionary());
    ASSERT_TRUE(next.OpenHistory());
    for (int32_t i = 0; i < next.HistoryCount(); ++i) {
      const Sentence input = next.ReadHistory(i).input;
      for (int p = 1; p <= input.count; ++p) {
        EXPECT_LE(input.Word(p), next.word_count()) << "record " << i;
      }
    }
    next.CloseHistory();
  }

  TempDir dir_;
  const std::vector<std::string> kFiles{"orvanel.dic", "orvanel.hst"};
};

TEST_F(DictionaryFileFaultsTest, ASaveThatFailsAtAnyStepKeepsTheOldFile) {
  for (const SaveStep& step : kSaveSteps) {
    SCOPED_TRACE(step.operation);
    const std::vector<unsigned char> before = dir_.ReadBytes("orvanel.dic");
    Brain brain(dir_.path());
    ASSERT_TRUE(brain.LoadDictionary());
    brain.TextToSentence(std::string("a new word ") + step.operation);
    {
      ScopedIoFault fault(step.file, step.operation);
      EXPECT_NO_THROW(brain.SaveDictionary());
      EXPECT_EQ(fault.failed(), 1);
    }
    EXPECT_EQ(dir_.ReadBytes("orvanel.dic"), before);
    EXPECT_EQ(Files(), kFiles);

    // The words are still in memory, and the next save writes them.
    EXPECT_TRUE(brain.dictionary_changed());
    brain.SaveDictionary();
    Brain next(dir_.path());
    ASSERT_TRUE(next.LoadDictionary());
    EXPECT_EQ(next.word_count(), brain.word_count());
    EXPECT_GT(next.WordId(step.operation), 0);
  }
}

// The history takes a record only once its words are safe in the
// dictionary file; until a save succeeds, the append writes nothing.
TEST_F(DictionaryFileFaultsTest, AnAppendWaitsUntilItsWordsAreSaved) {
  for (const SaveStep& step : kSaveSteps) {
    SCOPED_TRACE(step.operation);
    const std::vector<unsigned char> dictionary = dir_.ReadBytes("orvanel.dic");
    const std::vector<unsigned char> history = dir_.ReadBytes("orvanel.hst");
    const auto records =
        static_cast<int32_t>(history.size() / kHistoryRecordSize);

    Brain brain(dir_.path());
    ASSERT_TRUE(brain.LoadDictionary());
    ASSERT_TRUE(brain.OpenHistory());
    const HistoryRecord rec = Record(
        brain, (std::string("words never seen ") + step.operation).c_str());
    {
      ScopedIoFault fault(step.file, step.operation);
      brain.AddHistory(rec);
      EXPECT_EQ(fault.failed(), 1);
    }
    EXPECT_EQ(dir_.ReadBytes("orvanel.dic"), dictionary);
    EXPECT_EQ(dir_.ReadBytes("orvanel.hst"), history);
    EXPECT_EQ(brain.HistoryCount(), records);
    EXPECT_EQ(Files(), kFiles);

    // The disk works again: the words are saved, then the record appended.
    brain.AddHistory(rec);
    EXPECT_FALSE(brain.dictionary_changed());
    EXPECT_EQ(brain.HistoryCount(), records + 1);
    EXPECT_EQ(brain.ReadHistory(records), rec);
    brain.CloseHistory();
    ExpectHistoryNamesSavedWords();
  }
}

TEST_F(DictionaryFileFaultsTest, ADirectoryInPlaceOfTheDictionaryIsLeftAlone) {
  std::filesystem::remove(dir_.File("orvanel.dic"));
  std::filesystem::create_directory(dir_.File("orvanel.dic"));
  dir_.WriteBytes("orvanel.dic/keep", {7});
  const std::vector<unsigned char> history = dir_.ReadBytes("orvanel.hst");

  Brain brain(dir_.path());
  EXPECT_FALSE(brain.LoadDictionary());
  EXPECT_EQ(brain.word_count(), 0);
  EXPECT_EQ(brain.word_list().Count(), 0);
  ASSERT_TRUE(brain.OpenHistory());

  const HistoryRecord rec = Record(brain, "hello again");
  EXPECT_NO_THROW(brain.SaveDictionary());
  EXPECT_TRUE(brain.dictionary_changed());
  brain.AddHistory(rec);  // its words cannot be saved, so neither can it
  brain.CloseHistory();

  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("orvanel.dic")));
  EXPECT_EQ(dir_.ReadBytes("orvanel.dic/keep"), std::vector<unsigned char>{7});
  EXPECT_EQ(dir_.ReadBytes("orvanel.hst"), history);
  EXPECT_EQ(Files(), kFiles);
}

TEST_F(DictionaryFileFaultsTest,
       AnUnreadableDictionaryLoadsEmptyAndStaysOnDisk) {
  const std::vector<unsigned char> dictionary = dir_.ReadBytes("orvanel.dic");
  for (const char* operation : {"open", "read", "close"}) {
    SCOPED_TRACE(operation);
    Brain brain(dir_.path());
    {
      ScopedIoFault fault("orvanel.dic", operation);
      EXPECT_FALSE(brain.LoadDictionary());
      EXPECT_EQ(fault.failed(), 1);
    }
    EXPECT_EQ(brain.word_count(), 0);
    EXPECT_EQ(brain.word_list().Count(), 0);
    EXPECT_FALSE(brain.dictionary_changed());
  }
  EXPECT_EQ(dir_.ReadBytes("orvanel.dic"), dictionary);
}

}  // namespace
}  // namespace orvanel
