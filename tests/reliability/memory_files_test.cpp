// MemoryFiles, the fuzz targets' files in memory: the POSIX behaviour the
// brain relies on, and a brain that works on them without touching the
// disk.
#include "memory_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "brain.h"
#include "files/record_file.h"
#include "support/temp_dir.h"

namespace orvanel {
namespace {

using fuzz::MemoryFiles;

// Fixture whose files_ is built anew for each TEST_F, so names such as "a" and open descriptors
// never carry over from one test to the next.
class MemoryFilesTest : public ::testing::Test {
 protected:
  // Leaves the file open for reading and writing and hands the descriptor to the caller, who must
  // close it before a test expects OpenDescriptors() to be 0.
  int Create(const char* path, const std::string& bytes) {
    const int fd = files_.Open(path, O_RDWR | O_CREAT | O_TRUNC, 0640);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(files_.PWrite(fd, bytes.data(), bytes.size(), 0),
              static_cast<ssize_t>(bytes.size()));
    return fd;
  }
  // Reads from offset 0 whatever was read or written before, and at most 64 bytes, so test
  // contents must stay shorter than that. A failed read gives "<error>", which keeps it apart from
  // an empty file.
  std::string ReadAll(int fd) {
    char buffer[64] = {};
    const ssize_t n = files_.PRead(fd, buffer, sizeof buffer, 0);
    // Built from the count, not up to the first zero byte, so that zeros inside a file survive the
    // comparison.
    return n < 0 ? "<error>" : std::string(buffer, static_cast<size_t>(n));
  }
  // The errno of a call that must fail, or 0 when it did not.
  template <typename Call>
  int ErrorOf(Call call) {
    // Cleared first, so a call that returns -1 without setting errno yields 0 and not the error of
    // an earlier call.
    errno = 0;
    return call() == -1 ? errno : 0;
  }

  MemoryFiles files_;
};

TEST_F(MemoryFilesTest, OpeningFailsAsTheKernelDoes) {
  files_.Close(Create("a", "x"));
  struct {
    const char* path;
    int flags;
    int error;
  } const kCases[] = {
      {"a", O_RDWR | O_CREAT | O_EXCL, EEXIST},
      {"missing", O_RDWR, ENOENT},
      {"missing", O_RDONLY | O_TRUNC, ENOENT},
      {"a", O_RDONLY | O_DIRECTORY, ENOTDIR},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.path) + " flags " + std::to_string(c.flags));
    EXPECT_EQ(ErrorOf([&] { return files_.Open(c.path, c.flags, 0666); }),
              c.error);
  }
  struct stat info;
  EXPECT_EQ(ErrorOf([&] { return files_.Stat("missing", &info); }), ENOENT);
  EXPECT_EQ(files_.OpenDescriptors(), 0);
}

TEST_F(MemoryFilesTest, AccessModesBindReadsAndWrites) {
  files_.Close(Create("a", "abc"));
  const int read_only = files_.Open("a", O_RDONLY, 0);
  const int write_only = files_.Open("a", O_WRONLY, 0);
  char byte = 0;
  EXPECT_EQ(ErrorOf([&] { return files_.PWrite(read_only, "z", 1, 0); }),
            EBADF);
  // Truncating through a read-only descriptor gives EINVAL, unlike the write above, which gives
  // EBADF.
  EXPECT_EQ(ErrorOf([&] { return files_.FTruncate(read_only, 0); }), EINVAL);
  EXPECT_EQ(ErrorOf([&] { return files_.PRead(write_only, &byte, 1, 0); }),
            EBADF);
  EXPECT_EQ(ReadAll(read_only), "abc");
  files_.Close(read_only);
  files_.Close(write_only);
  // Nothing is opened between the two closes, so the number cannot have been given out again.
  EXPECT_EQ(ErrorOf([&] { return files_.Close(read_only); }), EBADF);
}

