// DataDirectoryLock: one holder at a time, its real holder named, waiting
// with a limit, nothing in the directory able to dodge it, and one clear
// sentence when it cannot be taken at all.
#include "files/data_directory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "files/data_directory_handle.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using State = DataDirectoryLock::State;
using std::chrono::milliseconds;
using testing::RunAsNobody;
using testing::TempDir;

// How the kernel names process `pid`: "brain_tests (pid 42)".
std::string Named(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name + " (pid " + std::to_string(pid) + ")";
}

// How many descriptors of this process are open on the directory `path`
// for reading (an O_PATH handle does not count: it cannot be locked).
int ReadableOpenings(const std::string& path) {
  struct stat wanted;
  if (::stat(path.c_str(), &wanted) != 0) return 0;
  int count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat open_file;
    if (::stat(entry.path().c_str(), &open_file) != 0 ||
        open_file.st_dev != wanted.st_dev ||
        open_file.st_ino != wanted.st_ino) {
      continue;
    }
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    std::string field;
    int flags = 0;
    while (info >> field) {
      if (field == "flags:") info >> std::oct >> flags;
    }
    if ((flags & O_PATH) == 0) ++count;
  }
  return count;
}

// Waits until this process has the directory open for reading more often
// than `before`: an Acquire on another thread has opened it and tries the
// lock. Fails the test when that never comes.
void WaitUntilAcquireStarted(const TempDir& dir, int before) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (ReadableOpenings(dir.path()) <= before) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "never came: the waiting Acquire opening the directory";
      return;
    }
    std::this_thread::sleep_for(milliseconds(1));
  }
}

// A child process that holds the lock of `dir` until Release().
class HolderProcess {
 public:
  explicit HolderProcess(const std::string& dir) {
    int to_child[2];
    int from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(to_child[1]);
      ::close(from_child[0]);
      const DataDirectoryLock lock = DataDirectoryLock::TryAcquire(dir);
      const char held = lock.held() ? 'y' : 'n';
      [[maybe_unused]] ssize_t n = ::write(from_child[1], &held, 1);
      char go;
      n = ::read(to_child[0], &go, 1);
      ::_exit(0);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    release_fd_ = to_child[1];
    char held = 'n';
    if (::read(from_child[0], &held, 1) != 1) held = 'n';
    ::close(from_child[0]);
    held_ = held == 'y';
  }
  ~HolderProcess() { Release(); }

  bool held() const { return held_; }
  pid_t pid() const { return pid_; }

