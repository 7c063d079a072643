#include "data_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli.h"
#include "errors.h"

namespace orvanel::cli {

namespace {

[[noreturn]] void FailToRead(const std::string& path, int error) {
  throw IoError(path + ": cannot read: " + std::strerror(error));
}

template <typename Record>
RecordsFile<Record> Split(const FileBytes& file, size_t record_size,
                          Record (*decode)(const uint8_t*)) {
  RecordsFile<Record> contents;
  contents.exists = file.exists;
  const size_t count = file.bytes.size() / record_size;
  contents.trailing_bytes = file.bytes.size() % record_size;
  contents.records.reserve(count);
  contents.images.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* image = file.bytes.data() + i * record_size;
    contents.records.push_back(decode(image));
    contents.images.emplace_back(image, image + record_size);
  }
  return contents;
}

}  // namespace

FileBytes ReadFileBytes(const std::string& path) {
  FileBytes file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return file;
    FailToRead(path, errno);
  }
  file.exists = true;
  uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      FailToRead(path, error);
    }
    if (got == 0) break;
    file.bytes.insert(file.bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  return file;
}

void WarnAboutTrailingBytes(const std::string& path, size_t records,
                            size_t trailing) {
  if (trailing == 0) return;
  std::fprintf(stderr,
               "%s: %s record %zu: ignoring a trailing partial record of %zu "
               "bytes\n",
               kToolName, path.c_str(), records, trailing);
}

HistoryContents SplitHistory(const FileBytes& file) {
  return Split<THistoryRec>(file, kHistoryRecSize, DecodeHistoryRec);
}

RulesContents SplitRules(const FileBytes& file) {
  return Split<TRuleRec>(file, kRuleRecSize, DecodeRuleRec);
}

}  // namespace orvanel::cli
