// DataSession: the one way a data directory is opened and closed, and what
// each of its policies does when the lock, the dictionary or the history
// is not as wished. The window and orvanel-cli tests cover each front end's
// choice of policies end to end; these pin the options themselves.
#include "operations/data_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/data_directory_lock.h"
#include "support/temp_dir.h"
#include "test_util.h"

namespace orvanel {
namespace {

using testing::DictionaryFileBytes;
using testing::EncodeHistory;
using testing::MakeHistoryRecord;
using testing::TempDir;

class DataSessionTest : public ::testing::Test {
 protected:
  SessionOptions Options() const {
    SessionOptions options;
    options.directory = dir_.path();
    return options;
  }

  // True when another taker would get the lock now.
  bool LockFree() const {
    return DataDirectoryLock::TryAcquire(dir_.path()).held();
  }

  // A history of one record naming word 1.
  void WriteOneRecordHistory() const {
    Sentence s;
    s.count = 1;
    s.words[0] = 1;
    dir_.WriteBytes("orvanel.hst", EncodeHistory({MakeHistoryRecord(s, s, 2)}));
  }

  TempDir dir_;
};

TEST_F(DataSessionTest, OpensLockedAndClosesInOrder) {
  {
    DataSession session(Options());
    ASSERT_TRUE(session.open());
    EXPECT_TRUE(session.writes());
    EXPECT_FALSE(LockFree());
    EXPECT_TRUE(session.brain().history_open());
    EXPECT_TRUE(dir_.Exists("orvanel.hst"));  // created for writing
    session.brain().TextToSentence("hello");
  }
  // The words are saved and the lock is free once the session is gone.
  EXPECT_TRUE(dir_.Exists("orvanel.dic"));
  EXPECT_TRUE(LockFree());
}

// A busy lock, met by each policy. Nothing is created whatever happens.
TEST_F(DataSessionTest, ABusyLockIsMetAsThePolicySays) {
  struct Case {
    const char* name;
    WithoutLock without_lock;
    bool ask;  // ask_retry is given, and says no
    SessionStatus status;
  };
  const Case cases[] = {
      {"refuse", WithoutLock::kRefuse, false, SessionStatus::kLockBusy},
      {"write nothing", WithoutLock::kWriteNothing, false,
       SessionStatus::kLockBusy},
      {"snapshot", WithoutLock::kReadSnapshot, false, SessionStatus::kOpen},
      {"asked, cancelled", WithoutLock::kWriteNothing, true,
       SessionStatus::kCancelled},
  };
  const DataDirectoryLock holder = DataDirectoryLock::TryAcquire(dir_.path());
  ASSERT_TRUE(holder.held());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options = Options();
    options.without_lock = c.without_lock;
    std::vector<std::string> asked;
    if (c.ask) {
      options.ask_retry = [&asked](const std::string& problem) {
        asked.push_back(problem);
        return false;
      };
    }
    DataSession session(options);
    EXPECT_EQ(session.status(), c.status);
    EXPECT_FALSE(session.writes());
    // The holder as the kernel names it: this very test program.
    const std::string busy =
        "the data in " + dir_.path() + " is in use by brain_tests (pid ";
    if (c.status == SessionStatus::kLockBusy) {
      EXPECT_EQ(session.reason().rfind(busy, 0), 0u) << session.reason();
    }
    if (c.ask) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].rfind(busy, 0), 0u) << asked[0];
    }
    if (session.open()) {
      // The snapshot reads an empty history and saves no new word.
      EXPECT_EQ(session.brain().HistoryCount(), 0);
      session.brain().TextToSentence("hello");
    }
    session.Close();
    EXPECT_FALSE(dir_.Exists("orvanel.hst"));
    EXPECT_FALSE(dir_.Exists("orvanel.dic"));
  }
}

