// orvanel-generate: writes a generated dictionary, history and rules file.
//
//   orvanel-generate --dir DIR [--seed S] [--history N] [--rules R]
//                    [--words W]
//   orvanel-generate --cache ROOT [...]
//
// With --dir the files are written into DIR. With --cache the data set is
// kept in the benchmarks' cache under ROOT: made only when it is missing or
// stale, and its directory is printed. The same options always give the
// same files. A failure prints one line on stderr and exits non-zero.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "data_generator.h"
#include "data_set.h"

int main(int argc, char** argv) {
  using orvanel::bench::DataSetOptions;
  DataSetOptions options;
  std::string directory;
  std::string cache;

  CLI::App app{
      "Writes a generated Orvanel data set: orvanel.dic, orvanel.hst "
      "and orvanel.ars."};
  auto* dir_option =
      app.add_option("--dir", directory, "Directory to write the files into");
  auto* cache_option = app.add_option(
      "--cache", cache, "Benchmark cache root to keep the data set in");
  dir_option->excludes(cache_option);
  app.add_option("--seed", options.seed, "Seed of the generated contents");
  app.add_option("--history", options.history_records,
                 "Number of history records")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--rules", options.rules, "Number of rules (0: empty file)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--words", options.words,
                 "Dictionary words, punctuation tokens included")
      ->check(
          CLI::Range(DataSetOptions::kMinWords, orvanel::kMaxDictionaryWords));
  CLI11_PARSE(app, argc, argv);
  if (directory.empty() && cache.empty()) {
    std::fprintf(stderr, "orvanel-generate: give --dir or --cache\n");
    return 2;
  }

  try {
    if (!cache.empty()) {
      std::printf("%s\n",
                  orvanel::bench::EnsureDataSet(cache, options).c_str());
      return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    const orvanel::bench::DataSetSummary summary =
        orvanel::bench::WriteDataSet(options, directory);
    const std::chrono::duration<double> took =
        std::chrono::steady_clock::now() - start;
    std::printf(
        "%s: %d words, %lld history records (%lld with an alternate), "
        "%lld rules in %.2f s\n",
        directory.c_str(), summary.words,
        static_cast<long long>(summary.history_records),
        static_cast<long long>(summary.with_alternate),
        static_cast<long long>(summary.rules), took.count());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanel-generate: %s\n", e.what());
    return 1;
  }
  return 0;
}