  void Release() {
    if (release_fd_ < 0) return;
    ::close(release_fd_);  // the child reads the end of the pipe and ends
    release_fd_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;
  bool held_ = false;
};

TEST(DataDirectoryLockTest, AFreeLockIsTakenAndLeavesNothingInTheDirectory) {
  TempDir dir;
  const DataDirectoryLock lock = DataDirectoryLock::TryAcquire(dir.path());
  EXPECT_EQ(lock.state(), State::kHeld);
  EXPECT_EQ(lock.directory(), std::filesystem::canonical(dir.path()).string());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// flock belongs to an open file description, so a second opening in the
// same process meets the lock exactly as another process would.
TEST(DataDirectoryLockTest, ASecondTakerFindsItBusyAndLearnsTheRealHolder) {
  TempDir dir;
  const DataDirectoryLock first = DataDirectoryLock::TryAcquire(dir.path());
  ASSERT_TRUE(first.held());
  const DataDirectoryLock second = DataDirectoryLock::TryAcquire(dir.path());
  EXPECT_EQ(second.state(), State::kBusy);
  EXPECT_EQ(second.holder(), Named(::getpid()));
  EXPECT_EQ(second.BusyMessage(), "the data in " + first.directory() +
                                      " is in use by " + Named(::getpid()));
}

// The holder is asked of the kernel, so no file can make a message blame
// somebody else (a note left by a dead writer, or planted).
TEST(DataDirectoryLockTest, AHolderInAnotherProcessIsNamedByTheKernel) {
  TempDir dir;
  dir.WriteBytes("orvanel.lock", {'1', ' ', 'x', '\n'});  // an old note
  HolderProcess holder(dir.path());
  ASSERT_TRUE(holder.held());
  const DataDirectoryLock lock = DataDirectoryLock::TryAcquire(dir.path());
  EXPECT_EQ(lock.state(), State::kBusy);
  EXPECT_EQ(lock.holder(), Named(holder.pid()));
  holder.Release();
  EXPECT_TRUE(DataDirectoryLock::TryAcquire(dir.path()).held());
}

TEST(DataDirectoryLockTest, ReleasingOrDestroyingFreesIt) {
  TempDir dir;
  {
    DataDirectoryLock lock = DataDirectoryLock::TryAcquire(dir.path());
    ASSERT_TRUE(lock.held());
    lock.Release();
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(lock.holder().empty());
    EXPECT_TRUE(DataDirectoryLock::TryAcquire(dir.path()).held());
  }
  {
    const DataDirectoryLock moved_from_scope = [&] {
      DataDirectoryLock inner = DataDirectoryLock::TryAcquire(dir.path());
      return inner;  // moving keeps the lock
    }();
    EXPECT_TRUE(moved_from_scope.held());
    EXPECT_FALSE(DataDirectoryLock::TryAcquire(dir.path()).held());
  }
  EXPECT_TRUE(DataDirectoryLock::TryAcquire(dir.path()).held());
}

TEST(DataDirectoryLockTest, AcquireWaitsForTheHolderToFinish) {
  TempDir dir;
  DataDirectoryLock holder = DataDirectoryLock::TryAcquire(dir.path());
  ASSERT_TRUE(holder.held());
  const int open_before = ReadableOpenings(dir.path());
  std::thread finisher([&dir, &holder, open_before] {
    WaitUntilAcquireStarted(dir, open_before);
    holder.Release();
  });
  const DataDirectoryLock waiter =
      DataDirectoryLock::Acquire(dir.path(), DataDirectoryLock::kForever);
  finisher.join();
  EXPECT_TRUE(waiter.held());
}

TEST(DataDirectoryLockTest, AcquireGivesUpAfterItsPatienceOrWhenCancelled) {
  TempDir dir;
  const DataDirectoryLock holder = DataDirectoryLock::TryAcquire(dir.path());
  ASSERT_TRUE(holder.held());

  const auto start = std::chrono::steady_clock::now();
  const DataDirectoryLock impatient =
      DataDirectoryLock::Acquire(dir.path(), milliseconds(100));
  EXPECT_EQ(impatient.state(), State::kBusy);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));

  std::atomic<bool> cancel{false};
  const int open_before = ReadableOpenings(dir.path());
  std::thread canceller([&dir, &cancel, open_before] {
    WaitUntilAcquireStarted(dir, open_before);
    cancel = true;
  });
  const DataDirectoryLock cancelled = DataDirectoryLock::Acquire(
      dir.path(), DataDirectoryLock::kForever, &cancel);
  canceller.join();
  EXPECT_EQ(cancelled.state(), State::kBusy);
}

