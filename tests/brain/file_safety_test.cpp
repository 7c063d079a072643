// What the file layer promises beyond reading and writing records: it
// replaces files without losing links or modes, never writes through a
// name somebody planted, refuses what is not a regular file without
// waiting, and leaves no temporary file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "files/record_file.h"
#include "files/temporary_files.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::RunAsNobody;
using testing::ScopedIoFault;
using testing::TempDir;
using Bytes = std::vector<unsigned char>;

// stat follows symbolic links, so for a link this gives the mode of its target. The mask drops the
// file type bits and keeps the rest, so the result compares directly with the value given to
// chmod.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Directory iteration has no fixed order, so the names are sorted before a test compares them with
// a literal list. Comparing the whole list also exposes a stray temporary file whatever it is
// called.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Two directories let a link and its target live apart, so a test can tell in which of them a file
// was made or changed. The old and new contents differ in both length and bytes, so a partial or
// missing replacement shows.
class ReplaceFileTest : public ::testing::Test {
 protected:
  void Replace(const std::string& name, const Bytes& bytes) {
    WriteFileAtomically(data_.File(name), bytes.data(), bytes.size());
  }

  TempDir data_;
  TempDir elsewhere_;
  const Bytes old_ = Bytes(40, 'o');
  const Bytes new_ = Bytes(60, 'n');
};

TEST_F(ReplaceFileTest, ALinkStaysALinkAndItsTargetIsReplaced) {
  elsewhere_.WriteBytes("real.dic", old_);
  std::filesystem::create_symlink(elsewhere_.File("real.dic"),
                                  data_.File("orvanel.dic"));
  Replace("orvanel.dic", new_);
  EXPECT_TRUE(std::filesystem::is_symlink(data_.File("orvanel.dic")));
  EXPECT_EQ(elsewhere_.ReadBytes("real.dic"), new_);
  // Both listings are checked because a leftover could lie beside the link or beside its target.
  EXPECT_EQ(Names(elsewhere_), std::vector<std::string>{"real.dic"});
  EXPECT_EQ(Names(data_), std::vector<std::string>{"orvanel.dic"});
}

TEST_F(ReplaceFileTest, ThePermissionBitsCarryOver) {
  // 0664 has the group write bit, which a common umask of 022 would clear from a newly created
  // file, giving 0644; the mode has to be set explicitly to pass. 0444 comes last, so no later
  // round has to write over a read-only file.
  for (const mode_t mode : {0640, 0600, 0664, 0444}) {
    // The trace prints the mode in decimal: 0640 shows as 416.
    SCOPED_TRACE(mode);
    data_.WriteBytes("orvanel.hst", old_);
    ASSERT_EQ(::chmod(data_.File("orvanel.hst").c_str(), mode), 0);
    Replace("orvanel.hst", new_);
    EXPECT_EQ(ModeOf(data_.File("orvanel.hst")), mode);
    EXPECT_EQ(data_.ReadBytes("orvanel.hst"), new_);
  }
}

// The old fixed temporary name was opened with truncation through links:
// a link planted there made a save overwrite whatever it pointed to.
TEST_F(ReplaceFileTest, ALinkPlantedAtATemporaryNameIsNeverFollowed) {
  elsewhere_.WriteBytes("victim", old_);
  data_.WriteBytes("orvanel.dic", old_);
  std::filesystem::create_symlink(elsewhere_.File("victim"),
                                  data_.File("orvanel.dic.tmp"));
  // Also at the very next unique name this process would pick.
  const std::string next = TemporaryNameFor(data_.File("orvanel.dic"));
  // Keeps everything up to the last dot and adds one to the number after it: a name ending in
  // ".tmp.123.0" gives one ending in ".tmp.123.1".
  const std::string after =
      next.substr(0, next.rfind('.') + 1) +
      std::to_string(std::stoi(next.substr(next.rfind('.') + 1)) + 1);
  std::filesystem::create_symlink(elsewhere_.File("victim"), after);
  Replace("orvanel.dic", new_);
  EXPECT_EQ(elsewhere_.ReadBytes("victim"), old_);
  EXPECT_EQ(data_.ReadBytes("orvanel.dic"), new_);
  // The planted link is still there, so the save neither removed it nor renamed it into place.
  EXPECT_TRUE(std::filesystem::is_symlink(after));
}

