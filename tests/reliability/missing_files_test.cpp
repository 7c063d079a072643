// Runs of the program whose files are missing: the first run ever, and a
// run after one of the three files was lost. Every file the brain needs is
// created, and what the other files hold is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "brain.h"
#include "records/records.h"
#include "support/temp_dir.h"

namespace orvanel {
namespace {

using testing::TempDir;

// One run of the program, as the main window drives the brain: load, open,
// answer, add the exchange to the history, think, save and close.
void RunProgram(const TempDir& dir, const char* typed) {
  Brain brain(dir.path());
  brain.LoadDictionary();
  brain.OpenHistory();
  const Sentence input = brain.TextToSentence(typed);
  brain.BestResponse(input);
  HistoryRecord rec;
  rec.input = input;
  rec.response = brain.TextToSentence(brain.SentenceToText(brain.response()));
  rec.response_id = brain.response_id();
  rec.rating = kGood;
  rec.alternate = brain.TextToSentence("i like it");
  brain.AddHistory(rec);
  brain.Think();
  brain.SaveDictionary();
  brain.CloseHistory();
}

TEST(MissingFilesTest, TheFirstRunCreatesAllThreeFiles) {
  TempDir dir;
  RunProgram(dir, "my colour is red");
  EXPECT_EQ(dir.Size("orvanel.dic"), 105002u);
  EXPECT_EQ(dir.Size("orvanel.hst"), kHistoryRecordSize);
  EXPECT_TRUE(dir.Exists("orvanel.ars"));

  Brain next(dir.path());
  ASSERT_TRUE(next.LoadDictionary());
  ASSERT_TRUE(next.OpenHistory());
  ASSERT_EQ(next.HistoryCount(), 1);
  EXPECT_EQ(next.SentenceToText(next.ReadHistory(0).input), "my colour is red");
  EXPECT_EQ(next.SentenceToText(next.ReadHistory(0).alternate), "i like it");
  next.CloseHistory();
}

TEST(MissingFilesTest, ALostFileIsMadeAnewAndTheOthersAreKept) {
  for (const char* lost : {"orvanel.hst", "orvanel.ars"}) {
    SCOPED_TRACE(lost);
    TempDir dir;
    RunProgram(dir, "my colour is red");
    RunProgram(dir, "my colour is blue");
    std::filesystem::remove(dir.File(lost));
    const std::vector<unsigned char> dictionary = dir.ReadBytes("orvanel.dic");

    RunProgram(dir, "my colour is green");
    EXPECT_TRUE(dir.Exists(lost));
    Brain next(dir.path());
    ASSERT_TRUE(next.LoadDictionary());
    // The dictionary only grew: every word keeps its id.
    const std::vector<unsigned char> grown = dir.ReadBytes("orvanel.dic");
    const size_t old_words = dictionary[0] | dictionary[1] << 8;
    EXPECT_TRUE(std::equal(dictionary.begin() + 2,
                           dictionary.begin() + 2 + 21 * old_words,
                           grown.begin() + 2));
    ASSERT_TRUE(next.OpenHistory());
    EXPECT_EQ(next.HistoryCount(), std::string(lost) == "orvanel.hst" ? 1 : 3);
    next.CloseHistory();
  }
}

}  // namespace
}  // namespace orvanel
