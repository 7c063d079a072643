// A data directory the program may not write to.
//
// In a read-only directory existing files can still be read and written, but
// no file can be created or renamed. The tests run as root, for whom the
// permission bits stop nothing, so the directory's refusals are made by the
// I/O fault hook: opening a file that does not exist yet (creating it) and
// every rename fail with an I/O error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "brain.h"
#include "files/record_file.h"
#include "records/records.h"
#include "support/temp_dir.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::TempDir;

class ScopedReadOnlyDirectory {
 public:
  ScopedReadOnlyDirectory() {
    SetIoFaultHook([](const std::string& path, const std::string& op) {
      if (op == "rename") return true;
      return op == "open" && !std::filesystem::exists(path);
    });
  }
  ~ScopedReadOnlyDirectory() { SetIoFaultHook({}); }
  ScopedReadOnlyDirectory(const ScopedReadOnlyDirectory&) = delete;
  ScopedReadOnlyDirectory& operator=(const ScopedReadOnlyDirectory&) = delete;
};

HistoryRecord Exchange(Brain& brain, const char* input, const char* response,
                       const char* alternate) {
  HistoryRecord rec;
  rec.input = brain.TextToSentence(input);
  rec.response = brain.TextToSentence(response);
  rec.alternate = brain.TextToSentence(alternate);
  rec.rating = kNeutral;
  return rec;
}

// Three files made the ordinary way: two exchanges, mined into one rule.
void MakeDataFiles(const TempDir& dir) {
  Brain brain(dir.path());
  brain.LoadDictionary();
  ASSERT_TRUE(brain.OpenHistory());
  brain.AddHistory(Exchange(brain, "my colour is red", "ok", "i like red"));
  brain.AddHistory(Exchange(brain, "my colour is blue", "ok", "i like blue"));
  brain.Think();
  brain.SaveDictionary();
  brain.CloseHistory();
}

std::vector<std::string> FileNames(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReadOnlyDirectoryTest, ExistingFilesKeepWorkingAndNothingIsLost) {
  TempDir dir;
  MakeDataFiles(dir);
  const auto dictionary = dir.ReadBytes("orvanel.dic");
  const auto history = dir.ReadBytes("orvanel.hst");
  {
    ScopedReadOnlyDirectory read_only;
    Brain brain(dir.path());
    ASSERT_TRUE(brain.LoadDictionary());
    ASSERT_TRUE(brain.OpenHistory());

    // Rules answer, and Think rewrites the existing rules file in place.
    Theorizer& rules = *brain.theorizers()[3];
    rules.Consider(brain.TextToSentence("my colour is red"));
    EXPECT_EQ(brain.SentenceToText(rules.Response()), "i like red");
    EXPECT_NO_THROW(brain.Think());

    // An exchange in known words is appended to the existing history...
    brain.AddHistory(Exchange(brain, "my colour is red", "ok", "i like red"));
    EXPECT_EQ(brain.HistoryCount(), 3);
    // ...but one with new words is not: its words cannot reach the disk.
    brain.AddHistory(Exchange(brain, "my colour is teal", "ok", "i like teal"));
    EXPECT_EQ(brain.HistoryCount(), 3);
    brain.SaveDictionary();  // absorbed
    brain.CloseHistory();
  }
  EXPECT_EQ(dir.ReadBytes("orvanel.dic"), dictionary);
  const auto grown = dir.ReadBytes("orvanel.hst");
  ASSERT_EQ(grown.size(), history.size() + kHistoryRecordSize);
  EXPECT_TRUE(std::equal(history.begin(), history.end(), grown.begin()));
  EXPECT_EQ(FileNames(dir), (std::vector<std::string>{
                                "orvanel.ars", "orvanel.dic", "orvanel.hst"}));
}

TEST(ReadOnlyDirectoryTest, AnEmptyOneGivesAnEmptyBrainAndOneClearError) {
  TempDir dir;
  ScopedReadOnlyDirectory read_only;
  Brain brain(dir.path());
  EXPECT_FALSE(brain.LoadDictionary());
  EXPECT_FALSE(brain.OpenHistory());
  const Sentence input = brain.TextToSentence("hello there");
  brain.AddHistory(Exchange(brain, "hello there", "hi", ""));
  EXPECT_EQ(brain.HistoryCount(), 0);
  // The rules file cannot be created: that is the one error a user sees.
  try {
    brain.BestResponse(input);
    FAIL() << "BestResponse should raise IoError";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("orvanel.ars"), std::string::npos)
        << e.what();
  }
  EXPECT_THROW(brain.Think(), IoError);
  brain.SaveDictionary();  // absorbed
  brain.CloseHistory();
  EXPECT_TRUE(FileNames(dir).empty());
}

}  // namespace
}  // namespace orvanel
