// The three data files of a directory, held as bytes.
//
// A snapshot records which of "orvanel.dic", "orvanel.hst" and
// "orvanel.ars" exist and what they hold, so that a test can set a
// directory up in a known state before every run of the tool and compare
// what a killed run left with what a complete run writes. Failures to read
// or write raise std::runtime_error.
#ifndef ORVANEL_TESTS_CRASH_DATA_SNAPSHOT_H_
#define ORVANEL_TESTS_CRASH_DATA_SNAPSHOT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvanel::testing {

using Bytes = std::vector<uint8_t>;

inline constexpr const char kDictionaryFile[] = "orvanel.dic";
inline constexpr const char kHistoryFile[] = "orvanel.hst";
inline constexpr const char kRulesFile[] = "orvanel.ars";

struct DataSnapshot {
  std::optional<Bytes> dictionary;  // nothing: the file does not exist
  std::optional<Bytes> history;
  std::optional<Bytes> rules;

  // Reads the three files of `dir`.
  static DataSnapshot Take(const std::string& dir);

  // Empties `dir` of everything in it (a temporary dictionary left by a
  // killed save included) and writes the files this snapshot holds.
  void Restore(const std::string& dir) const;

  // The bytes held for the file called `name`: kDictionaryFile,
  // kHistoryFile or kRulesFile.
  const std::optional<Bytes>& File(const std::string& name) const;
};

// Returns the size of the file at `path`, or 0 when it does not exist.
uint64_t FileSize(const std::string& path);

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_CRASH_DATA_SNAPSHOT_H_
