/*
 * Takes a snapshot of the history's size and the dictionary's bytes, and puts both back on
 * request. The object has to be built before the import writes anything, since Undo returns to the
 * state the constructor saw. A size is enough for the history because an import only appends to
 * it.
 */
#include "import_undo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data_files.h"
#include "errors.h"
#include "record_file.h"

namespace orvanel::cli {

ImportUndo::ImportUndo(const TOrvanelBrain& brain)
    : history_path_(brain.HistoryFileName()),
      dictionary_path_(brain.DictFileName()) {
  struct stat info;
  if (::stat(history_path_.c_str(), &info) == 0) history_size_ = info.st_size;
  const FileBytes dictionary = ReadFileBytes(dictionary_path_);
  dictionary_existed_ = dictionary.exists;
  dictionary_bytes_ = dictionary.bytes;
}

std::string ImportUndo::Undo() {
  std::string problems;
  // The bytes after the old end are the import's records; a trailing
  // partial record from before stays as it was.
  if (::truncate(history_path_.c_str(), history_size_) != 0) {
    problems += history_path_ + ": cannot cut back to " +
                std::to_string(history_size_) +
                " bytes: " + std::strerror(errno);
  }
  // Runs even when the history could not be cut back; both failures then share the returned text,
  // which is empty on success.
  try {
    if (dictionary_existed_) {
      WriteFileAtomically(dictionary_path_, dictionary_bytes_.data(),
                          dictionary_bytes_.size());
    } else if (::unlink(dictionary_path_.c_str()) != 0 && errno != ENOENT) {
      throw IoError(dictionary_path_ +
                    ": cannot remove: " + std::strerror(errno));
    }
  } catch (const IoError& error) {
    if (!problems.empty()) problems += "; ";
    problems += error.what();
  }
  return problems;
}

}  // namespace orvanel::cli