TEST_F(ReplaceFileTest, ALinkToAMissingFileOrAFifoIsRefused) {
  std::filesystem::create_symlink(elsewhere_.File("missing"),
                                  data_.File("orvanel.dic"));
  EXPECT_THROW(Replace("orvanel.dic", new_), IoError);
  EXPECT_FALSE(elsewhere_.Exists("missing"));

  // Nothing has the other end of this FIFO open, so a plain blocking open for writing would hang
  // here instead of throwing.
  ASSERT_EQ(::mkfifo(data_.File("orvanel.hst").c_str(), 0600), 0);
  EXPECT_THROW(Replace("orvanel.hst", new_), IoError);
  EXPECT_EQ(Names(data_),
            (std::vector<std::string>{"orvanel.dic", "orvanel.hst"}));
}

// A directory the user may not write in, holding a file the user may
// write: no temporary file can be made there, so the file is rewritten in
// place rather than the save being lost.
TEST_F(ReplaceFileTest, AReadOnlyDirectoryFallsBackToWritingInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as nobody";
  // 100 bytes against the 60 of new_: rewriting in place without truncating would leave 40 old
  // bytes at the end.
  data_.WriteBytes("orvanel.dic", Bytes(100, 'o'));
  // Others may enter the directory but not create files in it. Root would not be held back by
  // these bits, hence the switch of user for the save.
  ASSERT_EQ(::chmod(data_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chown(data_.File("orvanel.dic").c_str(), 65534, 65534), 0);
  const int status = RunAsNobody([this] {
    try {
      Replace("orvanel.dic", new_);
    } catch (const IoError&) {
      return 1;
    }
    return 0;
  });
  ASSERT_NE(status, -1) << "no user nobody";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(data_.ReadBytes("orvanel.dic"), new_);  // shorter: truncated
  EXPECT_EQ(Names(data_), std::vector<std::string>{"orvanel.dic"});
}

TEST(RecordFileSafetyTest, ANonRegularFileIsRefusedAtOnceByEveryOpen) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // Reached through a link, so the check must look at what the link leads to. Reading this device
  // never meets an end of file.
  std::filesystem::create_symlink("/dev/zero", dir.File("zero"));
  std::filesystem::create_directory(dir.File("folder"));
  for (const char* name : {"fifo", "zero", "folder"}) {
    for (int open_kind = 0; open_kind < 3; ++open_kind) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(open_kind));
      RecordFile file;
      file.Assign(dir.File(name), 4);
      // The limit catches an open that is slow to refuse; one that blocks for good never reaches
      // the comparison.
      const auto start = std::chrono::steady_clock::now();
      try {
        if (open_kind == 0) file.OpenForReading();
        if (open_kind == 1) file.OpenExisting();
        if (open_kind == 2) file.OpenOrCreate();
        ADD_FAILURE() << "opened";
      } catch (const IoError& error) {
        // Two texts are accepted because the system itself refuses to open a directory for
        // writing, with "Is a directory", while it allows a read-only open, which then needs the
        // layer's own check.
        const std::string what = error.what();
        EXPECT_TRUE(what.find("not a regular file") != std::string::npos ||
                    what.find("Is a directory") != std::string::npos)
            << what;
      }
      EXPECT_LT(std::chrono::steady_clock::now() - start,
                std::chrono::seconds(1));
    }
  }
}

TEST(RecordFileSafetyTest, OpenOrCreateNeverCreatesThroughADanglingLink) {
  TempDir dir;
  TempDir elsewhere;
  std::filesystem::create_symlink(elsewhere.File("made"),
                                  dir.File("orvanel.hst"));
  RecordFile file;
  file.Assign(dir.File("orvanel.hst"), 188);
  try {
    file.OpenOrCreate();
    ADD_FAILURE() << "created through the link";
  } catch (const IoError& error) {
    EXPECT_NE(std::string(error.what()).find("symbolic link to a missing"),
              std::string::npos)
        << error.what();
  }
  // A plain open with O_CREAT follows a dangling link and creates its target, which would appear
  // here.
  EXPECT_FALSE(elsewhere.Exists("made"));

  // A missing file is created; an existing one keeps its contents.
  RecordFile fresh;
  fresh.Assign(dir.File("orvanel.ars"), 4);
  fresh.OpenOrCreate();
  const unsigned char record[4] = {1, 2, 3, 4};
  fresh.Write(record);
  fresh.Close();
  fresh.OpenOrCreate();
  // One 4-byte record at record size 4 counts as 1; a second open that truncated the file would
  // give 0.
  EXPECT_EQ(fresh.Size(), 1);
}

