// The tool's file operations are safe whatever lies at a data file's name:
// a link planted where a temporary file would go is never written through,
// the links and permission bits a user set up survive a replacement, only
// regular files are used and nothing ever blocks on a FIFO or a device, no
// file is created through a dangling link, a history without its
// dictionary is never written to, and the temporary files an interrupted
// write left are found and cleared.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "file_safety_support.h"

namespace orvanel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Whatever a command does to a strange file, it must be done by then.
constexpr milliseconds kPatience{8000};

// Words the test histories do not hold, so an "add" or "ask" with them
// saves the dictionary.
const std::vector<std::string> kAddNewWords = {
    "add", "--input", "zebras graze quietly", "--response", "indeed they do"};

class FileSafetyTest : public CliTest {
 protected:
  std::string Path(const std::string& name) const { return data().File(name); }

  bool IsLink(const std::string& path) const {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  }

  mode_t ModeOf(const std::string& path) const {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }

  void Remove(const std::string& name) const {
    std::error_code ignored;
    fs::remove(Path(name), ignored);
  }

  TempDir elsewhere_;  // files outside the data directory
};

// ---- temporary files ----

TEST_F(FileSafetyTest, LinksAtTheOldTemporaryNamesAreNeverWrittenThrough) {
  Import(kFuzzyHistory);
  const std::string victim = elsewhere_.File("victim");
  WriteFileText(victim, "not yours to overwrite\n");
  const std::vector<std::vector<std::string>> commands = {
      kAddNewWords,                       // saves the dictionary
      {"ask", "unheard", "of", "words"},  // saves the dictionary too
      {"forget", "0"},                    // replaces the history
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    for (const char* name : {"orvanel.dic.tmp", "orvanel.hst.tmp"}) {
      Remove(name);
      ASSERT_EQ(::symlink(victim.c_str(), Path(name).c_str()), 0);
    }
    const std::string dictionary = ReadFileText(Path("orvanel.dic"));
    const std::string history = ReadFileText(Path("orvanel.hst"));

    const CliResult result = Run(command);
    ASSERT_EQ(result.status, 0) << result.err;

    EXPECT_EQ(ReadFileText(victim), "not yours to overwrite\n");
    if (command[0] == "forget") {
      EXPECT_EQ(ReadFileText(Path("orvanel.hst")),
                history.substr(kHistoryRecordSize));
    } else {
      EXPECT_NE(ReadFileText(Path("orvanel.dic")), dictionary)
          << "the new words were not saved";
    }
    // The writer also cleared the planted names, which no writer uses.
    EXPECT_EQ(TemporaryFilesIn(data().path()), std::vector<std::string>{});
  }
}

// ---- links and permission bits ----

