/*
 * Moves a directory's data files between disk and memory, keeping absence distinct from emptiness:
 * a missing file becomes nullopt, an empty one an empty vector. Take and Restore mirror each
 * other, so one snapshot can reset the directory before every run.
 */
#include "data_snapshot.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace orvanel::testing {

namespace {

std::optional<Bytes> ReadIfPresent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A failed open alone does not prove absence: a file that exists but cannot be opened throws
    // instead of being recorded as missing.
    if (!std::filesystem::exists(path)) return std::nullopt;
    throw std::runtime_error(path + ": cannot read");
  }
  Bytes bytes(static_cast<size_t>(std::filesystem::file_size(path)));
  in.read(reinterpret_cast<char*>(bytes.data()),
          static_cast<std::streamsize>(bytes.size()));
  // A file that shrank after file_size gives a short count and throws, rather than passing off
  // trailing zeros as content.
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
    throw std::runtime_error(path + ": cannot read");
  }
  return bytes;
}

void WriteIfPresent(const std::string& path,
                    const std::optional<Bytes>& bytes) {
  // Restore has already emptied the directory, so writing nothing leaves the file absent.
  if (!bytes) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()),
            static_cast<std::streamsize>(bytes->size()));
  if (!out) throw std::runtime_error(path + ": cannot write");
}

}  // namespace

DataSnapshot DataSnapshot::Take(const std::string& dir) {
  return {ReadIfPresent(dir + "/" + kDictionaryFile),
          ReadIfPresent(dir + "/" + kHistoryFile),
          ReadIfPresent(dir + "/" + kRulesFile)};
}

void DataSnapshot::Restore(const std::string& dir) const {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::filesystem::remove_all(entry.path());
  }
  WriteIfPresent(dir + "/" + kDictionaryFile, dictionary);
  WriteIfPresent(dir + "/" + kHistoryFile, history);
  WriteIfPresent(dir + "/" + kRulesFile, rules);
}

const std::optional<Bytes>& DataSnapshot::File(const std::string& name) const {
  if (name == kDictionaryFile) return dictionary;
  if (name == kHistoryFile) return history;
  if (name == kRulesFile) return rules;
  throw std::invalid_argument(name + ": not a data file");
}

uint64_t FileSize(const std::string& path) {
  struct stat info;
  // Any stat failure counts as 0, so a file not yet created reads as not grown.
  if (::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}

}  // namespace orvanel::testing
