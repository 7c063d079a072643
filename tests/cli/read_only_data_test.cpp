// Data the user may only read: the commands that look still work, answers
// still come, and a command that must write says what it could not write.
//
// The tests and CI run as root, whom no permission bit stops, so the tool
// runs as the user "nobody" here; the test skips where it cannot.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_test_support.h"
#include "file_safety_support.h"

namespace orvanel::testing {
namespace {

constexpr char kUser[] = "nobody";

class ReadOnlyDataTest : public CliTest {
 protected:
  void SetUp() override {
    const std::string why = CannotRunAs(kUser);
    if (!why.empty())
      GTEST_SKIP() << "cannot run the tool as " << kUser << ": " << why;
    const passwd* user = ::getpwnam(kUser);
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    // Made by root: the history, the dictionary and the rules.
    Import(kMiningHistory);
    ASSERT_EQ(Run({"think", "--quiet"}).status, 0);
    rules_ = ReadFileText(data().File("orvanel.ars"));
    ASSERT_FALSE(rules_.empty());
    // mkdtemp made the directory 0700; let everybody in.
    ASSERT_EQ(::chmod(data().path().c_str(), 0755), 0);
    for (const char* name : kDataFileNames) {
      ASSERT_EQ(::chmod(data().File(name).c_str(), 0644), 0);
    }
  }

  void GiveToUser(const std::string& path) const {
    ASSERT_EQ(::chown(path.c_str(), uid_, gid_), 0) << path;
  }

  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::string rules_;  // what think made of the history
};

TEST_F(ReadOnlyDataTest, LookingAndAnsweringWorkWithoutTheRightToWrite) {
  const DirectoryImage before = ImageOf(data().path());
  const std::vector<std::vector<std::string>> commands = {
      {"ask", "my", "colour", "is", "mauve"},  // a new word it cannot save
      {"explain", "my", "colour", "is", "teal"},
      {"dump", "dict"},
      {"dump", "history"},
      {"dump", "rules"},
      {"check"},
      {"export"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    const CliResult result = RunAs(kUser, command);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(result.out.empty());
    EXPECT_EQ(ImageOf(data().path()), before);
  }
  // The rules still answer: rule 0 fills in a word it has never seen.
  const CliResult explain =
      RunAs(kUser, {"explain", "my", "colour", "is", "mauve"});
  EXPECT_NE(explain.out.find("i like mauve"), std::string::npos) << explain.out;
}

TEST_F(ReadOnlyDataTest, AddSaysWhatItCouldNotWrite) {
  const DirectoryImage before = ImageOf(data().path());
  const CliResult result = RunAs(
      kUser, {"add", "--input", "my colour is red", "--response", "nice"});
  EXPECT_EQ(result.status, 1) << result.out;
  ASSERT_EQ(Lines(result.err).size(), 1u) << result.err;
  EXPECT_NE(result.err.find(data().File("orvanel.hst")), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("Permission denied"), std::string::npos)
      << result.err;
  EXPECT_EQ(ImageOf(data().path()), before);
}

// forget could replace a history it may not write, since a rename needs
// only the right to write the directory; it refuses it as add does.
TEST_F(ReadOnlyDataTest, ForgetRefusesAHistoryItMayNotWriteAsAddDoes) {
  static const struct {
    const char* name;
    bool users_own;  // the user owns the history...
    mode_t mode;     // ...which has these permission bits
  } kCases[] = {
      {"another user's history", false, 0644},
      {"the user's own history, made read-only", true, 0444},
  };
  // The user's own directory: a new file could be renamed into it.
  GiveToUser(data().path());
  GiveToUser(data().File("orvanel.dic"));
  const std::string history = data().File("orvanel.hst");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chown(history.c_str(), c.users_own ? uid_ : 0,
                      c.users_own ? gid_ : 0),
              0);
    ASSERT_EQ(::chmod(history.c_str(), c.mode), 0);
    const DirectoryImage before = ImageOf(data().path());
    const CliResult add = RunAs(
        kUser, {"add", "--input", "my colour is red", "--response", "nice"});
    const CliResult forget = RunAs(kUser, {"forget", "0"});
    EXPECT_EQ(add.status, 1) << add.out;
    EXPECT_EQ(forget.status, 1) << forget.out;
    EXPECT_EQ(forget.out, "");
    ASSERT_EQ(Lines(add.err).size(), 1u) << add.err;
    EXPECT_EQ(forget.err, add.err);
    EXPECT_NE(
        forget.err.find(history + ": cannot open for reading and writing: "
                                  "Permission denied"),
        std::string::npos)
        << forget.err;
    EXPECT_EQ(ImageOf(data().path()), before);
  }
}

TEST_F(ReadOnlyDataTest, ThinkOnlyNeedsToReadTheHistory) {
  // A directory of the user's own, with a history it may only read.
  GiveToUser(data().path());
  GiveToUser(data().File("orvanel.dic"));
  ASSERT_EQ(::unlink(data().File("orvanel.ars").c_str()), 0);
  const std::string history = ReadFileText(data().File("orvanel.hst"));

  const CliResult result = RunAs(kUser, {"think", "--quiet"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFileText(data().File("orvanel.hst")), history);
  EXPECT_EQ(ReadFileText(data().File("orvanel.ars")), rules_);
  struct stat rules;
  ASSERT_EQ(::stat(data().File("orvanel.ars").c_str(), &rules), 0);
  EXPECT_EQ(rules.st_uid, uid_);
}

TEST_F(ReadOnlyDataTest, NewWordsAreSavedInPlaceWhenOnlyTheFilesAreWritable) {
  // No temporary file can be made in the directory, but the user owns the
  // files: the dictionary is rewritten in place rather than lost.
  GiveToUser(data().File("orvanel.dic"));
  GiveToUser(data().File("orvanel.hst"));
  const std::string dictionary = ReadFileText(data().File("orvanel.dic"));

  const CliResult add =
      RunAs(kUser, {"add", "--input", "purple penguins", "--response",
                    "waddle about", "--rating", "good"});
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_NE(ReadFileText(data().File("orvanel.dic")), dictionary);
  EXPECT_EQ(TemporaryFilesIn(data().path()), std::vector<std::string>{});
  const CliResult check = RunAs(kUser, {"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  const CliResult dump = RunAs(kUser, {"dump", "history"});
  EXPECT_NE(dump.out.find("purple penguins"), std::string::npos) << dump.out;
}

}  // namespace
}  // namespace orvanel::testing
