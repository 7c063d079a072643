// RecordFile (files of fixed-size records) and WriteFileAtomically.
#include "files/record_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "test_util.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::ScopedIoFault;
using testing::TempDir;

// Four bytes keep whole files short enough to write out by hand in the tests.
constexpr size_t kRecordSize = 4;

// Holds a file object that is not yet assigned; each test assigns and opens it as it needs. dir_
// is declared first, so file_ is destroyed before the directory.
class RecordFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("records"); }

  // Leaves an empty file open at record 0, whatever stood there before. The fault test relies on
  // this to start each round afresh.
  void Create() {
    file_.Assign(Path(), kRecordSize);
    file_.CreateOrTruncate();
  }

  void WriteRecord(int64_t index, unsigned char fill) {
    const std::vector<unsigned char> bytes(kRecordSize, fill);
    // Seek counts records, not bytes: index 2 is byte 8 here.
    file_.Seek(index);
    file_.Write(bytes.data());
  }

  std::vector<unsigned char> ReadRecord(int64_t index) {
    std::vector<unsigned char> bytes(kRecordSize);
    file_.Seek(index);
    file_.Read(bytes.data());
    return bytes;
  }

  TempDir dir_;
  RecordFile file_;
};

TEST_F(RecordFileTest, RecordsAreWrittenAndReadAtTheirIndex) {
  Create();
  WriteRecord(0, 0x11);
  WriteRecord(1, 0x22);
  WriteRecord(0, 0x33);  // overwrites in place
  EXPECT_EQ(file_.Size(), 2);
  EXPECT_EQ(ReadRecord(1), std::vector<unsigned char>(kRecordSize, 0x22));
  EXPECT_EQ(ReadRecord(0), std::vector<unsigned char>(kRecordSize, 0x33));
  // Closed first, because the next check reads the file by its name and not through file_.
  file_.Close();
  EXPECT_EQ(dir_.ReadBytes("records"),
            (std::vector<unsigned char>{0x33, 0x33, 0x33, 0x33, 0x22, 0x22,
                                        0x22, 0x22}));
}

TEST_F(RecordFileTest, ReadAndWriteAdvanceThePositionByOneRecord) {
  Create();
  const std::vector<unsigned char> a(kRecordSize, 'a');
  const std::vector<unsigned char> b(kRecordSize, 'b');
  // No Seek between the two writes: if the position stayed put, b would overwrite a and the first
  // read below would return b.
  file_.Write(a.data());
  file_.Write(b.data());
  file_.Seek(0);
  std::vector<unsigned char> got(kRecordSize);
  file_.Read(got.data());
  EXPECT_EQ(got, a);
  file_.Read(got.data());
  EXPECT_EQ(got, b);
}

TEST_F(RecordFileTest, WritingBeyondTheEndExtendsTheFileWithZeros) {
  Create();
  // Records 0 and 1 were never written, yet the size becomes 3 and record 1 reads as zeros.
  WriteRecord(2, 0x7F);
  EXPECT_EQ(file_.Size(), 3);
  EXPECT_EQ(ReadRecord(1), std::vector<unsigned char>(kRecordSize, 0));
}

TEST_F(RecordFileTest, SizeCountsOnlyWholeRecords) {
  // 11 bytes make two whole records; the three left over are not counted.
  dir_.WriteBytes("records", std::vector<unsigned char>(2 * kRecordSize + 3));
  file_.Assign(Path(), kRecordSize);
  file_.OpenExisting();
  EXPECT_EQ(file_.Size(), 2);
}

TEST_F(RecordFileTest, ReadingAPartialOrMissingRecordRaisesIoError) {
  // Six bytes: record 1 has two of its four bytes, and record 5 would start at byte 20, far past
  // the end.
  dir_.WriteBytes("records", std::vector<unsigned char>(kRecordSize + 2, 1));
  file_.Assign(Path(), kRecordSize);
  file_.OpenExisting();
  std::vector<unsigned char> got(kRecordSize, 0xEE);
  file_.Seek(1);
  EXPECT_THROW(file_.Read(got.data()), IoError);
  // Seeking past the end is allowed, as writing there extends the file; it is the Read that
  // raises.
  file_.Seek(5);
  EXPECT_THROW(file_.Read(got.data()), IoError);
}

TEST_F(RecordFileTest, OpenExistingKeepsTheContentsAndCreateTruncates) {
  dir_.WriteBytes("records", std::vector<unsigned char>(3 * kRecordSize, 9));
  file_.Assign(Path(), kRecordSize);
  file_.OpenExisting();
  EXPECT_EQ(file_.Size(), 3);
  // Called while the file is still open, so switching over needs no Close in between.
  file_.CreateOrTruncate();
  EXPECT_EQ(file_.Size(), 0);
}

