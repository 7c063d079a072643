// The fuzz targets' inputs replayed with the ordinary compiler: every seed
// of fuzz/corpus/<target>/ and every input a fuzzer once failed on,
// kept in tests/reliability/fuzz_findings/<target>/, must pass the same
// checks the fuzzers apply (fuzz/fuzz_checks.h). So the properties the
// fuzzers guard are tested on every build, under the sanitizer build too,
// and a fixed finding stays fixed. Each input runs with the files on disk,
// as the program keeps them, and in memory, as the fuzzers keep them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "memory_files.h"
#include "support/temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using fuzz::Check;
using testing::TempDir;

// Where a replay keeps the brain's files: on disk, as the program does,
// or in memory, as the fuzzers do.
enum class Storage { kDisk, kMemory };

// Runs `check` on every file of the target's corpus and findings, with the
// files in `storage`; returns how many files it ran.
int Replay(const char* target, Check check, Storage storage) {
  int replayed = 0;
  for (const fs::path& root : {fs::path(ORVANEL_FUZZ_CORPUS_DIR),
                               fs::path(ORVANEL_FUZZ_FINDINGS_DIR)}) {
    const fs::path directory = root / target;
    if (!fs::is_directory(directory)) continue;
    for (const auto& entry : fs::directory_iterator(directory)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<uint8_t> data(std::istreambuf_iterator<char>(in), {});
      TempDir dir;
      std::optional<fuzz::ScopedMemoryFiles> memory;
      if (storage == Storage::kMemory) memory.emplace();
      try {
        check(dir.path(), data);
      } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
      }
      if (memory) {
        EXPECT_EQ(memory->files().OpenDescriptors(), 0)
            << "the check left files open";
      }
      ++replayed;
    }
  }
  return replayed;
}

// Replays the target's inputs on disk and in memory.
void ExpectInputsPass(const char* target, Check check) {
  for (const Storage storage : {Storage::kDisk, Storage::kMemory}) {
    SCOPED_TRACE(storage == Storage::kDisk ? "on disk" : "in memory");
    EXPECT_GT(Replay(target, check, storage), 0);
  }
}

TEST(FuzzCorpusTest, DictionaryLoadInputsPassTheirChecks) {
  ExpectInputsPass("dictionary_load", fuzz::CheckDictionaryLoad);
}

TEST(FuzzCorpusTest, TokenizerInputsPassTheirChecks) {
  ExpectInputsPass("tokenizer", fuzz::CheckTokenizer);
}

TEST(FuzzCorpusTest, BrainFilesInputsPassTheirChecks) {
  ExpectInputsPass("brain_files", fuzz::CheckBrainFiles);
}

}  // namespace
}  // namespace orvanel