TEST_F(DataSessionTest, RetryingTakesTheLockOnceItIsFree) {
  std::optional<DataDirectoryLock> holder =
      DataDirectoryLock::TryAcquire(dir_.path());
  SessionOptions options = Options();
  int asked = 0;
  options.ask_retry = [&](const std::string&) {
    ++asked;
    holder.reset();  // the other program ends
    return true;
  };
  DataSession session(options);
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(session.open());
  EXPECT_TRUE(session.writes());
}

TEST_F(DataSessionTest, WhatTakeLockRaisesPassesOutUnlessAsked) {
  SessionOptions options = Options();
  options.take_lock = [](const std::string&) -> DataDirectoryLock {
    throw std::runtime_error("no lock today");
  };
  EXPECT_THROW(DataSession{options}, std::runtime_error);
  std::string asked;
  options.ask_retry = [&asked](const std::string& problem) {
    asked = problem;
    return false;
  };
  const DataSession session(options);
  EXPECT_EQ(session.status(), SessionStatus::kCancelled);
  EXPECT_EQ(asked, "no lock today");
}

TEST_F(DataSessionTest, ALockNotToBeHadMakesAWriteNothingSession) {
  SessionOptions options = Options();
  options.take_lock = [](const std::string& directory) -> DataDirectoryLock {
    throw LockError(directory, "Operation not supported", 95);
  };
  EXPECT_THROW(DataSession{options}, LockError);  // kRefuse
  // As the window opens: a history that does not open is no refusal.
  options.without_lock = WithoutLock::kWriteNothing;
  options.history = HistoryNeed::kAny;
  DataSession session(options);
  ASSERT_TRUE(session.open());
  EXPECT_FALSE(session.writes());
  EXPECT_EQ(session.read_only_reason(), "cannot lock the data directory " +
                                            dir_.path() +
                                            ": Operation not supported");
  EXPECT_EQ(session.brain().write_refusal(), session.read_only_reason());
  session.brain().TextToSentence("hello");
  session.Close();
  EXPECT_FALSE(dir_.Exists("orvanel.dic"));
  EXPECT_FALSE(dir_.Exists("orvanel.hst"));
}

TEST_F(DataSessionTest, ADictionaryInTroubleRefusesOrLeavesAnEmptyOne) {
  struct Case {
    const char* name;
    bool short_file;  // else: missing while the history holds a record
    DictionaryTrouble policy;
    SessionStatus status;
    const char* reason;
  };
  const Case cases[] = {
      {"short, refused", true, DictionaryTrouble::kRefuse,
       SessionStatus::kDictionaryDamaged, "is 12 bytes, shorter than 105002"},
      {"short, empty", true, DictionaryTrouble::kGoOnEmpty,
       SessionStatus::kOpen, ""},
      {"lost, refused", false, DictionaryTrouble::kRefuse,
       SessionStatus::kDictionaryMissing, nullptr},
      {"lost, empty", false, DictionaryTrouble::kGoOnEmpty,
       SessionStatus::kOpen, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.File("orvanel.dic"));
    std::filesystem::remove(dir_.File("orvanel.hst"));
    if (c.short_file) {
      dir_.WriteBytes("orvanel.dic", std::vector<unsigned char>(12, 0));
    } else {
      WriteOneRecordHistory();
    }
    const auto history_before = dir_.ReadBytes("orvanel.hst");
    SessionOptions options = Options();
    options.dictionary = c.policy;
    DataSession session(options);
    EXPECT_EQ(session.status(), c.status);
    if (c.reason != nullptr) {
      EXPECT_EQ(session.reason(), c.reason);
    } else {
      EXPECT_EQ(session.reason(), dir_.File("orvanel.dic") +
                                      " is missing, but " +
                                      dir_.File("orvanel.hst") +
                                      " holds 1 record whose words it held");
    }
    if (session.open()) {
      EXPECT_EQ(session.brain().word_count(), 0);
    } else {
      // A refused session touched no file and holds no lock.
      EXPECT_EQ(dir_.Exists("orvanel.hst"), !c.short_file);
      EXPECT_EQ(dir_.ReadBytes("orvanel.hst"), history_before);
      EXPECT_TRUE(LockFree());
    }
  }
}

