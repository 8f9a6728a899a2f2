// The rows of `lines` over a range of loads at loss 0.01, on one thread and on every CPU the
// process may use: whole loads 1:30000:1 and loads between them, 0.5:30000:1. Each row is a
// search of its own, and the costliest rows come last. The goal: all CPUs at least 0.8 times
// their number faster than one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "commands/calculation.h"
#include "commands/writers.h"
#include "platform/platform.h"

namespace {

void bm_lines_range(benchmark::State& state, const char* loads) {
  const auto planned = commands::plan_calculation({commands::Question::lines, {"0.01"}, {loads}});
  const commands::Plan& plan = std::get<commands::Plan>(planned);
  const auto threads = static_cast<unsigned>(state.range(0));
  std::size_t bytes = 0;
  const std::unique_ptr<commands::RowWriter> csv = commands::csv_writer();
  for (auto _ : state) {
    bytes = 0;
    commands::stream_rows(plan, threads, [&](commands::Table&& block) {
      bytes += csv->rows(block).size();
      return true;
    });
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["rows"] = static_cast<double>(plan.row_count());
  state.counters["threads"] = threads;
}

const bool registered = [] {
  const auto cpus = static_cast<long>(platform::usable_cpus());
  for (const char* loads : {"1:30000:1", "0.5:30000:1"}) {
    benchmark::RegisterBenchmark((std::string("bm_lines_range/") + loads).c_str(), bm_lines_range,
                                 loads)
        ->Arg(1)
        ->Arg(cpus)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
