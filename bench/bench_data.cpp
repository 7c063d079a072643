/*
 * Prepares a cached data set and opens a Brain on it, directly or through a private scratch
 * directory. Open makes or finds the data set, fills the scratch copy when asked, builds the
 * Brain, then loads the dictionary and opens the history, stopping at the first failure with the
 * reason in error_. The destructor takes these steps back in reverse.
 */
#include "bench_data.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "data_set.h"

namespace orvanel::bench {

namespace {

namespace fs = std::filesystem;

constexpr char kDefaultCacheRoot[] = "/tmp/orvanel-bench";

// Links `from` to `to`, or copies it where the file system cannot link.
void LinkOrCopy(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_hard_link(from, to, error);
  // This overload throws when the copy fails too; Open turns that into error_.
  if (error) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::string NewScratchDirectory(const std::string& name) {
  // Process id and counter keep directories apart between processes and within one; remove_all
  // clears what an earlier process with the same id left behind.
  static std::atomic<int> counter{0};
  const fs::path path = fs::path(CacheRoot()) / "work" /
                        (name + "-" + std::to_string(::getpid()) + "-" +
                         std::to_string(counter++));
  fs::remove_all(path);
  fs::create_directories(path);
  return path.string();
}

}  // namespace

std::string CacheRoot() {
  const char* root = std::getenv("ORVANEL_BENCH_DIR");
  return root != nullptr && *root != '\0' ? root : kDefaultCacheRoot;
}

uint64_t BenchSeed() {
  const char* seed = std::getenv("ORVANEL_BENCH_SEED");
  return seed != nullptr && *seed != '\0' ? std::strtoull(seed, nullptr, 10)
                                          : 1;
}

DataSetOptions BenchOptions(int64_t history) {
  DataSetOptions options;
  options.seed = BenchSeed();
  options.history_records = static_cast<int32_t>(history);
  options.rules = kBenchRules;
  return options;
}

BenchBrain::~BenchBrain() {
  // Members are destroyed only after this body, so without the reset the Brain would still be open
  // while its directory is deleted.
  brain_.reset();
  if (!scratch_.empty()) {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
}

bool BenchBrain::Open(int64_t history, bool scratch) {
  options_ = BenchOptions(history);
  try {
    data_set_ = EnsureDataSet(CacheRoot(), options_);
    std::string directory = data_set_;
    if (scratch) {
      scratch_ = NewScratchDirectory(DataSetName(options_));
      LinkOrCopy(fs::path(data_set_) / "orvanel.dic",
                 fs::path(scratch_) / "orvanel.dic");
      LinkOrCopy(fs::path(data_set_) / "orvanel.hst",
                 fs::path(scratch_) / "orvanel.hst");
      // Needs scratch_ set, since it copies into that directory.
      RestoreRules();
      directory = scratch_;
    }
    brain_ = std::make_unique<Brain>(directory);
  } catch (const std::exception& e) {
    error_ = e.what();
    return false;
  }
  if (!brain_->LoadDictionary()) {
    error_ = "cannot load the dictionary of " + data_set_;
    return false;
  }
  if (!brain_->OpenHistory()) {
    error_ = "cannot open the history of " + data_set_;
    return false;
  }
  return true;
}

std::string BenchBrain::HistoryPath() const {
  return (fs::path(data_set_) / "orvanel.hst").string();
}

std::string BenchBrain::RulesPath() const {
  return (fs::path(data_set_) / "orvanel.ars").string();
}

void BenchBrain::RestoreRules() {
  fs::copy_file(RulesPath(), fs::path(scratch_) / "orvanel.ars",
                fs::copy_options::overwrite_existing);
}

}  // namespace orvanel::bench
