// DataDirectoryLock: one holder at a time, a note saying who, waiting with
// a limit, and refusing lock files that are not plain files.
#include "data_directory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "errors.h"
#include "temp_dir.h"
#include "test_util.h"

namespace orvanel {
namespace {

using State = DataDirectoryLock::State;
using std::chrono::milliseconds;
using testing::RunAsNobody;
using testing::TempDir;

constexpr char kProgram[] = "orvanel-test";

std::string Text(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// How many descriptors of this process are open on the file at `path`.
int OpenCount(const std::string& path) {
  struct stat wanted;
  if (::stat(path.c_str(), &wanted) != 0) return 0;
  int count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat open_file;
    if (::stat(entry.path().c_str(), &open_file) == 0 &&
        open_file.st_dev == wanted.st_dev &&
        open_file.st_ino == wanted.st_ino) {
      ++count;
    }
  }
  return count;
}

// Waits until this process has the lock file of `dir` open more often
// than `before`: an Acquire on another thread has opened it and tries the
// lock. Fails the test when that never comes.
void WaitUntilAcquireStarted(const TempDir& dir, int before) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (OpenCount(dir.File("orvanel.lock")) <= before) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "never came: the waiting Acquire opening the lock file";
      return;
    }
    std::this_thread::sleep_for(milliseconds(1));
  }
}

TEST(DataDirectoryLockTest, AFreeLockIsTakenAndNotesItsHolder) {
  TempDir dir;
  const DataDirectoryLock lock =
      DataDirectoryLock::TryAcquire(dir.path(), kProgram);
  EXPECT_EQ(lock.state(), State::kHeld);
  EXPECT_EQ(Text(dir.ReadBytes("orvanel.lock")),
            std::to_string(::getpid()) + " orvanel-test\n");
  EXPECT_EQ(lock.directory(), std::filesystem::canonical(dir.path()).string());
}

// flock belongs to an open file description, so a second descriptor in the
// same process meets the lock exactly as another process would.
TEST(DataDirectoryLockTest, ASecondTakerFindsItBusyAndLearnsWhoHasIt) {
  TempDir dir;
  const DataDirectoryLock first =
      DataDirectoryLock::TryAcquire(dir.path(), kProgram);
  ASSERT_TRUE(first.held());
  const DataDirectoryLock second =
      DataDirectoryLock::TryAcquire(dir.path(), "orvanel");
  EXPECT_EQ(second.state(), State::kBusy);
  const std::string holder =
      std::string(kProgram) + " (pid " + std::to_string(::getpid()) + ")";
  EXPECT_EQ(second.holder(), holder);
  EXPECT_EQ(second.BusyMessage(),
            "the data in " + first.directory() + " is in use by " + holder);
  // The loser did not overwrite the holder's note.
  EXPECT_EQ(Text(dir.ReadBytes("orvanel.lock")),
            std::to_string(::getpid()) + " orvanel-test\n");
}

TEST(DataDirectoryLockTest, ReleasingOrDestroyingFreesItAndKeepsTheFile) {
  TempDir dir;
  {
    DataDirectoryLock lock =
        DataDirectoryLock::TryAcquire(dir.path(), kProgram);
    ASSERT_TRUE(lock.held());
    lock.Release();
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(DataDirectoryLock::TryAcquire(dir.path(), kProgram).held());
  }
  {
    const DataDirectoryLock moved_from_scope = [&] {
      DataDirectoryLock inner =
          DataDirectoryLock::TryAcquire(dir.path(), kProgram);
      return inner;  // moving keeps the lock
    }();
    EXPECT_TRUE(moved_from_scope.held());
    EXPECT_FALSE(DataDirectoryLock::TryAcquire(dir.path(), kProgram).held());
  }
  EXPECT_TRUE(DataDirectoryLock::TryAcquire(dir.path(), kProgram).held());
  EXPECT_TRUE(dir.Exists("orvanel.lock"));
}

TEST(DataDirectoryLockTest, AcquireWaitsForTheHolderToFinish) {
  TempDir dir;
  DataDirectoryLock holder =
      DataDirectoryLock::TryAcquire(dir.path(), kProgram);
  ASSERT_TRUE(holder.held());
  const int open_before = OpenCount(dir.File("orvanel.lock"));
  std::thread finisher([&dir, &holder, open_before] {
    WaitUntilAcquireStarted(dir, open_before);
    holder.Release();
  });
  const DataDirectoryLock waiter = DataDirectoryLock::Acquire(
      dir.path(), kProgram, DataDirectoryLock::kForever);
  finisher.join();
  EXPECT_TRUE(waiter.held());
}