TEST_F(RecordFileTest, OpeningAMissingFileRaisesIoErrorNamingIt) {
  file_.Assign(Path(), kRecordSize);
  // Caught by hand instead of with EXPECT_THROW, because the message has to be examined for the
  // path.
  try {
    file_.OpenExisting();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(Path()), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(file_.IsOpen());
  // A failed open must not leave an empty file behind.
  EXPECT_FALSE(dir_.Exists("records"));
}

TEST_F(RecordFileTest, ADirectoryIsNeitherAnExistingFileNorOpenable) {
  std::filesystem::create_directory(Path());
  EXPECT_FALSE(RecordFile::Exists(Path()));
  file_.Assign(Path(), kRecordSize);
  EXPECT_THROW(file_.OpenExisting(), IoError);
  EXPECT_THROW(file_.CreateOrTruncate(), IoError);
}

TEST_F(RecordFileTest, ExistsIsTrueOnlyForAnExistingRegularFile) {
  EXPECT_FALSE(RecordFile::Exists(Path()));
  // An empty file exists as well; the size plays no part.
  dir_.WriteBytes("records", {});
  EXPECT_TRUE(RecordFile::Exists(Path()));
}

TEST_F(RecordFileTest, OperationsOnAClosedFileRaiseIoError) {
  file_.Assign(Path(), kRecordSize);
  std::vector<unsigned char> buffer(kRecordSize);
  // The file has a path but was never opened, so having a name alone is not enough for any of
  // these calls.
  EXPECT_THROW(file_.Seek(0), IoError);
  EXPECT_THROW(file_.Read(buffer.data()), IoError);
  EXPECT_THROW(file_.Write(buffer.data()), IoError);
  EXPECT_THROW(file_.Size(), IoError);
  EXPECT_NO_THROW(file_.Close());  // closing a closed file is harmless
}

TEST_F(RecordFileTest, SeekingToANegativeRecordRaisesIoError) {
  // The file is open here, so the errors below come from the negative index and not from a closed
  // file.
  Create();
  EXPECT_THROW(file_.Seek(-1), IoError);
  std::vector<unsigned char> buffer(kRecordSize);
  EXPECT_THROW(file_.ReadRecords(-1, 1, buffer.data()), IoError);
}

TEST_F(RecordFileTest, ReadRecordsReturnsOnlyTheWholeRecordsThatExist) {
  // 14 bytes: three whole records and half of a fourth.
  dir_.WriteBytes("records", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4});
  file_.Assign(Path(), kRecordSize);
  file_.OpenExisting();
  // Room for all five records asked for, even though fewer will come.
  std::vector<unsigned char> out(5 * kRecordSize, 0);
  // From record 1 there are two whole records, 1 and 2, so asking for five yields two. The half
  // record is left out of the count.
  EXPECT_EQ(file_.ReadRecords(1, 5, out.data()), 2u);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[4], 3);
  // Record 3 is the half one. The answer is a count of 0, where Read would raise.
  EXPECT_EQ(file_.ReadRecords(3, 5, out.data()), 0u);
}

TEST_F(RecordFileTest, AssignClosesAFileThatIsStillOpen) {
  Create();
  ASSERT_TRUE(file_.IsOpen());
  // The new path takes effect and the old file is let go, so no later call can reach the old file
  // through this object.
  file_.Assign(dir_.File("other"), kRecordSize);
  EXPECT_FALSE(file_.IsOpen());
  EXPECT_EQ(file_.path(), dir_.File("other"));
}

TEST_F(RecordFileTest, AMovedFileKeepsItsDescriptor) {
  Create();
  WriteRecord(0, 5);
  RecordFile moved(std::move(file_));
  EXPECT_TRUE(moved.IsOpen());
  // The descriptor has one owner: the source reports closed after the move, so the two objects do
  // not both close it.
  EXPECT_FALSE(file_.IsOpen());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved.Size(), 1);
}

TEST_F(RecordFileTest, AnInjectedFaultFailsJustThatOperation) {
  // Each entry makes the one call that its fault should hit; the function gets the file already
  // open and holding one record.
  const struct {
    const char* operation;
    void (*run)(RecordFile&);
  } kCases[] = {
      {"read",
       [](RecordFile& f) {
         unsigned char b[kRecordSize];
         // Writing record 0 left the position at the end. Without this Seek the Read would raise
         // even with no fault, and the test would prove nothing.
         f.Seek(0);
         f.Read(b);
       }},
      {"write",
       [](RecordFile& f) {
         const unsigned char b[kRecordSize] = {};
         f.Write(b);
       }},
      {"size", [](RecordFile& f) { f.Size(); }},
      {"sync", [](RecordFile& f) { f.Sync(); }},
      {"close", [](RecordFile& f) { f.Close(); }},
      {"open", [](RecordFile& f) { f.OpenExisting(); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.operation);
    // The file is made and filled before the fault is set, so the preparation itself cannot fail
    // by it.
    Create();
    WriteRecord(0, 1);
    {
      ScopedIoFault fault("records", c.operation);
      EXPECT_THROW(c.run(file_), IoError);
    }
    // Opens again whether the failed call left the file open or, as with close, already released.
    EXPECT_NO_THROW(file_.OpenExisting());  // the fault is gone with its scope
    // In the write case the position was at record 1, so a write that got through in spite of the
    // fault would make the size 2.
    EXPECT_EQ(file_.Size(), 1);
    file_.Close();
  }
}

TEST_F(RecordFileTest, AFailingCloseStillReleasesTheFile) {
  Create();
  {
    ScopedIoFault fault("records", "close");
    EXPECT_THROW(file_.Close(), IoError);
  }
  // The error is reported but the object is closed all the same, so a caller has nothing left to
  // close again.
  EXPECT_FALSE(file_.IsOpen());
}

class WriteFileAtomicallyTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("data"); }
  TempDir dir_;
};