TEST_F(FileSafetyTest, ReplacingAFileKeepsItsLinkModeAndOwner) {
  enum class Setup { kAbsoluteLink, kRelativeLink, kChainOfLinks, kMode0640 };
  static const struct {
    const char* file;
    Setup setup;
  } kCases[] = {
      {"orvanel.dic", Setup::kAbsoluteLink},
      {"orvanel.dic", Setup::kRelativeLink},
      {"orvanel.dic", Setup::kChainOfLinks},
      {"orvanel.dic", Setup::kMode0640},
      {"orvanel.hst", Setup::kAbsoluteLink},
      {"orvanel.hst", Setup::kRelativeLink},
      {"orvanel.hst", Setup::kChainOfLinks},
      {"orvanel.hst", Setup::kMode0640},
  };
  // Where allowed (as root) the owner carries over too.
  const bool root = ::geteuid() == 0;
  constexpr uid_t kOtherOwner = 65534;
  Import(kFuzzyHistory);

  for (const auto& c : kCases) {
    const std::string name = c.file;
    SCOPED_TRACE(name + " setup " + std::to_string(static_cast<int>(c.setup)));
    // Put the file back as a regular file, then set the case up.
    const std::string real = elsewhere_.File(name);
    if (IsLink(Path(name))) {
      const std::string bytes = ReadFileText(Path(name));
      Remove(name);
      WriteFileText(Path(name), bytes);
    }
    std::string link_text;
    std::string target = Path(name);
    switch (c.setup) {
      case Setup::kAbsoluteLink:
        fs::rename(Path(name), real);
        link_text = real;
        target = real;
        break;
      case Setup::kRelativeLink:
        fs::rename(Path(name), real);
        link_text = "../" + fs::path(elsewhere_.path()).filename().string() +
                    "/" + name;
        target = real;
        break;
      case Setup::kChainOfLinks: {
        // data/NAME -> elsewhere/hop (relative) -> elsewhere/NAME
        fs::rename(Path(name), real);
        const std::string hop = elsewhere_.File("hop-" + name);
        std::error_code ignored;
        fs::remove(hop, ignored);
        ASSERT_EQ(::symlink(name.c_str(), hop.c_str()), 0);
        link_text = hop;
        target = real;
        break;
      }
      case Setup::kMode0640:
        ASSERT_EQ(::chmod(Path(name).c_str(), 0640), 0);
        if (root) {
          ASSERT_EQ(::chown(Path(name).c_str(), kOtherOwner, 0), 0);
        }
        break;
    }
    if (!link_text.empty()) {
      ASSERT_EQ(::symlink(link_text.c_str(), Path(name).c_str()), 0);
    }
    const std::string before = ReadFileText(target);
    const mode_t mode = ModeOf(target);
    struct stat owner_before;
    ASSERT_EQ(::stat(target.c_str(), &owner_before), 0);

    // Each case writes new words, so the dictionary is saved every time.
    const std::string word =
        "novel" + std::string(1, static_cast<char>('a' + (&c - kCases)));
    const CliResult result =
        name == "orvanel.dic"
            ? Run({"add", "--input", word + " words", "--response", "fine"})
            : Run({"forget", "0"});
    ASSERT_EQ(result.status, 0) << result.err;

    if (!link_text.empty()) {
      ASSERT_TRUE(IsLink(Path(name))) << "the link became a file";
      EXPECT_EQ(fs::read_symlink(Path(name)).string(), link_text);
    }
    const std::string after = ReadFileText(target);
    if (name == "orvanel.hst") {
      EXPECT_EQ(after, before.substr(kHistoryRecordSize));
    } else {
      EXPECT_NE(after, before);
      EXPECT_EQ(after.size(), before.size());
    }
    EXPECT_EQ(ModeOf(target), mode);
    struct stat owner_after;
    ASSERT_EQ(::stat(target.c_str(), &owner_after), 0);
    EXPECT_EQ(owner_after.st_uid, owner_before.st_uid);
    EXPECT_EQ(TemporaryFilesIn(data().path()), std::vector<std::string>{});
    EXPECT_EQ(TemporaryFilesIn(elsewhere_.path()), std::vector<std::string>{});
    // The brain reads through the link what was written through it.
    const CliResult check = Run({"check"});
    EXPECT_EQ(check.status, 0) << check.out;
    // The next case starts from a history with a record to forget.
    if (name == "orvanel.hst") Import("one more\tyes one more\tgood\n");
  }
}

// ---- regular files only ----

// What stands at a data file's name instead of a regular file.
enum class Strange { kFifo, kLinkToDevZero, kLinkToUrandom };

const char* StrangeName(Strange kind) {
  switch (kind) {
    case Strange::kFifo:
      return "a FIFO";
    case Strange::kLinkToDevZero:
      return "a link to /dev/zero";
    case Strange::kLinkToUrandom:
      return "a link to /dev/urandom";
  }
  return "";
}

std::string Spelled(const std::vector<std::string>& command) {
  std::string text;
  for (const std::string& word : command)
    text += (text.empty() ? "" : " ") + word;
  return text;
}

class StrangeFileTest : public FileSafetyTest {
 protected:
  void SetUp() override {
    Import(kMiningHistory);
    ASSERT_EQ(Run({"think", "--quiet"}).status, 0);
    for (const char* name : kDataFileNames) {
      saved_[name] = ReadFileText(Path(name));
    }
    lessons_ = elsewhere_.File("lessons.tsv");
    WriteFileText(lessons_, "good night\tsleep well\tgood\n");
  }

