// ImportHistory: the whole import transaction as one call. What it newly
// promises beyond its steps: the brain is asked for only when the file is
// good, the counts come back with the result, and unless the records go in
// the files and the brain's dictionary are as they were, with the words
// typed before kept.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "brain.h"
#include "operations/history_import.h"
#include "support/temp_dir.h"

namespace orvanel {
namespace {

using testing::TempDir;

class ImportHistoryTest : public ::testing::Test {
 protected:
  ImportHistoryTest() { brain_.OpenHistory(); }

  // An import request for a file holding `text`.
  ImportRequest Request(const std::string& text) {
    std::ofstream(lines_.File("lines.tsv"), std::ios::binary) << text;
    ImportRequest request;
    request.path = lines_.File("lines.tsv");
    request.name = "lines.tsv";
    return request;
  }

  ImportResult Import(const ImportRequest& request) {
    return ImportHistory(request, [this]() -> Brain& {
      ++brain_asked_;
      return brain_;
    });
  }

  TempDir dir_;
  TempDir lines_;
  Brain brain_{dir_.path(), {}};
  int brain_asked_ = 0;
};

TEST_F(ImportHistoryTest, ImportsEveryRecordAndCountsThem) {
  brain_.TextToSentence("hello");  // a word typed before
  const ImportResult result =
      Import(Request("hello there\thi\tgood\n# a comment\nbye\tsee you\t1\n"));
  EXPECT_EQ(result.status, ImportStatus::kImported);
  EXPECT_EQ(result.records, 2u);
  EXPECT_EQ(result.new_words, 5);  // there hi bye see you
  EXPECT_TRUE(result.dropped_words.empty());
  EXPECT_EQ(brain_.HistoryCount(), 2);
  EXPECT_EQ(brain_.SentenceToText(brain_.ReadHistory(1).response), "see you");
  EXPECT_FALSE(brain_.dictionary_changed());  // saved with the records
}

// Refusals before the brain is needed: it is never asked for.
TEST_F(ImportHistoryTest, ABadOrUnreadableFileIsRefusedBeforeTheBrain) {
  ImportResult bad = Import(Request("hi\tthere\tsplendid\nok\tfine\t2\n"));
  EXPECT_EQ(bad.status, ImportStatus::kBadLines);
  ASSERT_EQ(bad.errors.size(), 1u);
  const std::vector<std::string> first = bad.errors.First(1);
  EXPECT_EQ(first[0].rfind("lines.tsv:1: ", 0), 0u) << first[0];

  ImportRequest missing = Request("");
  missing.path = lines_.File("none.tsv");
  const ImportResult unreadable = Import(missing);
  EXPECT_EQ(unreadable.status, ImportStatus::kUnreadable);
  EXPECT_EQ(unreadable.reason.rfind(missing.path + ": cannot open: ", 0), 0u)
      << unreadable.reason;

  ImportRequest stopped = Request("hi\tthere\t2\n");
  stopped.hooks.stop_reason = [] { return std::string("interrupted"); };
  const ImportResult stop = Import(stopped);
  EXPECT_EQ(stop.status, ImportStatus::kStopped);
  EXPECT_EQ(stop.reason, "interrupted");

  EXPECT_EQ(brain_asked_, 0);
  EXPECT_EQ(brain_.HistoryCount(), 0);
}

// A failure once the brain has the lines' words: both files and the
// dictionary are back as they were, save the words typed before.
TEST_F(ImportHistoryTest, AFailedOrStoppedAppendPutsEverythingBack) {
  struct Case {
    const char* name;
    bool close_history;  // the appends fail
    bool stop;           // step 3 is asked to stop
    ImportStatus status;
  };
  const Case cases[] = {
      {"write fails", true, false, ImportStatus::kWriteFailed},
      {"stopped", false, true, ImportStatus::kStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brain_.TextToSentence("typed");
    if (c.close_history) brain_.CloseHistory();
    ImportRequest request = Request("new words\there\t2\n");
    if (c.stop) {
      request.append_hooks = [](size_t records) {
        EXPECT_EQ(records, 1u);
        ImportHooks hooks;
        hooks.stop_reason = [] { return std::string("cancelled"); };
        return hooks;
      };
    }
    const ImportResult result = Import(request);
    EXPECT_EQ(result.status, c.status);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_TRUE(result.undo_problems.empty()) << result.undo_problems;
    EXPECT_EQ(brain_.WordId("new"), 0);
    EXPECT_NE(brain_.WordId("typed"), 0);
    EXPECT_FALSE(brain_.dictionary_changed());
    brain_.OpenHistory();
    EXPECT_EQ(brain_.HistoryCount(), 0);
  }
}

TEST_F(ImportHistoryTest, LinesEmptiedByAFullDictionaryAreBadLines) {
  // Fill the dictionary to its last word.
  for (int i = brain_.word_count(); i < kMaxDictionaryWords; ++i) {
    brain_.TextToSentence("w" + std::to_string(i));
  }
  const ImportResult result = Import(Request("brandnew\tnovel\t2\n"));
  EXPECT_EQ(result.status, ImportStatus::kBadLines);
  EXPECT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.dropped_words,
            (std::vector<std::string>{"brandnew", "novel"}));
  EXPECT_EQ(brain_.HistoryCount(), 0);
}

}  // namespace
}  // namespace orvanel