TEST_F(WriteFileAtomicallyTest, WritesTheBytesAndLeavesNoTemporaryFile) {
  const std::vector<unsigned char> bytes = {1, 2, 3, 4, 5};
  WriteFileAtomically(Path(), bytes.data(), bytes.size());
  EXPECT_EQ(dir_.ReadBytes("data"), bytes);
  // Counts every entry of the directory, so a leftover temporary file would show under whatever
  // name it had.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(dir_.path())) {
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST_F(WriteFileAtomicallyTest, ReplacesALongerFileWhole) {
  dir_.WriteBytes("data", std::vector<unsigned char>(100, 7));
  // Two bytes over a hundred: writing into the old file without cutting it would leave 98 old
  // bytes at the end.
  const std::vector<unsigned char> bytes = {9, 9};
  WriteFileAtomically(Path(), bytes.data(), bytes.size());
  EXPECT_EQ(dir_.ReadBytes("data"), bytes);
}

TEST_F(WriteFileAtomicallyTest, AFailureAtAnyStepLeavesTheOldFileAndNoDebris) {
  // The first three faults hit the temporary file; the last hits the step that puts it in place of
  // "data", when the new bytes are already complete.
  const struct {
    const char* file_suffix;
    const char* operation;
  } kFaults[] = {
      {".tmp", "open"},
      {".tmp", "write"},
      {".tmp", "sync"},
      {"data", "rename"},
  };
  const std::vector<unsigned char> old_bytes(50, 0x5A);
  // Differs from the old bytes in both length and value, so a partial or mixed result cannot pass
  // for the old file.
  const std::vector<unsigned char> new_bytes(80, 0xA5);
  for (const auto& f : kFaults) {
    SCOPED_TRACE(std::string(f.file_suffix) + " " + f.operation);
    // Written anew in each round, so one round's outcome does not carry over into the next.
    dir_.WriteBytes("data", old_bytes);
    {
      ScopedIoFault fault(f.file_suffix, f.operation);
      EXPECT_THROW(
          WriteFileAtomically(Path(), new_bytes.data(), new_bytes.size()),
          IoError);
    }
    EXPECT_EQ(dir_.ReadBytes("data"), old_bytes);
    // "data" may be the sole entry; any temporary file left by the failed step fails the
    // comparison.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      EXPECT_EQ(entry.path().filename(), "data");
    }
  }
}

// Files too large to hold at once are written from a producer, piece by
// piece; the pieces land in order, and a producer that fails half-way
// leaves the old file and no temporary one.
TEST_F(WriteFileAtomicallyTest, AProducerWritesItsPiecesInOrder) {
  dir_.WriteBytes("data", std::vector<unsigned char>(100, 7));
  WriteFileAtomically(Path(), [](const ByteSink& sink) {
    const unsigned char first[] = {1, 2, 3};
    const unsigned char second[] = {4, 5};
    sink(first, sizeof first);
    sink(second, 0);  // an empty piece changes nothing
    sink(second, sizeof second);
  });
  EXPECT_EQ(dir_.ReadBytes("data"),
            (std::vector<unsigned char>{1, 2, 3, 4, 5}));
}

TEST_F(WriteFileAtomicallyTest, AFailingProducerLeavesTheOldFileAndNoDebris) {
  const std::vector<unsigned char> old_bytes(50, 0x5A);
  dir_.WriteBytes("data", old_bytes);
  EXPECT_THROW(WriteFileAtomically(Path(),
                                   [](const ByteSink& sink) {
                                     const unsigned char piece[] = {1, 2};
                                     // A piece is handed over before the failure, so there is
                                     // unfinished output to discard, not just an unused name.
                                     sink(piece, sizeof piece);
                                     // The producer's own error ends the write, and the caller
                                     // receives an IoError instead of a half-written file.
                                     throw IoError("the source got shorter");
                                   }),
               IoError);
  EXPECT_EQ(dir_.ReadBytes("data"), old_bytes);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename(), "data");
  }
}

}  // namespace
}  // namespace orvanel