TEST_F(DataSessionTest, AHistoryThatCannotOpenIsMetAsNeeded) {
  // A directory by the history's name can be neither written nor read.
  std::filesystem::create_directory(dir_.File("orvanel.hst"));
  struct Case {
    HistoryNeed need;
    SessionStatus status;
  };
  for (const Case c :
       {Case{HistoryNeed::kWritable, SessionStatus::kHistoryUnopened},
        Case{HistoryNeed::kReadable, SessionStatus::kHistoryUnopened},
        Case{HistoryNeed::kAny, SessionStatus::kOpen}}) {
    SessionOptions options = Options();
    options.history = c.need;
    const DataSession session(options);
    EXPECT_EQ(session.status(), c.status);
    if (!session.open()) {
      EXPECT_NE(session.reason().find(dir_.File("orvanel.hst")),
                std::string::npos)
          << session.reason();
    }
  }
}

TEST_F(DataSessionTest, SaveAtCloseDecidesWhetherAnUnchangedDictionaryIsSaved) {
  for (const SaveAtClose policy :
       {SaveAtClose::kWhenChanged, SaveAtClose::kAlways}) {
    std::filesystem::remove(dir_.File("orvanel.dic"));
    SessionOptions options = Options();
    options.save_at_close = policy;
    DataSession(options).Close();
    EXPECT_EQ(dir_.Exists("orvanel.dic"), policy == SaveAtClose::kAlways);
  }
}

TEST_F(DataSessionTest, AbandonKeepsTheDictionaryFileAsItWas) {
  DataSession session(Options());
  session.brain().TextToSentence("hello");
  session.Abandon();
  session.Close();  // does nothing more
  EXPECT_FALSE(dir_.Exists("orvanel.dic"));
}

TEST_F(DataSessionTest, ASaveBeforeCloseIsTheLastUntilMoreWordsAreExpected) {
  SessionOptions options = Options();
  options.save_at_close = SaveAtClose::kAlways;
  {
    DataSession session(options);
    session.brain().TextToSentence("hello");
    EXPECT_TRUE(session.SaveDictionaryBeforeClose());
    session.brain().TextToSentence("late");
  }
  EXPECT_EQ(dir_.ReadBytes("orvanel.dic"), DictionaryFileBytes(1, {"hello"}));
  {
    DataSession session(options);
    EXPECT_TRUE(session.SaveDictionaryBeforeClose());
    session.ExpectMoreWords();
    session.brain().TextToSentence("late");
  }
  EXPECT_EQ(dir_.ReadBytes("orvanel.dic"),
            DictionaryFileBytes(2, {"hello", "late"}));
}

TEST_F(DataSessionTest, ASaveBeforeCloseSaysNothingTheUserKnows) {
  // The start said the dictionary is lost; no word came since.
  WriteOneRecordHistory();
  SessionOptions options = Options();
  options.dictionary = DictionaryTrouble::kGoOnEmpty;
  DataSession session(options);
  ASSERT_TRUE(session.open());
  EXPECT_FALSE(session.SaveDictionaryBeforeClose());
  // A new word the user typed since is news: its loss is said.
  session.brain().TextToSentence("hello");
  EXPECT_THROW(session.SaveDictionaryBeforeClose(), IoError);
}

TEST_F(DataSessionTest, AMovedSessionKeepsItsBrainAndClosesOnce) {
  DataSession first(Options());
  Brain* const brain = &first.brain();
  brain->TextToSentence("hello");
  DataSession second(std::move(first));
  EXPECT_EQ(&second.brain(), brain);
  first.Close();  // the moved-from session owns nothing
  EXPECT_FALSE(dir_.Exists("orvanel.dic"));
  second.Close();
  EXPECT_TRUE(dir_.Exists("orvanel.dic"));
}

}  // namespace
}  // namespace orvanel
