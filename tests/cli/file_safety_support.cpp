/*
 * Describes a data directory as plain values that tests can compare, takes and restores the bytes
 * of its files, and generates text to import. ImageOf maps each entry's name to what Describe
 * finds there, while TemporaryFilesIn picks out the names of unfinished replacements. Both list
 * the directory with error codes, so one that cannot be opened gives an empty result, not an
 * exception.
 */
#include "file_safety_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace orvanel::testing {

namespace {

constexpr char kLockFile[] = "orvanel.lock";

std::string Describe(const std::filesystem::path& path) {
  struct stat info;
  // lstat keeps a link a link, even a dangling one; an entry removed since it was listed becomes
  // "gone".
  if (::lstat(path.c_str(), &info) != 0) return "gone";
  if (S_ISLNK(info.st_mode)) {
    std::error_code error;
    return "link to " + std::filesystem::read_symlink(path, error).string();
  }
  if (S_ISREG(info.st_mode)) {
    // Short enough to print when two images differ.
    const std::string bytes = ReadFileText(path.string());
    char hash[32];
    // std::hash need only agree within one run, so compare these texts but never store them as
    // expected values.
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(bytes));
    return "file of " + std::to_string(bytes.size()) + " bytes, hash " + hash;
  }
  if (S_ISFIFO(info.st_mode)) return "fifo";
  if (S_ISDIR(info.st_mode)) return "directory";
  return "other";
}

// Three syllables of two letters each: every index gives its own word.
std::string GeneratedWord(int index) {
  static const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "su", "ta",
                                           "ri", "po", "ve", "zu", "ba", "de",
                                           "fi", "go", "hu", "ja"};
  // Base 16, lowest digit first: 18 gives "mi", "lo", "ka". Index 4096 repeats index 0, and a
  // negative one would read outside the table.
  return std::string(kSyllables[index % 16]) + kSyllables[index / 16 % 16] +
         kSyllables[index / 256 % 16];
}

}  // namespace

DirectoryImage ImageOf(const std::string& directory) {
  DirectoryImage image;
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Only the lock file's presence counts, not its kind or content.
    image[name] = name == kLockFile ? "lock" : Describe(it->path());
  }
  return image;
}

std::vector<std::string> TemporaryFilesIn(const std::string& directory) {
  std::vector<std::string> found;
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    for (const char* data_file : kDataFileNames) {
      if (name.rfind(std::string(data_file) + ".tmp", 0) == 0) {
        found.push_back(name);
      }
    }
  }
  // Directory order is unspecified.
  std::sort(found.begin(), found.end());
  return found;
}

DataBytes InterruptedWriteTest::Take() const {
  return {ReadFileText(data().File("orvanel.dic")),
          ReadFileText(data().File("orvanel.hst"))};
}

// Puts back only the two files Take reads; the rules and any temporary files stay as they are.
void InterruptedWriteTest::Restore(const DataBytes& bytes) const {
  WriteFileText(data().File("orvanel.dic"), bytes.dictionary);
  WriteFileText(data().File("orvanel.hst"), bytes.history);
}

std::string GeneratedImportLines(int records, int words, int first_word) {
  static const char* const kRatings[] = {"good", "bad", "neutral", "poor",
                                         "fair"};
  std::string lines;
  for (int r = 0; r < records; ++r) {
    std::string input;
    for (int k = 0; k < 4; ++k) {
      if (k > 0) input += ' ';
      // `words` must not be 0. With 10 words from 0, record 2 asks with words 8, 9, 0, 1 and
      // answers with 3, 4, 5.
      input += GeneratedWord(first_word + (r * 4 + k) % words);
    }
    std::string response;
    for (int k = 0; k < 3; ++k) {
      if (k > 0) response += ' ';
      response += GeneratedWord(first_word + (r * 3 + k + 7) % words);
    }
    lines += input + '\t' + response + '\t' + kRatings[r % 5] + '\n';
  }
  return lines;
}

}  // namespace orvanel::testing