// Whatever somebody leaves at the old lock file's name, or does to the
// names in the directory while the lock is held, changes nothing: the lock
// is the directory's own.
TEST(DataDirectoryLockTest, NothingPlantedOrRemovedInTheDirectoryDodgesIt) {
  TempDir outside;
  const std::vector<unsigned char> precious = {'k', 'e', 'e', 'p'};
  outside.WriteBytes("target", precious);
  static const struct {
    const char* name;
    std::function<void(const TempDir&, const TempDir&)> plant;
  } kCases[] = {
      {"a link to another file",
       [](const TempDir& dir, const TempDir& elsewhere) {
         std::filesystem::create_symlink(elsewhere.File("target"),
                                         dir.File("orvanel.lock"));
       }},
      {"a hard link to another file",
       [](const TempDir& dir, const TempDir& elsewhere) {
         std::filesystem::create_hard_link(elsewhere.File("target"),
                                           dir.File("orvanel.lock"));
       }},
      {"a FIFO",
       [](const TempDir& dir, const TempDir&) {
         ASSERT_EQ(::mkfifo(dir.File("orvanel.lock").c_str(), 0600), 0);
       }},
      {"a directory",
       [](const TempDir& dir, const TempDir&) {
         std::filesystem::create_directory(dir.File("orvanel.lock"));
       }},
      {"a file nobody may open",
       [](const TempDir& dir, const TempDir&) {
         dir.WriteBytes("orvanel.lock", {'1'});
         ASSERT_EQ(::chmod(dir.File("orvanel.lock").c_str(), 0), 0);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.plant(dir, outside);
    const DataDirectoryLock first = DataDirectoryLock::TryAcquire(dir.path());
    EXPECT_TRUE(first.held());
    std::filesystem::remove_all(dir.File("orvanel.lock"));
    dir.WriteBytes("orvanel.lock", {});  // a fresh file in its place
    EXPECT_EQ(DataDirectoryLock::TryAcquire(dir.path()).state(), State::kBusy);
  }
  EXPECT_EQ(outside.ReadBytes("target"), precious);
}

// The lock goes with the directory: renamed while held, it is still busy
// under its new name.
TEST(DataDirectoryLockTest, ARenamedDirectoryKeepsItsLock) {
  TempDir parent;
  const std::string before = parent.File("before");
  const std::string after = parent.File("after");
  std::filesystem::create_directory(before);
  const DataDirectoryLock held = DataDirectoryLock::TryAcquire(before);
  ASSERT_TRUE(held.held());
  std::filesystem::rename(before, after);
  EXPECT_EQ(DataDirectoryLock::TryAcquire(after).state(), State::kBusy);
  std::filesystem::create_directory(before);  // a new one of the old name
  EXPECT_TRUE(DataDirectoryLock::TryAcquire(before).held());
}

// With a data directory handle open, the lock is taken on the directory
// the handle opened, whatever its path names by now.
TEST(DataDirectoryLockTest, ThroughAHandleTheLockFollowsTheOpenedDirectory) {
  TempDir parent;
  const std::string first = parent.File("first");
  const std::string second = parent.File("second");
  const std::string link = parent.File("data");
  std::filesystem::create_directory(first);
  std::filesystem::create_directory(second);
  std::filesystem::create_directory_symlink(first, link);
  const DataDirectoryHandle handle(link);
  std::filesystem::remove(link);
  std::filesystem::create_directory_symlink(second, link);
  const DataDirectoryLock lock = DataDirectoryLock::TryAcquire(link);
  ASSERT_TRUE(lock.held());
  EXPECT_EQ(DataDirectoryLock::TryAcquire(first).state(), State::kBusy);
  EXPECT_TRUE(DataDirectoryLock::TryAcquire(second).held());
}

// A user of the directory cannot be shut out by a file another user made,
// and the lock binds across users.
TEST(DataDirectoryLockTest, AnotherUserTakesItOrFindsItBusy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as nobody";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // nobody may only read
  dir.WriteBytes("orvanel.lock", {'1'});
  ASSERT_EQ(::chmod(dir.File("orvanel.lock").c_str(), 0), 0);
  EXPECT_EQ(RunAsNobody([&dir] {
              return DataDirectoryLock::TryAcquire(dir.path()).held() ? 0 : 1;
            }),
            0);
  const DataDirectoryLock mine = DataDirectoryLock::TryAcquire(dir.path());
  ASSERT_TRUE(mine.held());
  EXPECT_EQ(RunAsNobody([&dir] {
              const DataDirectoryLock lock =
                  DataDirectoryLock::TryAcquire(dir.path());
              return lock.state() == State::kBusy ? 0 : 1;
            }),
            0);
}

// A directory that may be searched but not read cannot be locked: one
// sentence says where and why, and nothing is created.
TEST(DataDirectoryLockTest, ALockThatCannotBeTakenSaysWhyInOneSentence) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as nobody";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
  const std::string expected = "cannot lock the data directory " +
                               std::filesystem::canonical(dir.path()).string() +
                               ": Permission denied";
  EXPECT_EQ(RunAsNobody([&dir, &expected] {
              try {
                DataDirectoryLock::TryAcquire(dir.path());
              } catch (const LockError& error) {
                return error.what() == expected &&
                               error.reason() == "Permission denied"
                           ? 0
                           : 2;
              }
              return 1;
            }),
            0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace orvanel