TEST_F(MemoryFilesTest, ReadsEndAtTheEndAndWritesFillGapsWithZeros) {
  const int fd = Create("a", "abc");
  char buffer[8];
  // From offset 1 of "abc" two bytes remain. Offset 3, right at the end, and offset 100, far past
  // it, both read 0 bytes and are no error.
  EXPECT_EQ(files_.PRead(fd, buffer, sizeof buffer, 1), 2);
  EXPECT_EQ(files_.PRead(fd, buffer, sizeof buffer, 3), 0);
  EXPECT_EQ(files_.PRead(fd, buffer, sizeof buffer, 100), 0);
  EXPECT_EQ(files_.PWrite(fd, "z", 1, 5), 1);
  // Writing at offset 5 of a 3-byte file leaves bytes 3 and 4 as zeros, 6 bytes in all. The
  // explicit length is needed because the literal would otherwise end at its first zero.
  EXPECT_EQ(ReadAll(fd), std::string("abc\0\0z", 6));
  EXPECT_EQ(files_.FTruncate(fd, 2), 0);
  EXPECT_EQ(ReadAll(fd), "ab");
  EXPECT_EQ(files_.Truncate("a", 0), 0);
  EXPECT_EQ(ReadAll(fd), "");
  files_.Close(fd);
}

TEST_F(MemoryFilesTest, AnOpenFileOutlivesItsNameAsOnPosix) {
  // Opened before the rename replaces "target", so this descriptor must go on reading "old" while
  // a fresh open of the name finds "new".
  const int old_file = Create("target", "old");
  files_.Close(Create("new", "new"));
  const int doomed = Create("doomed", "kept");
  ASSERT_EQ(files_.Rename("new", "target"), 0);
  ASSERT_EQ(files_.Unlink("doomed"), 0);
  EXPECT_EQ(ReadAll(old_file), "old");
  EXPECT_EQ(ReadAll(doomed), "kept");
  const int reopened = files_.Open("target", O_RDONLY, 0);
  EXPECT_EQ(ReadAll(reopened), "new");
  struct stat info;
  EXPECT_EQ(ErrorOf([&] { return files_.Stat("new", &info); }), ENOENT);
  EXPECT_EQ(ErrorOf([&] { return files_.Stat("doomed", &info); }), ENOENT);
  EXPECT_EQ(ErrorOf([&] { return files_.Unlink("doomed"); }), ENOENT);
  EXPECT_EQ(ErrorOf([&] { return files_.Rename("doomed", "x"); }), ENOENT);
  // Two of these files no longer have a name, yet their descriptors still count as open until
  // closed here.
  for (const int fd : {old_file, doomed, reopened}) files_.Close(fd);
  EXPECT_EQ(files_.OpenDescriptors(), 0);
}

TEST_F(MemoryFilesTest, ModesAreKeptAndReported) {
  const int fd = Create("a", "abc");
  struct stat info;
  ASSERT_EQ(files_.Stat("a", &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // st_mode also carries the file type, so the mask keeps just the permission bits to compare with
  // the 0640 given by Create.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_size, 3);
  files_.FChmod(fd, 0600);
  ASSERT_EQ(files_.FStat(fd, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // No links: a name is its file.
  char target[16];
  EXPECT_EQ(ErrorOf([&] { return files_.ReadLink("a", target, 16); }), EINVAL);
  EXPECT_EQ(ErrorOf([&] { return files_.ReadLink("b", target, 16); }), ENOENT);
  files_.Close(fd);
}

TEST(MemoryFilesBrainTest, ABrainSavesAndReadsBackWithoutTouchingTheDisk) {
  testing::TempDir dir;
  {
    // Declared before both brains, so it outlives them. The inner block ends it before the checks
    // below, which then look at the real disk.
    const fuzz::ScopedMemoryFiles memory;
    Brain brain(dir.path(), {});
    const Sentence typed = brain.TextToSentence("hello there");
    ASSERT_TRUE(brain.OpenHistory());
    HistoryRecord rec;
    rec.input = typed;
    rec.response = typed;
    brain.AddHistory(rec);
    brain.SaveDictionary();
    brain.CloseHistory();

    // Shares nothing with the first brain but the files: the history gives back word ids, and the
    // loaded dictionary turns them into text again.
    Brain again(dir.path(), {});
    EXPECT_TRUE(again.LoadDictionary());
    ASSERT_TRUE(again.OpenHistory());
    EXPECT_EQ(again.HistoryCount(), 1);
    EXPECT_EQ(again.SentenceToText(again.ReadHistory(0).input), "hello there");
    again.CloseHistory();
    EXPECT_EQ(memory.files().OpenDescriptors(), 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_FALSE(RecordFile::Exists(dir.path() + "/orvanel.dic"));
}

}  // namespace
}  // namespace orvanel
