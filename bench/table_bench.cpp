// The capacity table of 1 to 1000 lines at the 14 published grades beside the same cells as the
// rows of one `load --lines 1:1000:1` run with the 14 losses, on one thread and on every CPU the
// process may use. The goal: bm_table's median at most half of bm_load_rows' on the same threads.
// bench/table.sh times the same two as whole processes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "commands/calculation.h"
#include "commands/table.h"
#include "platform/platform.h"

namespace {

constexpr const char* kLines = "1:1000:1";

std::vector<std::string> grades() {
  return {commands::kPublishedGrades.begin(), commands::kPublishedGrades.end()};
}

void bm_load_rows(benchmark::State& state) {
  const auto planned =
      commands::plan_calculation({commands::Question::load, {kLines}, grades(), {}});
  const commands::Plan& plan = std::get<commands::Plan>(planned);
  const auto threads = static_cast<unsigned>(state.range(0));
  std::size_t cells = 0;
  for (auto _ : state) {
    cells = 0;
    commands::stream_rows(plan, threads, [&](commands::Table&& block) {
      cells += block.rows.size();
      return true;
    });
    benchmark::DoNotOptimize(cells);
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["threads"] = threads;
}

void bm_table(benchmark::State& state) {
  const auto planned = commands::plan_table({commands::Question::load, {kLines}, {}, {}});
  const commands::TablePlan& plan = std::get<commands::TablePlan>(planned);
  const auto threads = static_cast<unsigned>(state.range(0));
  std::size_t rows = 0;
  for (auto _ : state) {
    const commands::CapacityTable table = commands::compute_table(plan, threads);
    rows = table.rows.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["cells"] = static_cast<double>(rows * plan.column_count());
  state.counters["threads"] = threads;
}

const bool registered = [] {
  const auto cpus = static_cast<long>(platform::usable_cpus());
  using Function = void (*)(benchmark::State&);
  for (const auto& [name, function] :
       {std::pair<const char*, Function>{"bm_load_rows", bm_load_rows},
        std::pair<const char*, Function>{"bm_table", bm_table}}) {
    benchmark::RegisterBenchmark(name, function)
        ->Arg(1)
        ->Arg(cpus)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  return true;
}();

}  // namespace
