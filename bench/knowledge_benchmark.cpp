// The knowledge window's history model on a large history.
//
// The window must open, scroll and filter a history of a million records
// without holding it: HistoryModel keeps a few blocks of records in view
// and the filter's matching indexes. Each figure runs on the benchmark data
// set of N history records (range 0; bench_data.h) and reports, besides
// its time, `peak_above_base_MiB`: how far the process's peak resident
// memory (VmHWM) rose above what it was before the model was made, the
// model's whole cost in memory. The peak is reset before each figure
// (/proc/self/clear_refs), so figures do not inherit each other's peaks.
//
//   Open    make the model and read the rows a window first shows;
//   Scroll  from the top to the end, a page at a time in 100 jumps, as a
//           dragged scroll bar does, then the last page;
//   Filter  run a one-word filter over every record to its end.
// Before any Qt header: the data generator has a member named "slots",
// which Qt defines as a macro.
// clang-format off
#include "bench_data.h"
// clang-format on

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "history_model.h"

namespace orvanel::bench {

// VmHWM in KiB, or -1.
int64_t PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

namespace {

constexpr int kPageRows = 40;

// Starts a new peak at the current resident size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Reads every cell of `rows` rows from `first`, as a view paints them.
void ReadPage(const ui::HistoryModel& model, int first) {
  for (int row = first; row < first + kPageRows && row < model.rowCount();
       ++row) {
    for (int column = 0; column < ui::HistoryModel::kColumnCount; ++column) {
      benchmark::DoNotOptimize(
          model.data(model.index(row, column), Qt::DisplayRole));
    }
  }
}

class HistoryModelBench : public BenchDataFixture</*kScratch=*/false> {
 protected:
  void StartMemory() {
    ResetPeak();
    base_kib_ = PeakResidentKiB();
  }
  void ReportMemory(benchmark::State& state) {
    state.counters["peak_above_base_MiB"] =
        static_cast<double>(PeakResidentKiB() - base_kib_) / 1024.0;
  }

  int64_t base_kib_ = 0;
};

BENCHMARK_DEFINE_F(HistoryModelBench, Open)(benchmark::State& state) {
  StartMemory();
  for (auto _ : state) {
    ui::HistoryModel model(data_->brain());
    ReadPage(model, 0);
    benchmark::DoNotOptimize(model.rowCount());
  }
  ReportMemory(state);
}

BENCHMARK_DEFINE_F(HistoryModelBench, Scroll)(benchmark::State& state) {
  StartMemory();
  for (auto _ : state) {
    ui::HistoryModel model(data_->brain());
    const int rows = model.rowCount();
    for (int jump = 0; jump < 100; ++jump) {
      ReadPage(model, static_cast<int>(int64_t{rows} * jump / 100));
    }
    ReadPage(model, std::max(0, rows - kPageRows));
  }
  ReportMemory(state);
}

BENCHMARK_DEFINE_F(HistoryModelBench, Filter)(benchmark::State& state) {
  // A word of the generated vocabulary that many records hold.
  const std::string word(data_->brain().word_list().items().empty()
                             ? "a"
                             : data_->brain().word_list().items().front());
  StartMemory();
  int64_t matches = 0;
  for (auto _ : state) {
    ui::HistoryModel model(data_->brain());
    QEventLoop loop;
    QObject::connect(&model, &ui::HistoryModel::FilterFinished, &loop,
                     &QEventLoop::quit);
    model.SetFilter(QString::fromStdString(word));
    if (model.FilterRunning()) loop.exec();
    matches = model.rowCount();
    ReadPage(model, 0);
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ReportMemory(state);
}

// N = history records.
BENCHMARK_REGISTER_F(HistoryModelBench, Open)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(HistoryModelBench, Scroll)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(HistoryModelBench, Filter)
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace orvanel::bench

int main(int argc, char** argv) {
  // The filter reports back through queued calls.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fprintf(stderr, "peak resident memory: %lld KiB\n",
               static_cast<long long>(orvanel::bench::PeakResidentKiB()));
  return 0;
}