TEST(TemporaryFilesTest, OnlyOrvanelsTemporaryNamesCount) {
  static const struct {
    const char* name;
    bool temporary;
  } kCases[] = {
      {"orvanel.dic.tmp", true},       {"orvanel.hst.tmp", true},
      {"orvanel.dic.tmp.123.0", true}, {"orvanel.ars.tmp.9.9", true},
      {"orvanel.dic", false},          {"orvanel.dic.damaged", false},
      {"orvanel.dic.tmpx", false},     {"orvanel.dic.tmp.", false},
      {"orvanel.lock", false},         {"notes.tmp", false},
      {"xorvanel.dic.tmp", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary) << c.name;
  }
}

TEST(TemporaryFilesTest, LeftoversAreFoundAndRemovedAndNothingElse) {
  TempDir dir;
  for (const char* name :
       {"orvanel.dic", "orvanel.dic.tmp", "orvanel.hst.tmp.1.0", "keep.tmp"}) {
    dir.WriteBytes(name, {1});
  }
  // Vector equality depends on order, so the leftovers must come back as full paths with the dic
  // name before the hst name.
  EXPECT_EQ(FindLeftoverTemporaryFiles(dir.path()),
            (std::vector<std::string>{dir.File("orvanel.dic.tmp"),
                                      dir.File("orvanel.hst.tmp.1.0")}));
  EXPECT_EQ(RemoveLeftoverTemporaryFiles(dir.path()), 2);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"keep.tmp", "orvanel.dic"}));
}

// What the SIGINT and SIGTERM handlers do, called directly.
TEST(TemporaryFilesTest, RegisteredFilesAreRemovedOnRequest) {
  TempDir dir;
  dir.WriteBytes("orvanel.dic.tmp.1.1", {1});
  dir.WriteBytes("orvanel.dic.tmp.1.2", {1});
  ASSERT_TRUE(RegisterTemporaryFile(dir.File("orvanel.dic.tmp.1.1")));
  ASSERT_TRUE(RegisterTemporaryFile(dir.File("orvanel.dic.tmp.1.2")));
  // Unregistering only forgets the name: the file stays on disk and must survive the removal
  // below.
  UnregisterTemporaryFile(dir.File("orvanel.dic.tmp.1.2"));
  RemoveRegisteredTemporaryFiles();
  // Registrations belong to the process, not to this test, so the remaining one is dropped before
  // other tests run.
  UnregisterTemporaryFile(dir.File("orvanel.dic.tmp.1.1"));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"orvanel.dic.tmp.1.2"});
}

// A save interrupted by SIGTERM in a child process leaves no temporary
// file: the fault hook holds the save at the moment the file exists.
TEST(TemporaryFilesTest, ASignalDuringASaveLeavesNoTemporaryFile) {
  TempDir dir;
  // The signal handlers and the fault hook are installed only in the child, so the test process
  // keeps its own and survives the signal.
  const pid_t child = ::fork();
  if (child == 0) {
    RemoveTemporaryFilesOnSignals();
    // Returning false lets the operation go on without a fault; the hook is used only for its
    // timing.
    SetIoFaultHook([](const std::string&, const std::string& op) {
      if (op == "write") ::raise(SIGTERM);
      return false;
    });
    const Bytes bytes(10, 'x');
    WriteFileAtomically(dir.File("orvanel.dic"), bytes.data(), bytes.size());
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Death by SIGTERM, not a normal exit, is required: cleaning up must not swallow the signal.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  // The streamed message is evaluated only on failure, when the list has a first element. An empty
  // directory also shows that the unfinished save never produced orvanel.dic.
  EXPECT_TRUE(Names(dir).empty()) << Names(dir).front();
}

}  // namespace
}  // namespace orvanel