  // Puts the three files and a plain lock file back, then `kind` at
  // `name`.
  void Plant(const std::string& name, Strange kind) {
    for (const char* file : kDataFileNames) {
      Remove(file);
      WriteFileText(Path(file), saved_[file]);
    }
    Remove("orvanel.lock");
    WriteFileText(Path("orvanel.lock"), "");
    Remove(name);
    switch (kind) {
      case Strange::kFifo:
        ASSERT_EQ(::mkfifo(Path(name).c_str(), 0644), 0);
        break;
      case Strange::kLinkToDevZero:
        ASSERT_EQ(::symlink("/dev/zero", Path(name).c_str()), 0);
        break;
      case Strange::kLinkToUrandom:
        ASSERT_EQ(::symlink("/dev/urandom", Path(name).c_str()), 0);
        break;
    }
  }

  std::map<std::string, std::string> saved_;
  std::string lessons_;
};

TEST_F(StrangeFileTest, EveryCommandRefusesOrIgnoresItPromptly) {
  const std::vector<std::vector<std::string>> commands = {
      {"ask", "my", "colour", "is", "mauve"},
      {"explain", "my", "colour", "is", "red"},
      kAddNewWords,
      {"import", lessons_},
      {"export"},
      {"forget", "0"},
      {"think", "--quiet"},
      {"dump", "dict"},
      {"dump", "history"},
      {"dump", "rules"},
      {"check"},
  };
  int refused = 0;
  int succeeded = 0;
  // The lock file too: every command but check and dump opens it.
  for (const char* name :
       {"orvanel.dic", "orvanel.hst", "orvanel.ars", "orvanel.lock"}) {
    for (Strange kind :
         {Strange::kFifo, Strange::kLinkToDevZero, Strange::kLinkToUrandom}) {
      for (const auto& command : commands) {
        SCOPED_TRACE(std::string(name) + " is " + StrangeName(kind) + ": " +
                     Spelled(command));
        Plant(name, kind);
        const CliResult result = RunWithin(kPatience, command);
        ASSERT_FALSE(result.hung)
            << "still running after " << kPatience.count() << " ms";
        ASSERT_TRUE(result.status == 0 || result.status == 1)
            << "status " << result.status << "\n"
            << result.err;
        EXPECT_EQ(result.err.find("bad_alloc"), std::string::npos)
            << result.err;
        if (result.status == 0) {
          ++succeeded;
          continue;
        }
        ++refused;
        // check reports on standard output; the others end with one line.
        if (command[0] == "check") {
          EXPECT_NE(result.out.find(Path(name)), std::string::npos)
              << result.out;
        } else {
          EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
          EXPECT_NE(result.err.find(name), std::string::npos) << result.err;
        }
      }
    }
  }
  std::printf("[ strange ] %d runs refused, %d did without the file\n", refused,
              succeeded);
}

// A command that needs a file refuses rather than take a FIFO or a device
// for a missing or an empty file.
TEST_F(StrangeFileTest, CommandsThatNeedTheFileRefuseIt) {
  static const struct {
    const char* file;
    std::vector<std::string> command;
  } kCases[] = {
      {"orvanel.dic", {"ask", "hello"}},
      {"orvanel.dic", {"explain", "hello"}},
      {"orvanel.dic", {"dump", "dict"}},
      {"orvanel.dic", {"export"}},
      {"orvanel.dic", {"think", "--quiet"}},
      {"orvanel.hst", {"ask", "hello"}},
      {"orvanel.hst", {"explain", "hello"}},
      {"orvanel.hst", {"add", "--input", "a b", "--response", "c d"}},
      {"orvanel.hst", {"dump", "history"}},
      {"orvanel.hst", {"export"}},
      {"orvanel.hst", {"forget", "0"}},
      {"orvanel.hst", {"think", "--quiet"}},
      {"orvanel.ars", {"ask", "my", "colour", "is", "red"}},
      {"orvanel.ars", {"dump", "rules"}},
      {"orvanel.ars", {"think", "--quiet"}},
  };
  std::vector<std::string> taken_for_missing;  // see the end
  for (const auto& c : kCases) {
    for (Strange kind :
         {Strange::kFifo, Strange::kLinkToDevZero, Strange::kLinkToUrandom}) {
      const std::string what = std::string(c.file) + " is " +
                               StrangeName(kind) + ": " + Spelled(c.command);
      SCOPED_TRACE(what);
      Plant(c.file, kind);
      const DirectoryImage before = ImageOf(data().path());
      const CliResult result = RunWithin(kPatience, c.command);
      ASSERT_FALSE(result.hung);
      if (result.status == 0 && std::string(c.file) == "orvanel.hst" &&
          c.command[0] != "add") {
        const bool rules_changed =
            ImageOf(data().path())["orvanel.ars"] != before.at("orvanel.ars");
        taken_for_missing.push_back(
            what + (rules_changed ? " (and rewrote the rules)" : ""));
        continue;
      }
      EXPECT_EQ(result.status, 1) << result.out << result.err;
      EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
      EXPECT_NE(result.err.find(Path(c.file)), std::string::npos) << result.err;
      EXPECT_EQ(ImageOf(data().path()), before);
    }
  }
  if (!taken_for_missing.empty()) {
    std::string list;
    for (const std::string& run : taken_for_missing) list += "\n  " + run;
    ADD_FAILURE()
        << "fault: ask, explain and think take anything at "
           "orvanel.hst that is not a regular file for a missing "
           "history (operations/data_session.cpp, DataSession::OpenHistory: "
           "!RecordFile::Exists() is true for a FIFO or a device), "
           "answer as if there were no records and exit 0; think "
           "then rescores every rule against no records:"
        << list;
  }
}

