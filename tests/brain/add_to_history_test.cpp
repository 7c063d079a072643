// "Add To History" as one brain operation: what it adds, what it refuses,
// and what it says when a file lets it down.
#include <gtest/gtest.h>

#include <string>

#include "brain.h"
#include "history/history_add.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::ScopedIoFault;
using testing::TempDir;

// Runs Brain::AddToHistory on real files in a temporary folder and checks the status, message,
// stored record and record count that follow. The fixture loads the dictionary and opens the
// history before each test, and AddGreeting supplies one exchange of six different words. To make
// a step fail, a test closes the history or holds a ScopedIoFault, which makes one operation on
// one file fail while it is in scope.
class AddToHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    brain_.LoadDictionary();
    // A fatal failure here keeps the test body from running, so no test works on a history that
    // did not open.
    ASSERT_TRUE(brain_.OpenHistory());
  }

  AddOutcome AddGreeting() {
    return brain_.AddToHistory("Hello there", "hi friend", "good day", kFair,
                               200);
  }

  TempDir dir_;
  // Declared after dir_, so the folder exists before the brain is built and outlives it.
  Brain brain_{dir_.path()};
};

TEST_F(AddToHistoryTest, AddsTheTokenisedExchangeAndSaysWhere) {
  // Takes word ids 1 and 2 and record 0, so the greeting starts at id 3 and becomes record 1.
  ASSERT_TRUE(brain_.AddToHistory("one", "two", "", kGood, 100).added());
  const AddOutcome outcome = AddGreeting();
  ASSERT_TRUE(outcome.added()) << outcome.Message();
  EXPECT_EQ(outcome.index, 1);
  EXPECT_EQ(outcome.Message(), "added as record 1");
  // Words take their ids in the order input, response, alternate.
  EXPECT_EQ(brain_.WordId("hello"), 3);
  EXPECT_EQ(brain_.WordId("friend"), 6);
  EXPECT_EQ(brain_.WordId("day"), 8);
  const HistoryRecord stored = brain_.ReadHistory(1);
  // The outcome must hold the same record that is read back from the history.
  EXPECT_EQ(stored, outcome.record);
  EXPECT_EQ(brain_.SentenceToText(stored.input), "hello there");
  EXPECT_EQ(brain_.SentenceToText(stored.alternate), "good day");
  EXPECT_EQ(stored.rating, kFair);
  EXPECT_EQ(stored.response_id, 200);
  // The words were saved before the record that names them.
  EXPECT_FALSE(brain_.dictionary_changed());
}

TEST_F(AddToHistoryTest, AnExchangeWithoutInputOrResponseWordsIsRefused) {
  static const struct {
    const char* input;
    const char* response;
  } kCases[] = {{"", "hello"}, {"hello", ""}, {"  ", "   "}, {"é", "hi"}};
  // The last case shows that an input of only "é" yields no word and is refused like an empty one.
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.input) + " / " + c.response);
    const AddOutcome outcome =
        brain_.AddToHistory(c.input, c.response, "later", kGood, 100);
    EXPECT_EQ(outcome.status, AddStatus::kNotAddable);
    EXPECT_EQ(outcome.Message(), kAddRefusal);
  }
  EXPECT_EQ(brain_.HistoryCount(), 0);
  // The words typed stay in the dictionary, as they do in the window.
  EXPECT_NE(brain_.WordId("later"), 0);
}

TEST_F(AddToHistoryTest, AClosedHistoryIsToldWithItsReason) {
  brain_.CloseHistory();
  const AddOutcome outcome = AddGreeting();
  EXPECT_EQ(outcome.status, AddStatus::kHistoryNotOpen);
  EXPECT_NE(outcome.Message().find("nothing was added"), std::string::npos);

  // A history that could not be opened says why.
  Brain other(dir_.path());
  {
    ScopedIoFault fault("orvanel.hst", "open");
    ASSERT_FALSE(other.OpenHistory());
  }
  // The fault is gone by now, so the reason in the message must have been kept since OpenHistory
  // failed.
  const AddOutcome failed = other.AddToHistory("a", "b", "", kGood, 0);
  EXPECT_EQ(failed.status, AddStatus::kHistoryNotOpen);
  EXPECT_NE(failed.Message().find("orvanel.hst: cannot open"),
            std::string::npos)
      << failed.Message();
}

TEST_F(AddToHistoryTest, UnsavedWordsKeepTheRecordOutAndSayWhy) {
  // The greeting brings new words, so the dictionary has to be saved first, and that save fails at
  // its rename.
  ScopedIoFault fault("orvanel.dic", "rename");
  const AddOutcome outcome = AddGreeting();
  EXPECT_EQ(outcome.status, AddStatus::kDictionaryNotSaved);
  EXPECT_NE(outcome.Message().find("orvanel.dic"), std::string::npos)
      << outcome.Message();
  EXPECT_NE(outcome.Message().find("Input/output error"), std::string::npos);
  // Saving the words comes first so that no record can name ids that the dictionary file lacks.
  EXPECT_EQ(brain_.HistoryCount(), 0);
  EXPECT_TRUE(brain_.dictionary_changed());
}

TEST_F(AddToHistoryTest, AFailedWriteIsToldNotHidden) {
  ASSERT_TRUE(brain_.AddToHistory("one", "two", "", kGood, 100).added());
  ScopedIoFault fault("orvanel.hst", "write");
  // Repeats known words, so the dictionary has nothing new to save and only the history write can
  // fail.
  const AddOutcome outcome = brain_.AddToHistory("one", "two", "", kGood, 100);
  EXPECT_EQ(outcome.status, AddStatus::kWriteFailed);
  EXPECT_EQ(outcome.Message(),
            dir_.File("orvanel.hst") +
                ": cannot write: Input/output error; the record was not "
                "added");
  EXPECT_EQ(brain_.HistoryCount(), 1);
}

TEST_F(AddToHistoryTest, TheAbsorbingAppendStaysSilent) {
  ScopedIoFault fault("orvanel.hst", "write");
  // Unlike AddToHistory, this call reports nothing; the unchanged count is the only sign of the
  // failure.
  brain_.AddHistory(brain_.MakeHistoryRecord("a", "b", "", kGood, 0));
  EXPECT_EQ(brain_.HistoryCount(), 0);
}

TEST(AddToHistoryWithoutADirectoryTest, WriteDictionaryReportsWhatSaveAbsorbs) {
  TempDir dir;
  Brain brain(dir.File("no-such-directory"));
  // A new word marks the dictionary as changed, and the missing folder makes it impossible to
  // save.
  brain.TextToSentence("word");
  EXPECT_THROW(brain.WriteDictionary(), IoError);
  brain.SaveDictionary();  // absorbed
  // Neither failed attempt may clear the mark, since the word is still not on disk.
  EXPECT_TRUE(brain.dictionary_changed());
}

}  // namespace
}  // namespace orvanel
