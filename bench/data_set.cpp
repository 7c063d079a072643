/*
 * Writes generated data sets to disk and reuses them through a directory cache. EnsureDataSet
 * looks for a directory whose description and file sizes match the options; failing that,
 * WriteDataSet fills a private directory, which is then renamed to its final name. WriteDataSet
 * draws the contents from one DataGenerator and encodes them straight into a BlockWriter's buffer.
 * The description ties writing and lookup together: it is removed first, written last, and
 * compared whole.
 */
#include "data_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "util/errors.h"

namespace orvanel::bench {

namespace {

namespace fs = std::filesystem;

// Bump whenever the generator's output for given options changes, so that
// caches made by an older generator are made again.
constexpr int kGeneratorVersion = 1;

constexpr char kDescriptionFile[] = "dataset.txt";
constexpr size_t kWriteBlockBytes = size_t{4} << 20;

std::string Join(const std::string& directory, const char* name) {
  return (fs::path(directory) / name).string();
}

// Takes the error code by value, so building the message cannot overwrite the errno it reports.
[[noreturn]] void Fail(const std::string& path, const char* operation,
                       int error) {
  throw IoError(path + ": cannot " + operation + ": " + std::strerror(error));
}

// Collects bytes and hands them to the file in large writes.
class BlockWriter {
 public:
  explicit BlockWriter(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail(path_, "create", errno);
    buffer_.reserve(kWriteBlockBytes);
  }
  // Closes without flushing: when an exception unwinds a writer, the bytes still buffered are
  // dropped. Callers need Close to get the last block into the file.
  ~BlockWriter() {
    if (fd_ >= 0) ::close(fd_);
  }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Returns room for `size` bytes at the end of the buffer.
  uint8_t* Append(size_t size) {
    // The returned pointer holds only until the next Append or Close, so the caller fills the room
    // before then. Flushing first keeps requests of up to one block within the reserved capacity:
    // with 4,194,300 bytes held, 100 more would pass 4,194,304, so the buffer is emptied and the
    // 100 bytes start at offset 0.
    if (buffer_.size() + size > kWriteBlockBytes) Flush();
    buffer_.resize(buffer_.size() + size);
    return buffer_.data() + buffer_.size() - size;
  }

  void Close() {
    Flush();
    const int fd = fd_;
    // Reset before closing, so that the destructor does not close the same descriptor again when
    // Fail throws.
    fd_ = -1;
    if (::close(fd) != 0) Fail(path_, "close", errno);
  }

 private:
  void Flush() {
    size_t done = 0;
    while (done < buffer_.size()) {
      // A write may take fewer bytes than asked, so each round continues from `done`.
      const ssize_t n =
          ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail(path_, "write", errno);
      }
      done += static_cast<size_t>(n);
    }
    buffer_.clear();
  }

  std::string path_;
  int fd_ = -1;
  std::vector<uint8_t> buffer_;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // An unopened file gives an empty string, which equals no description, so HasDataSet answers
  // false instead of raising an error.
  return in ? text.str() : std::string();
}

uintmax_t SizeOr(const std::string& path, uintmax_t fallback) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  return error ? fallback : size;
}

}  // namespace

// Compared byte for byte by HasDataSet, so a change of wording or order makes existing caches
// stale.
std::string DataSetDescription(const DataSetOptions& options) {
  std::ostringstream text;
  text << "orvanel-generate " << kGeneratorVersion << "\n"
       << "seed " << options.seed << "\n"
       << "history " << options.history_records << "\n"
       << "rules " << options.rules << "\n"
       << "words " << options.words << "\n";
  return text.str();
}

DataSetSummary WriteDataSet(const DataSetOptions& options,
                            const std::string& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) Fail(directory, "create the directory", error.value());
  const std::string description_path = Join(directory, kDescriptionFile);
  fs::remove(description_path, error);  // the data set is incomplete now

  DataGenerator generator(options);
  DataSetSummary summary;
  summary.words = static_cast<int>(generator.words().size());

  BlockWriter dictionary(Join(directory, "orvanel.dic"));
  generator.Dictionary().Encode(dictionary.Append(kDictionaryFileSize));
  dictionary.Close();

  BlockWriter history(Join(directory, "orvanel.hst"));
  for (int32_t i = 0; i < options.history_records; ++i) {
    const HistoryRecord rec = generator.NextHistoryRecord();
    if (rec.alternate.count > 0) ++summary.with_alternate;
    EncodeHistoryRecord(rec, history.Append(kHistoryRecordSize));
  }
  history.Close();
  summary.history_records = options.history_records;

  BlockWriter rules(Join(directory, "orvanel.ars"));
  for (int32_t r = 0; r < options.rules; ++r) {
    EncodeRuleRecord(generator.NextRule(), rules.Append(kRuleRecordSize));
  }
  rules.Close();
  summary.rules = options.rules;

  const std::string description = DataSetDescription(options);
  BlockWriter stamp(description_path);
  std::memcpy(stamp.Append(description.size()), description.data(),
              description.size());
  stamp.Close();
  return summary;
}

// Checks sizes, not contents, of the data files. A missing rules file counts as size 1, because
// with no rules the expected size is 0 and a fallback of 0 would match it.
bool HasDataSet(const DataSetOptions& options, const std::string& directory) {
  return ReadText(Join(directory, kDescriptionFile)) ==
             DataSetDescription(options) &&
         SizeOr(Join(directory, "orvanel.dic"), 0) == kDictionaryFileSize &&
         SizeOr(Join(directory, "orvanel.hst"), 0) ==
             static_cast<uintmax_t>(options.history_records) *
                 kHistoryRecordSize &&
         SizeOr(Join(directory, "orvanel.ars"), 1) ==
             static_cast<uintmax_t>(options.rules) * kRuleRecordSize;
}

// 1000 records, 0 rules, seed 1 and 64 words give "1000-0-1-w64". The generator version is left
// out, so a newer generator replaces the old directory under the same name.
std::string DataSetName(const DataSetOptions& options) {
  std::string name = std::to_string(options.history_records) + "-" +
                     std::to_string(options.rules) + "-" +
                     std::to_string(options.seed);
  if (options.words != kMaxDictionaryWords) {
    name += "-w" + std::to_string(options.words);
  }
  return name;
}

std::string EnsureDataSet(const std::string& root,
                          const DataSetOptions& options) {
  const std::string directory = Join(root, DataSetName(options).c_str());
  if (HasDataSet(options, directory)) return directory;

  // The process id keeps concurrent builders apart; leftovers under the same name are cleared
  // before writing.
  const std::string building = Join(root, (".building-" + DataSetName(options) +
                                           "-" + std::to_string(::getpid()))
                                              .c_str());
  std::error_code error;
  fs::remove_all(building, error);
  WriteDataSet(options, building);
  if (HasDataSet(options, directory)) {  // another process was quicker
    fs::remove_all(building, error);
    return directory;
  }
  fs::remove_all(directory, error);  // stale: an older generator made it
  // Kept apart from `error`, which the cleanup below overwrites. After a successful rename that
  // cleanup finds nothing to remove.
  std::error_code rename_error;
  fs::rename(building, directory, rename_error);
  fs::remove_all(building, error);
  // A failed rename is accepted when a matching data set is now in place, as when another process
  // moved its own there first.
  if (rename_error && !HasDataSet(options, directory)) {
    Fail(directory, "move the new data set into place", rename_error.value());
  }
  return directory;
}

}  // namespace orvanel::bench
