// One writer per data directory, whatever is done to the directory: a lock
// that no file can dodge, block or fake, one opening of the directory per
// command, and a refusal, never an unprotected write, where no lock can be
// had.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "support/file_text.h"

namespace orvanel::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kUser[] = "nobody";

// Whether process `pid` holds a flock on anything, as the kernel's table
// of locks says ("1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF").
bool HoldsAnyFlock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    long holder = 0;
    char kind[16];
    if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %ld", kind, &holder) ==
            2 &&
        std::string(kind) == "FLOCK" && holder == pid) {
      return true;
    }
  }
  return false;
}

class DataDirectoryTest : public CliTest {
 protected:
  // "import" lines: `count` exchanges, a new word every tenth line, so
  // that the dictionary is saved again and again while records are
  // written.
  std::string WriteLessons(const std::string& name, const std::string& tag,
                           int count) {
    const std::string path = io_.File(name);
    std::ofstream out(path);
    for (int i = 0; i < count; ++i) {
      out << tag << i / 10 << " asks\tfine " << i << "\tgood\n";
    }
    return path;
  }

  static std::vector<std::string> DataFilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("orvanel.", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // Lets everybody into data() and makes its three files writable by
  // everybody, as a folder shared by two users is.
  void ShareWithEverybody() {
    ASSERT_EQ(::chmod(data().path().c_str(), 0777), 0);
    for (const char* name : {"orvanel.dic", "orvanel.hst", "orvanel.ars"}) {
      if (!data().Exists(name)) data().WriteBytes(name, {});
      ASSERT_EQ(::chmod(data().File(name).c_str(), 0666), 0) << name;
    }
  }

  // Two data directories and a link "data" to the first; returns the
  // link's path.
  std::string MakeLinkToFirst() {
    fs::create_directory(first_);
    fs::create_directory(second_);
    fs::create_directory_symlink(first_, parent_.File("data"));
    return parent_.File("data");
  }

  // Points the link at the second directory, in one step (a rename).
  void RepointLinkToSecond() {
    fs::create_directory_symlink(second_, parent_.File("data.new"));
    fs::rename(parent_.File("data.new"), parent_.File("data"));
  }

  TempDir io_;
  TempDir parent_;  // for directories of a test's own
  const std::string first_ = parent_.File("first");
  const std::string second_ = parent_.File("second");
};

// A directory shared with another user, who may write its three files:
// the history of the fuzzy matcher example in it. Skipped where the tool
// cannot run as that user.
class SharedDirectoryTest : public DataDirectoryTest {
 protected:
  void SetUp() override {
    const std::string why = CannotRunAs(kUser);
    if (!why.empty()) {
      GTEST_SKIP() << "cannot run the tool as " << kUser << ": " << why;
    }
    Import(kFuzzyHistory);
    ShareWithEverybody();
  }
};

// The lock files of older versions, left or planted by somebody else,
// neither block nor worry anybody: every command works and check is clean.
TEST_F(DataDirectoryTest, NothingAtTheOldLockFileNameMatters) {
  Import(kFuzzyHistory);
  static const struct {
    const char* name;
    std::function<void(const std::string&)> plant;
  } kCases[] = {
      {"a FIFO",
       [](const std::string& path) {
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
       }},
      {"a socket",
       [](const std::string& path) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address = {};
         address.sun_family = AF_UNIX;
         ASSERT_LT(path.size(), sizeof address.sun_path);
         path.copy(address.sun_path, path.size());
         ASSERT_EQ(
             ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address),
             0);
         ::close(fd);
       }},
      {"a directory",
       [](const std::string& path) { fs::create_directory(path); }},
      {"a dangling link",
       [](const std::string& path) { fs::create_symlink("/nowhere", path); }},
      {"a file nobody may open",
       [](const std::string& path) {
         std::ofstream(path) << "1 orvanel\n";
         ASSERT_EQ(::chmod(path.c_str(), 0), 0);
       }},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data().File("orvanel.lock"));
    c.plant(data().File("orvanel.lock"));
    const std::string word = "planted" + std::to_string(n++);
    const CliResult add =
        Run({"add", "--input", word + " here", "--response", "fine"});
    EXPECT_EQ(add.status, 0) << add.err;
    EXPECT_EQ(Run({"ask", word}).status, 0);
    const CliResult check = Run({"check"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
  }
}

// Removing or replacing what lies at the old lock file's name while a
// command writes lets nobody in beside it.
TEST_F(DataDirectoryTest, TheLockCannotBeDeletedOrReplacedMidWrite) {
  RunningCli holder = StartHolder();
  fs::remove_all(data().File("orvanel.lock"));
  std::ofstream(data().File("orvanel.lock")) << "1 orvanel-cli\n";
  const CliResult import = Run({"import", WriteLessons("a.tsv", "late", 5)});
  EXPECT_EQ(import.status, 1);
  EXPECT_NE(import.err.find("is in use by orvanel-cli (pid " +
                            std::to_string(holder.pid) + ")"),
            std::string::npos)
      << import.err;
  EXPECT_EQ(Wait(holder).status, 0);
  EXPECT_TRUE(HistoryRecords().empty());
}

