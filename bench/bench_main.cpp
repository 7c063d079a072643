// The benchmark program's entry point: Google Benchmark's usual main, with
// two additions for the script that runs it.
//
// It exits with status 1 when a benchmark could not run (it called
// SkipWithError), so a test or script notices. And it ends by printing the
// process's peak resident memory on stderr ("peak resident memory: N
// KiB"), read from /proc/self/status (VmHWM). A parent's wait4 figure would
// not do: Linux carries the launching process's own peak over the exec,
// so a benchmark started from Python would seem to use Python's memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

class ErrorNoticingReporter : public benchmark::ConsoleReporter {
 public:
  ErrorNoticingReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) failed_ = true;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
};

// The "VmHWM:" line of /proc/self/status, e.g. "   15084 kB"; empty when
// the system has none.
std::string PeakResidentMemory() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return line.substr(6);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ErrorNoticingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const std::string peak = PeakResidentMemory();
  if (!peak.empty()) {
    std::fprintf(stderr, "peak resident memory: %s\n",
                 peak.substr(peak.find_first_not_of(" \t")).c_str());
  }
  return reporter.failed() ? 1 : 0;
}
