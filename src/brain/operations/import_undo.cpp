#include "operations/import_undo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/file_calls.h"
#include "files/record_file.h"
#include "util/errors.h"

namespace orvanel {

namespace {

struct FileBytes {
  bool exists = false;
  std::vector<uint8_t> bytes;
};

// The whole file at `path`, as large as it was when opened; a missing file
// reads as not existing. Raises IoError, without waiting, for anything but
// a regular file.
FileBytes ReadFileBytes(const std::string& path) {
  FileBytes file;
  RecordFile bytes;
  bytes.Assign(path, 1);
  try {
    bytes.OpenForReading();
  } catch (const IoError&) {
    // A missing file, or a link to one, holds nothing to put back.
    struct stat info;
    if (Files().Stat(path.c_str(), &info) != 0 && errno == ENOENT) return file;
    throw;
  }
  file.exists = true;
  file.bytes.resize(static_cast<size_t>(bytes.Size()));
  const size_t got = bytes.ReadRecords(0, file.bytes.size(), file.bytes.data());
  file.bytes.resize(got);
  bytes.Close();
  return file;
}

}  // namespace

ImportUndo::ImportUndo(const Brain& brain)
    : history_path_(brain.files().history),
      dictionary_path_(brain.files().dictionary) {
  struct stat info;
  if (Files().Stat(history_path_.c_str(), &info) == 0)
    history_size_ = info.st_size;
  const FileBytes dictionary = ReadFileBytes(dictionary_path_);
  dictionary_existed_ = dictionary.exists;
  dictionary_bytes_ = dictionary.bytes;
}

std::string ImportUndo::Undo() {
  std::string problems;
  auto note = [&problems](const std::string& problem) {
    if (!problems.empty()) problems += "; ";
    problems += problem;
  };
  // The bytes after the old end are the import's records; a trailing
  // partial record from before stays as it was.
  struct stat info;
  const bool grew = Files().Stat(history_path_.c_str(), &info) == 0 &&
                    info.st_size != history_size_;
  if (grew && Files().Truncate(history_path_.c_str(), history_size_) != 0) {
    note(history_path_ + ": cannot cut back to " +
         std::to_string(history_size_) + " bytes: " + std::strerror(errno));
  }
  // Only a dictionary the import changed is put back: rewriting an
  // unchanged one could fail for the very reason the import failed (a full
  // disk) and report damage where there is none.
  try {
    const FileBytes now = ReadFileBytes(dictionary_path_);
    if (dictionary_existed_) {
      if (!now.exists || now.bytes != dictionary_bytes_) {
        WriteFileAtomically(dictionary_path_, dictionary_bytes_.data(),
                            dictionary_bytes_.size());
      }
    } else if (now.exists && !RecordFile::IsSymbolicLink(dictionary_path_) &&
               Files().Unlink(dictionary_path_.c_str()) != 0) {
      throw IoError(dictionary_path_ +
                    ": cannot remove: " + std::strerror(errno));
    }
  } catch (const IoError& error) {
    note(error.what());
  }
  return problems;
}

}  // namespace orvanel