TEST(DataDirectoryLockTest, AcquireGivesUpAfterItsPatienceOrWhenCancelled) {
  TempDir dir;
  const DataDirectoryLock holder =
      DataDirectoryLock::TryAcquire(dir.path(), kProgram);
  ASSERT_TRUE(holder.held());

  const auto start = std::chrono::steady_clock::now();
  const DataDirectoryLock impatient =
      DataDirectoryLock::Acquire(dir.path(), kProgram, milliseconds(100));
  EXPECT_EQ(impatient.state(), State::kBusy);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));

  std::atomic<bool> cancel{false};
  const int open_before = OpenCount(dir.File("orvanel.lock"));
  std::thread canceller([&dir, &cancel, open_before] {
    WaitUntilAcquireStarted(dir, open_before);
    cancel = true;
  });
  const DataDirectoryLock cancelled = DataDirectoryLock::Acquire(
      dir.path(), kProgram, DataDirectoryLock::kForever, &cancel);
  canceller.join();
  EXPECT_EQ(cancelled.state(), State::kBusy);
}

// The note is outside input: whatever it holds, the message stays one
// clean line.
TEST(DataDirectoryLockTest, TheHolderNoteIsReadDefensively) {
  static const struct {
    const char* note;
    const char* holder;
  } kCases[] = {
      {"", "another program"},
      {"garbage", "another program"},
      {"12345678901234 orvanel", "another program"},
      {"42 orvanel\n", "orvanel (pid 42)"},
      {"42 orvanel-cli\x1b[31m red", "orvanel-cli (pid 42)"},
      {"42 \x1b[2J", "a program (pid 42)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    const std::string note = c.note;
    dir.WriteBytes("orvanel.lock",
                   std::vector<unsigned char>(note.begin(), note.end()));
    // Lock the file without touching the note, the way a holder that could
    // not write it (a read-only lock file) leaves it.
    const int fd = ::open(dir.File("orvanel.lock").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const DataDirectoryLock lock =
        DataDirectoryLock::TryAcquire(dir.path(), kProgram);
    EXPECT_EQ(lock.state(), State::kBusy);
    EXPECT_EQ(lock.holder(), c.holder);
    ::close(fd);
  }
}

TEST(DataDirectoryLockTest, ALockFileThatIsNoPlainFileIsRefusedAtOnce) {
  TempDir outside;
  const std::vector<unsigned char> precious = {'k', 'e', 'e', 'p'};
  outside.WriteBytes("target", precious);
  const std::function<void(const TempDir&)> kMakers[] = {
      [&](const TempDir& dir) {
        std::filesystem::create_symlink(outside.File("target"),
                                        dir.File("orvanel.lock"));
      },
      [&](const TempDir& dir) {
        std::filesystem::create_symlink(outside.File("missing"),
                                        dir.File("orvanel.lock"));
      },
      [](const TempDir& dir) {
        ASSERT_EQ(::mkfifo(dir.File("orvanel.lock").c_str(), 0600), 0);
      },
      [](const TempDir& dir) {
        std::filesystem::create_directory(dir.File("orvanel.lock"));
      },
  };
  for (const auto& make : kMakers) {
    TempDir dir;
    make(dir);
    EXPECT_THROW(DataDirectoryLock::TryAcquire(dir.path(), kProgram), IoError);
  }
  EXPECT_EQ(outside.ReadBytes("target"), precious);
  EXPECT_FALSE(outside.Exists("missing"));
}

TEST(DataDirectoryLockTest, AReadOnlyDirectoryGivesNoLockAndSaysWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as nobody";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // nobody may only read
  const int status = RunAsNobody([&dir] {
    const DataDirectoryLock lock =
        DataDirectoryLock::TryAcquire(dir.path(), kProgram);
    if (lock.state() != State::kUnavailable) return 1;
    if (lock.UnavailableMessage() != "cannot create " +
                                         dir.File("orvanel.lock") +
                                         ": Permission denied; working "
                                         "without a lock") {
      return 2;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(dir.Exists("orvanel.lock"));
}

TEST(DataDirectoryLockTest, AnExistingLockFileLocksEvenWhenOnlyReadable) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as nobody";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const DataDirectoryLock mine =
      DataDirectoryLock::TryAcquire(dir.path(), kProgram);
  ASSERT_TRUE(mine.held());
  ASSERT_EQ(::chmod(dir.File("orvanel.lock").c_str(), 0644), 0);
  // Busy for nobody while root holds it: the lock binds across users.
  EXPECT_EQ(RunAsNobody([&dir] {
              const DataDirectoryLock lock =
                  DataDirectoryLock::TryAcquire(dir.path(), "orvanel");
              return lock.state() == State::kBusy ? 0 : 1;
            }),
            0);
}

}  // namespace
}  // namespace orvanel