// --dir is resolved once: a link re-pointed while an import writes sends
// none of its files elsewhere.
TEST_F(DataDirectoryTest, ARepointedDirLinkMidImportSplitsNothing) {
  const std::string first = first_;
  const std::string second = second_;
  const std::string link = MakeLinkToFirst();
  const std::string lessons = WriteLessons("big.tsv", "word", 30000);

  RunningCli import = StartBare({"--dir", link, "import", lessons});
  // Re-pointed as soon as the import holds its lock: everything it writes
  // is still to come.
  ASSERT_TRUE(WaitForState(import, "the import holding a lock",
                           [&] { return HoldsAnyFlock(import.pid); }));
  RepointLinkToSecond();
  const CliResult result = Wait(import);

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(DataFilesIn(second).empty());
  EXPECT_EQ(Exported(first).size(), 30000u);
  ExpectClean(first);
}

// The same for forget, which replaces the history through a temporary file
// and a rename.
TEST_F(DataDirectoryTest, ARepointedDirLinkMidForgetSplitsNothing) {
  const std::string first = first_;
  const std::string second = second_;
  const std::string link = MakeLinkToFirst();
  ASSERT_EQ(RunBare({"--dir", first, "import",
                     WriteLessons("big.tsv", "word", 200000)})
                .status,
            0);

  RunningCli forget = StartBare({"--dir", link, "forget", "0"});
  ASSERT_TRUE(WaitForState(forget, "forget writing the new history", [&] {
    for (const auto& entry : fs::directory_iterator(first)) {
      if (entry.path().filename().string().rfind("orvanel.hst.tmp.", 0) == 0) {
        return true;
      }
    }
    return false;
  }));
  RepointLinkToSecond();
  const CliResult result = Wait(forget);

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(DataFilesIn(second).empty());
  const std::multiset<std::string> left = Exported(first);
  EXPECT_EQ(left.size(), 199999u);
  EXPECT_EQ(left.count("word0 asks\tfine 0"), 0u);
  ExpectClean(first);
}

// Writers of two users on one shared directory, with a lock file another
// user made that neither may open: nothing acknowledged is lost.
TEST_F(SharedDirectoryTest, ParallelWritersOfTwoUsersLoseNothing) {
  std::ofstream(data().File("orvanel.lock")) << "1 orvanel\n";
  ASSERT_EQ(::chmod(data().File("orvanel.lock").c_str(), 0), 0);

  const std::multiset<std::string> before = Exported(data().path());
  std::multiset<std::string> expected = before;
  for (int round = 0; round < 20; ++round) {
    std::vector<RunningCli> runs;
    for (int writer = 0; writer < 6; ++writer) {
      const std::string word =
          "r" + std::to_string(round) + "w" + std::to_string(writer);
      const std::vector<std::string> add = {
          "--wait", "add", "--input", word + " says", "--response", "noted"};
      runs.push_back(writer % 2 == 0 ? Start(add) : StartAs(kUser, add));
      expected.insert(word + " says\tnoted");
    }
    for (RunningCli& run : runs) {
      const CliResult result = Wait(run);
      ASSERT_EQ(result.status, 0) << result.err;
    }
  }
  EXPECT_EQ(Exported(data().path()), expected);
  ExpectClean(data().path());
}

// A read-only directory whose files may be written: the lock needs no
// right to write, so a writer there is still alone.
TEST_F(SharedDirectoryTest, AReadOnlyDirectoryWithWritableFilesIsStillLocked) {
  ASSERT_EQ(::chmod(data().path().c_str(), 0755), 0);

  RunningCli holder = StartHolder();
  const CliResult refused =
      RunAs(kUser, {"add", "--input", "sneaky words", "--response", "no"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("is in use by orvanel-cli (pid " +
                             std::to_string(holder.pid) + ")"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(Wait(holder).status, 0);

  const CliResult added =
      RunAs(kUser, {"add", "--input", "polite words", "--response", "yes"});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(Exported(data().path()).count("polite words\tyes"), 1u);
  EXPECT_EQ(Exported(data().path()).count("sneaky words\tno"), 0u);
  ExpectClean(data().path());
}

// A directory its user may search but not read cannot be locked: the
// writers refuse in one sentence, the readers answer, check says why.
TEST_F(SharedDirectoryTest, WithoutALockWritersRefuseAndReadersAnswer) {
  ASSERT_EQ(::chmod(data().path().c_str(), 0733), 0);
  const std::string hst = ReadFileText(data().File("orvanel.hst"));
  const std::string dic = ReadFileText(data().File("orvanel.dic"));
  const std::string sentence = "orvanel-cli: cannot lock the data directory " +
                               fs::canonical(data().path()).string() +
                               ": Permission denied; nothing was changed\n";

  static const std::vector<std::string> kWriters[] = {
      {"add", "--input", "new words", "--response", "here"},
      {"forget", "0"},
      {"think", "--quiet"},
  };
  for (const auto& writer : kWriters) {
    SCOPED_TRACE(writer[0]);
    const CliResult result = RunAs(kUser, writer);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, sentence);
  }
  const CliResult ask = RunAs(kUser, {"ask", "hi"});
  EXPECT_EQ(ask.status, 0) << ask.err;
  EXPECT_NE(ask.out.find('\n'), 0u) << ask.out;  // an answer line
  const CliResult check = RunAs(kUser, {"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find(": cannot be locked: Permission denied; commands "
                           "that write refuse to until it can"),
            std::string::npos)
      << check.out;
  EXPECT_EQ(ReadFileText(data().File("orvanel.hst")), hst);
  EXPECT_EQ(ReadFileText(data().File("orvanel.dic")), dic);
}

}  // namespace
}  // namespace orvanel::testing
