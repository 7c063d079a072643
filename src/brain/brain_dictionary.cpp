// The brain's dictionary: loading and saving "orvanel.dic", and lookup.

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brain.h"
#include "coding.h"
#include "errors.h"

namespace orvanel {

void TOrvanelBrain::ClearDictionary() {
  // In place: assigning a fresh image would build a 105 KB temporary.
  dictionary_.WordCount = 0;
  dictionary_.Words.fill(WordEntry{});
  word_list_.Clear();
}

namespace {

// The whole records of the history file at `path`, without opening it.
int64_t HistoryRecordsOnDisk(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<int64_t>(info.st_size) / kHistoryRecSize;
}

// Nothing there, or a symbolic link to nothing: either way the words are
// gone.
bool IsMissing(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

bool TOrvanelBrain::LoadDictionary() {
  dictionary_changed_ = false;
  dictionary_problem_.clear();
  if (IsMissing(dict_file_name_)) {
    if (const int64_t records = HistoryRecordsOnDisk(history_file_name_)) {
      dictionary_problem_ =
          dict_file_name_ + " is missing, but " + history_file_name_ +
          " holds " + std::to_string(records) +
          (records == 1 ? " record" : " records") + " whose words it held";
    }
  }
  // Until this load succeeds, an existing file is one that failed to load.
  unloadable_dictionary_on_disk_ = RecordFile::Exists(dict_file_name_);
  // The read fills the whole image or fails, so it needs no zeros first;
  // the words are decoded from it straight into the dictionary. The
  // buffer is kept for the thread's next load: a fresh 105 KB block costs
  // page faults on every load, which take longer than the load itself.
  thread_local const auto image =
      std::make_unique_for_overwrite<uint8_t[]>(kDictionaryFileSize);
  try {
    RecordFile file;
    file.Assign(dict_file_name_, kDictionaryFileSize);
    file.OpenForReading();
    file.Seek(0);
    file.Read(image.get());  // all or nothing: a short file fails here
    file.Close();
  } catch (const IoError&) {
    ClearDictionary();
    return false;
  }
  if (DecodeUint16(image.get()) > kMaxDictionaryWords) {
    ClearDictionary();
    return false;
  }
  DictionaryImage::Decode(image.get(), dictionary_);
  word_list_.Clear();
  word_list_.Reserve(dictionary_.WordCount);
  for (int id = 1; id <= dictionary_.WordCount; ++id) {
    word_list_.Add(dictionary_.Words[static_cast<size_t>(id - 1)].Text());
  }
  unloadable_dictionary_on_disk_ = false;
  return true;
}

void TOrvanelBrain::SaveDictionary() {
  try {
    WriteDictionary();
  } catch (const IoError&) {
    // Absorbed: the file on disk is the previous one, and the words stay
    // marked as unsaved so the next save tries again.
  }
}

void TOrvanelBrain::WriteDictionary() {
  if (!dictionary_problem_.empty()) {
    throw IoError(dictionary_problem_ + "; not saved");
  }
  if (unloadable_dictionary_on_disk_) {
    // The file the history was built against may only have been unreadable
    // for a moment, or be damaged in a way a person can still repair: keep
    // it rather than write over it.
    try {
      RenameFile(dict_file_name_, dict_file_name_ + ".damaged");
    } catch (const IoError& error) {
      if (RecordFile::Exists(dict_file_name_)) {
        throw IoError(dict_file_name_ +
                      ": the dictionary file failed to load and cannot be "
                      "moved aside to keep it (" +
                      error.what() + "); not saved");
      }
    }
    unloadable_dictionary_on_disk_ = false;
  }
  std::vector<uint8_t> image(kDictionaryFileSize);
  dictionary_.Encode(image.data());
  WriteFileAtomically(dict_file_name_, image.data(), image.size());
  dictionary_changed_ = false;
}

std::string_view TOrvanelBrain::Words(int id) const {
  if (id < 1 || id > kMaxDictionaryWords) {
    ThrowOutOfRange("word id", id, 1, kMaxDictionaryWords);
  }
  return dictionary_.Words[static_cast<size_t>(id - 1)].Text();
}

int TOrvanelBrain::WordId(std::string_view text) const {
  return word_list_.IndexOf(text) + 1;
}

}  // namespace orvanel