TEST_F(FileSafetyTest, NoFileIsCreatedThroughADanglingLink) {
  const std::vector<std::vector<std::string>> commands = {
      {"ask", "brand", "new", "words"}, kAddNewWords};
  for (const bool with_other_files : {false, true}) {
    for (const char* name : kDataFileNames) {
      for (const auto& command : commands) {
        SCOPED_TRACE(
            std::string(name) + " dangles, " +
            (with_other_files ? "other files there" : "no other file") + ": " +
            command[0]);
        for (const char* file : kDataFileNames) Remove(file);
        if (with_other_files) {
          Import(kMiningHistory);
          ASSERT_EQ(Run({"think", "--quiet"}).status, 0);
          Remove(name);
        }
        const std::string target = elsewhere_.File(std::string("gone-") + name);
        ASSERT_EQ(::symlink(target.c_str(), Path(name).c_str()), 0);

        const CliResult result = RunWithin(kPatience, command);
        ASSERT_FALSE(result.hung);
        EXPECT_TRUE(result.status == 0 || result.status == 1)
            << result.status << result.err;
        EXPECT_FALSE(fs::exists(target)) << "created through the link";
        EXPECT_TRUE(IsLink(Path(name))) << "the link was replaced";
        EXPECT_EQ(TemporaryFilesIn(data().path()), std::vector<std::string>{});
      }
    }
  }
}

// ---- a history without its dictionary ----

TEST_F(FileSafetyTest, AMissingDictionaryBesideAHistoryStopsEveryWriter) {
  Import(kFuzzyHistory);  // three records
  ASSERT_EQ(HistoryRecords().size(), 3u);
  const std::string lessons = elsewhere_.File("lessons.tsv");
  WriteFileText(lessons, "good night\tsleep well\tgood\n");
  const std::string lost = elsewhere_.File("lost.dic");
  const std::vector<std::vector<std::string>> commands = {
      kAddNewWords,
      {"import", lessons},
      {"think", "--quiet"},
      {"ask", "hi"},
      {"ask", "entirely", "new", "words"},
      {"chat"},
  };
  std::vector<std::string> known_faults;  // see the end
  // "check" calls a dangling link at the name a missing dictionary too.
  for (const bool dangling_link : {false, true}) {
    for (const auto& command : commands) {
      const std::string what =
          Spelled(command) + (dangling_link ? " (dangling link)" : "");
      SCOPED_TRACE(what);
      Remove("orvanel.dic");
      Remove("orvanel.ars");
      if (dangling_link) {
        ASSERT_EQ(::symlink(lost.c_str(), Path("orvanel.dic").c_str()), 0);
      }
      const DirectoryImage before = ImageOf(data().path());

      const CliResult result = Run(command, "hi\ng\n\n");
      EXPECT_FALSE(fs::exists(lost));
      if (dangling_link && result.status == 0) {
        known_faults.push_back(what + " exits 0, answering \"" +
                               Lines(result.out).at(0) + "\"");
        continue;
      }
      EXPECT_EQ(result.status, 1) << result.out << result.err;
      ASSERT_EQ(Lines(result.err).size(), 1u) << result.err;
      EXPECT_NE(result.err.find(Path("orvanel.dic")), std::string::npos)
          << result.err;
      if (!dangling_link) {
        EXPECT_NE(result.err.find("3 records"), std::string::npos)
            << result.err;
      } else if (!IsLink(Path("orvanel.dic"))) {
        known_faults.push_back(what + " removed the link");
        continue;
      }
      EXPECT_EQ(ImageOf(data().path()), before);
    }
  }
  if (!known_faults.empty()) {
    std::string list;
    for (const std::string& run : known_faults) list += "\n  " + run;
    ADD_FAILURE() << "fault: a dangling link at orvanel.dic beside a "
                     "history with records is not taken for a missing "
                     "dictionary (src/brain/brain_dictionary.cpp IsMissing "
                     "uses lstat, so DictionaryProblem stays empty; "
                     "tools/session.cpp LoadDictionaryOrRefuse then sees "
                     "nothing present and starts from an empty dictionary), "
                     "and a failed import's ImportUndo::Undo "
                     "(tools/import_undo.cpp) unlinks the \"missing\" "
                     "dictionary, which is the user's link:"
                  << list;
  }
}

