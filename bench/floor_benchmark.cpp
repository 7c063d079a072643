// The floor: the least any full scan of a data set can cost.
//
// One sequential read of the history file and the rules file, in 1 MiB
// read() calls into one buffer, from the page cache (a first, untimed pass
// puts the files there). A scan that reads every record cannot beat this;
// the other figures are judged by their ratio to it. The range is N, the
// number of history records; the rules are kBenchRules.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_data.h"

namespace orvanel::bench {
namespace {

constexpr size_t kBlockBytes = size_t{1} << 20;

// Reads the whole file at `path` into `buffer`, one block at a time.
// Returns the number of bytes read, or -1 with errno set.
int64_t ReadWholeFile(const std::string& path, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int64_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      if (n < 0) {
        errno = error;
        return -1;
      }
      return total;
    }
    total += n;
  }
}

class Floor : public BenchDataFixture</*kScratch=*/false> {};

BENCHMARK_DEFINE_F(Floor, SequentialRead)(benchmark::State& state) {
  const std::string files[] = {data_->HistoryPath(), data_->RulesPath()};
  std::vector<char> buffer(kBlockBytes);
  int64_t bytes = 0;
  for (const std::string& path : files) {
    const int64_t n = ReadWholeFile(path, buffer);
    if (n < 0) {
      state.SkipWithError((path + ": " + std::strerror(errno)).c_str());
      return;
    }
    bytes += n;
  }
  for (auto _ : state) {
    for (const std::string& path : files) {
      benchmark::DoNotOptimize(ReadWholeFile(path, buffer));
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(
      state.iterations() *
      (int64_t{data_->options().history_records} + data_->options().rules));
}

// Every size that another benchmark reads.
BENCHMARK_REGISTER_F(Floor, SequentialRead)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvanel::bench
