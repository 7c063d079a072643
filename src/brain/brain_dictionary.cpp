// The brain's dictionary: loading and saving "orvanel.dic", and lookup.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "brain.h"
#include "files/file_calls.h"
#include "util/buffer_lease.h"
#include "util/coding.h"
#include "util/errors.h"

namespace orvanel {

void Brain::ClearDictionary() {
  // In place: assigning a fresh image would build a 105 KB temporary.
  // An empty entry is all zero bytes; one memset rather than a loop over
  // the 5,000 entries.
  static_assert(std::is_trivially_copyable_v<WordEntry>);
  dictionary_.word_count = 0;
  std::memset(static_cast<void*>(dictionary_.words.data()), 0,
              sizeof dictionary_.words);
  word_list_.Clear();
}

namespace {

// The whole records of the history file at `path`, without opening it.
int64_t HistoryRecordsOnDisk(const std::string& path) {
  struct stat info;
  if (Files().Stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return 0;
  return static_cast<int64_t>(info.st_size) / kHistoryRecordSize;
}

// How many of the first `limit` word entries of a dictionary file image
// (`stored`, just after the count) are byte for byte the entries `held`.
// Compared a block at a time: a reload usually finds the words it holds.
int SameLeadingWords(const uint8_t* stored, const WordEntry* held, int limit) {
  static_assert(sizeof(WordEntry) == kWordEntrySize);
  constexpr int kBlock = 256;
  int same = 0;
  while (same < limit) {
    const int block = std::min(kBlock, limit - same);
    if (std::memcmp(stored + static_cast<size_t>(same) * kWordEntrySize,
                    held + same,
                    static_cast<size_t>(block) * kWordEntrySize) != 0) {
      for (int end = same + block; same < end; ++same) {
        if (std::memcmp(stored + static_cast<size_t>(same) * kWordEntrySize,
                        held + same, kWordEntrySize) != 0) {
          return same;
        }
      }
    }
    same += block;
  }
  return same;
}

}  // namespace

bool Brain::LoadDictionary() {
  dictionary_changed_ = false;
  dictionary_problem_.clear();
  // One look at the file's name tells both whether the words are gone
  // (nothing there, or a symbolic link to nothing) and whether a file is
  // there that a failed load would leave in place.
  struct stat info;
  const bool found = Files().Stat(files_.dictionary.c_str(), &info) == 0;
  if (!found && errno == ENOENT) {
    int64_t records = HistoryRecordsOnDisk(files_.history);
    // A reader without the lock reads only the records its history held
    // when opened, before this look. A writer saves a record's words before
    // the record, so records appended since may name words saved after
    // this look: they are no sign of lost words.
    if (history_open_ && history_snapshot_ >= 0) {
      records = std::min(records, history_snapshot_);
    }
    if (records > 0) {
      dictionary_problem_ =
          files_.dictionary + " is missing, but " + files_.history + " holds " +
          std::to_string(records) + (records == 1 ? " record" : " records") +
          " whose words it held";
    }
  }
  // Until this load succeeds, an existing file is one that failed to load.
  unloadable_dictionary_on_disk_ = found && S_ISREG(info.st_mode);
  // The read fills the whole image or fails; the words are decoded from it
  // straight into the dictionary. The buffer is leased: a fresh 105 KB
  // block costs page faults on every load, which take longer than the load
  // itself.
  BufferLease lease(kDictionaryFileSize);
  uint8_t* const image = lease.Bytes(kDictionaryFileSize);
  try {
    RecordFile file;
    file.Assign(files_.dictionary, kDictionaryFileSize);
    file.OpenForReading();
    file.Seek(0);
    file.Read(image);  // all or nothing: a short file fails here
    file.Close();
  } catch (const IoError&) {
    ClearDictionary();
    return false;
  }
  const int stored_words = DecodeUint16(image);
  if (stored_words > kMaxDictionaryWords) {
    ClearDictionary();
    return false;
  }
  // WordList holds the texts of words 1..word_count in order, so the words
  // that stay where they were keep their items and lookup: reloading the
  // file just saved, or after new words were typed, builds only what
  // changed rather than the lookup of up to 5,000 words.
  const int kept =
      SameLeadingWords(image + 2, dictionary_.words.data(),
                       std::min<int>(stored_words, word_list_.Count()));
  word_list_.Truncate(kept);
  DictionaryImage::Decode(image, dictionary_);
  ListWordsFrom(kept + 1);
  unloadable_dictionary_on_disk_ = false;
  return true;
}

void Brain::SaveDictionary() {
  try {
    WriteDictionary();
  } catch (const IoError&) {
    // Absorbed: the file on disk is the previous one, and the words stay
    // marked as unsaved so the next save tries again.
  }
}

void Brain::WriteDictionary() {
  if (!write_refusal_.empty()) throw IoError(write_refusal_ + "; not saved");
  if (!dictionary_problem_.empty()) {
    throw IoError(dictionary_problem_ + "; not saved");
  }
  if (unloadable_dictionary_on_disk_) {
    // The file the history was built against may only have been unreadable
    // for a moment, or be damaged in a way a person can still repair: keep
    // it rather than write over it.
    try {
      RenameFile(files_.dictionary, files_.dictionary + ".damaged");
    } catch (const IoError& error) {
      if (RecordFile::Exists(files_.dictionary)) {
        throw IoError(files_.dictionary +
                      ": the dictionary file failed to load and cannot be "
                      "moved aside to keep it (" +
                      error.what() + "); not saved");
      }
    }
    unloadable_dictionary_on_disk_ = false;
  }
  // Encoded whole, so the leased buffer needs no zeros first.
  BufferLease lease(kDictionaryFileSize);
  uint8_t* const image = lease.Bytes(kDictionaryFileSize);
  dictionary_.Encode(image);
  WriteFileAtomically(files_.dictionary, image, kDictionaryFileSize);
  dictionary_changed_ = false;
}

void Brain::UseDictionary(const DictionaryImage& image) {
  ClearDictionary();
  dictionary_ = image;
  ListWordsFrom(1);
  dictionary_changed_ = false;
}

void Brain::ListWordsFrom(int first_id) {
  word_list_.Reserve(dictionary_.word_count);
  const int words = std::min<int>(dictionary_.word_count, kMaxDictionaryWords);
  for (int id = first_id; id <= words; ++id) {
    word_list_.Add(dictionary_.words[static_cast<size_t>(id - 1)].text());
  }
}

std::string_view Brain::WordText(int id) const { return words_.WordText(id); }

int Brain::WordId(std::string_view text) const { return words_.WordId(text); }

}  // namespace orvanel
