// A file of fixed-size records.
//
// RecordFile is the typed file the brain keeps its history and rules in: a
// headerless sequence of records of one size, addressed by a 0-based record
// number. It works on a file descriptor, through the process's file calls
// (file_calls.h), and keeps no buffer of its own, so every write reaches
// the file (the operating system's cache) at once and every read sees what
// is in the file now.
//
// Every failure raises IoError with a message that names the file and the
// operation ("orvanel.ars: cannot open for reading and writing: Permission
// denied"). The brain decides where such errors are absorbed.
//
// Only regular files are opened (a symbolic link to one is fine). Opening
// never blocks: a FIFO, a device, a socket or a directory at the file's
// name is refused at once with IoError ("orvanel.hst: is a FIFO, not a
// regular file; refusing to use it").
//
// A RecordFile is used by one thread at a time. It is movable, not copyable.
#ifndef ORVANEL_BRAIN_FILES_RECORD_FILE_H_
#define ORVANEL_BRAIN_FILES_RECORD_FILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orvanel {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();  // closes the file, absorbing any failure

  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;

  // Binds the file to `path` and its record size. Closes a file that is
  // still open first. REQUIRES: record_size > 0.
  void Assign(const std::string& path, size_t record_size);

  // Opens the existing file for reading and writing, keeping its contents,
  // and positions at record 0.
  void OpenExisting();

  // Opens the existing file for reading only and positions at record 0.
  // Writes then fail.
  void OpenForReading();

  // Creates the file, or truncates it when it exists, for reading and
  // writing, and positions at record 0.
  void CreateOrTruncate();

  // Opens the file for reading and writing, keeping its contents, and
  // creates it (empty) when it is missing. Creation is exclusive, so a
  // symbolic link to a missing file is refused rather than followed to
  // create a file somewhere else; a created file's directory is flushed to
  // the device, so that the new name survives a power cut.
  void OpenOrCreate();

  // Moves the position to record `record`. Positions beyond the end are
  // allowed (a later write extends the file); negative ones fail.
  void Seek(int64_t record);

  // Reads one whole record at the position into `record` and advances.
  // Fails when fewer than record_size bytes remain.
  void Read(void* record);

  // Writes one whole record at the position and advances.
  void Write(const void* record);

  // Reads up to `count` whole records starting at record `first` into
  // `out` (count * record_size bytes) with as few read calls as possible.
  // Returns the number of whole records read, which is less than `count`
  // only at the end of the file. Does not move the position.
  size_t ReadRecords(int64_t first, size_t count, void* out);

  // Returns the size of the file in whole records; a trailing partial
  // record is not counted.
  int64_t Size() const;

  // Forces written data to the storage device.
  void Sync();

  // Closes the file. Fails when the close fails; the file is closed anyway.
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  size_t record_size() const { return record_size_; }

  // Returns true when `path` names an existing regular file (a directory of
  // that name does not count).
  static bool Exists(const std::string& path);

  // Returns true when `path` itself is a symbolic link (dangling or not).
  static bool IsSymbolicLink(const std::string& path);

 private:
  void Open(int flags, const char* operation);
  void RequireOpen(const char* operation) const;
  [[noreturn]] void Fail(const char* operation, int error) const;

  std::string path_;
  size_t record_size_ = 1;
  int fd_ = -1;
  int64_t position_ = 0;  // in records
};

// Writes `size` bytes to `path` so that a crash leaves either the old file
// or the new one, never a mix: the bytes go to a temporary file of a unique
// name in the same directory (see temporary_files.h), created exclusively,
// which is flushed to the device and then renamed over `path`. Raises
// IoError on failure and removes the temporary file.
//
// What the user set up is kept: when `path` is a symbolic link, the file it
// points to is replaced and the link stays; the permission bits (and, where
// allowed, the owner) of the old file carry over. A link to a missing file
// and a `path` that is not a regular file are refused. When no temporary
// file can be made in the directory (it is read-only) but the file itself
// may be written, the file is rewritten in place instead: not crash-safe,
// but the save is not lost. The fault hook knows the temporary file as
// `path` + ".tmp".
void WriteFileAtomically(const std::string& path, const void* data,
                         size_t size);

// Hands a producer the bytes' destination: each call appends `size` bytes.
using ByteSink = std::function<void(const void* data, size_t size)>;

// The same for contents too large to hold at once: `produce` is called
// once and passes the new file's bytes, in order, to the sink it is given,
// so memory stays at what the producer holds. An exception from `produce`
// (or from the sink) removes the temporary file and leaves `path` as it
// was. Only where the file must be rewritten in place are the bytes
// gathered in memory first, since the producer may be reading `path`.
void WriteFileAtomically(const std::string& path,
                         const std::function<void(const ByteSink&)>& produce);

// Renames `from` to `to`, replacing `to` when it exists. Raises IoError.
void RenameFile(const std::string& from, const std::string& to);

// Fault injection for tests. When set, the hook is asked before each file
// operation with the file's path and the operation's name ("open", "read",
// "write", "size", "sync", "rename", "close", and "lock" with the data
// directory's absolute path for DataDirectoryLock); returning true makes
// that operation fail as if the device had reported an I/O error. Pass an
// empty function to remove the hook. Not meant for production use.
using IoFaultHook =
    std::function<bool(const std::string& path, const std::string& operation)>;
void SetIoFaultHook(IoFaultHook hook);

// Whether the hook asks `operation` on `path` to fail.
bool IoFaultInjected(const std::string& path, const char* operation);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_FILES_RECORD_FILE_H_
