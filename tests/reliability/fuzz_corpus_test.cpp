// The fuzz targets' inputs replayed with the ordinary compiler: every seed
// of fuzz/corpus/<target>/ and every input a fuzzer once failed on,
// kept in tests/reliability/fuzz_findings/<target>/, must pass the same
// checks the fuzzers apply (fuzz/fuzz_checks.h). So the properties the
// fuzzers guard are tested on every build, under the sanitizer build too,
// and a fixed finding stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "temp_dir.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;
using fuzz::Check;
using testing::TempDir;

// Runs `check` on every file of the target's corpus and findings; returns
// how many files it ran.
int Replay(const char* target, Check check) {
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
      try {
        check(dir.path(), data);
      } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
      }
      ++replayed;
    }
  }
  return replayed;
}

TEST(FuzzCorpusTest, DictionaryLoadInputsPassTheirChecks) {
  EXPECT_GT(Replay("dictionary_load", fuzz::CheckDictionaryLoad), 0);
}

TEST(FuzzCorpusTest, TokenizerInputsPassTheirChecks) {
  EXPECT_GT(Replay("tokenizer", fuzz::CheckTokenizer), 0);
}

TEST(FuzzCorpusTest, BrainFilesInputsPassTheirChecks) {
  EXPECT_GT(Replay("brain_files", fuzz::CheckBrainFiles), 0);
}

}  // namespace
}  // namespace orvanel