// ---- temporary files left by an interrupted write ----

class LeftoverTest : public FileSafetyTest {
 protected:
  void SetUp() override { Import(kFuzzyHistory); }

  void PlantLeftovers() {
    WriteFileText(Path(kNumbered), "half a history");
    WriteFileText(Path(kOld), "half a dictionary");
  }

  bool LeftoversThere() const {
    return data().Exists(kNumbered) && data().Exists(kOld);
  }
  bool LeftoversGone() const {
    return !data().Exists(kNumbered) && !data().Exists(kOld);
  }

  static constexpr char kNumbered[] = "orvanel.hst.tmp.99999.0";
  static constexpr char kOld[] = "orvanel.dic.tmp";  // older versions' name
};

TEST_F(LeftoverTest, CheckNamesThemAndFixRemovesThem) {
  PlantLeftovers();
  const CliResult check = Run({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find(Path(kNumbered) + ": "), std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find(Path(kOld) + ": "), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("check: 2 problems found"), std::string::npos)
      << check.out;
  EXPECT_TRUE(LeftoversThere()) << "a plain check removed them";

  const CliResult fix = Run({"check", "--fix"});
  EXPECT_EQ(fix.status, 0) << fix.out;
  EXPECT_NE(fix.out.find("removed " + Path(kNumbered)), std::string::npos)
      << fix.out;
  EXPECT_NE(fix.out.find("removed " + Path(kOld)), std::string::npos)
      << fix.out;
  EXPECT_TRUE(LeftoversGone());
}

TEST_F(LeftoverTest, TheNextCommandHoldingTheLockRemovesThem) {
  // ask takes the lock when it is free, so it clears them as a writer does.
  const std::vector<std::vector<std::string>> commands = {
      kAddNewWords, {"forget", "0"}, {"think", "--quiet"}, {"ask", "hi"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    PlantLeftovers();
    const CliResult result = Run(command);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(LeftoversGone());
  }
}

TEST_F(LeftoverTest, WhileAnotherProgramWritesTheyStay) {
  // The holder clears what is there when it takes the lock; these appear
  // while it writes, as its own temporary files would.
  RunningCli holder = StartHolder();
  PlantLeftovers();
  // ask answers without the lock and leaves them to their writer.
  const CliResult ask = Run({"ask", "hi"});
  EXPECT_EQ(ask.status, 0) << ask.err;
  EXPECT_TRUE(LeftoversThere());
  // --fix needs the lock, and gives up waiting for it.
  const CliResult fix = Run({"--wait=0.2", "check", "--fix"});
  EXPECT_EQ(fix.status, 1);
  EXPECT_TRUE(LeftoversThere());
  EXPECT_EQ(Wait(holder).status, 0);
}

}  // namespace
}  // namespace orvanel::testing
