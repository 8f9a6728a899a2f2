// The searches of whole tables of loads at 1%, as `lines` runs them over a range: the time of one
// pass in REAL one search after another (find_lines) and in lanes (find_lines_each, 2 to 4
// lanes), beside hardware double one search after another and in 4 lanes, the honest limit.
// After the runs, the ratios of the medians to sequential double against the goal of 0.7, and the
// same ratio from runs in pairs.
//
// Repetitions are interleaved at random by default; taskset -c N pins the run to one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "erlang/lanes.h"
#include "numbers/numtext.h"

using namespace numbers;

using namespace erlang;

namespace {

constexpr double kGoal = 0.7;

struct Table {
  const char* name;
  std::vector<LinesJob> jobs;
  std::vector<double> loads;
};

// Loads from..to by step in tenths, read as typed, as a range of `lines` reads them.
Table table_of(const char* name, int from, int to, int step) {
  Table table{name, {}, {}};
  const REAL loss = TEXTTOREAL("0.01").value;
  for (int tenths = from; tenths <= to; tenths += step) {
    const std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    table.jobs.push_back({loss, TEXTTOREAL(text).value, kMostLines});
    table.loads.push_back(tenths / 10.0);
  }
  return table;
}

std::vector<Table> tables() {
  return {table_of("1..3000", 10, 30000, 10), table_of("0.5..3000", 5, 30000, 5),
          table_of("1..100", 10, 1000, 10), table_of("10000..13000", 100000, 130000, 10)};
}

// The recurrence in double for one load: the smallest count whose loss is below p.
std::int32_t double_lines(double p, double a) {
  double ev = 1.0;
  for (std::int32_t v = 1;; ++v) {
    const double product = ev * a;
    ev = product / (v + product);
    if (ev < p || v == kMostLines) return v;
  }
}

// The same searches in K lanes of double, each refilled with the next load as it ends; with no
// load left, one lane fewer.
struct DoubleLanes {
  const std::vector<double>& loads;
  double p;
  std::size_t next = 0;
  std::int64_t passes = 0;
  double ev[4]{}, a[4]{};
  std::int32_t v[4]{};

  bool start(int k) {
    if (next == loads.size()) return false;
    a[k] = loads[next++];
    ev[k] = 1.0;
    v[k] = 0;
    return true;
  }

  template <int K>
  void run() {
    if constexpr (K > 0) {
      for (;;) {
#pragma GCC unroll 4
        for (int k = 0; k < K; ++k) {
          const double product = ev[k] * a[k];
          ev[k] = product / (++v[k] + product);
          if (ev[k] < p || v[k] == kMostLines) [[unlikely]] {
            passes += v[k];
            if (!start(k)) {
              ev[k] = ev[K - 1], a[k] = a[K - 1], v[k] = v[K - 1];
              return run<K - 1>();
            }
          }
        }
      }
    }
  }
};

void count_passes(benchmark::State& state, std::int64_t passes) {
  state.counters["per_pass"] = benchmark::Counter(
      static_cast<double>(passes),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["passes"] = static_cast<double>(passes);
}

void real_one_by_one(benchmark::State& state, const Table* table) {
  std::int64_t passes = 0;
  for (auto _ : state) {
    passes = 0;
    for (const LinesJob& job : table->jobs) {
      const LinesAnswer answer = find_lines(job.loss, job.load, job.most);
      benchmark::DoNotOptimize(answer);
      passes += answer.lines;
    }
  }
  count_passes(state, passes);
}

void real_lanes(benchmark::State& state, const Table* table, int lanes) {
  std::vector<LinesAnswer> answers(table->jobs.size());
  std::int64_t passes = 0;
  for (auto _ : state) {
    find_lines_each(table->jobs, answers, nullptr, lanes);
    benchmark::DoNotOptimize(answers.data());
    benchmark::ClobberMemory();
  }
  for (const LinesAnswer& answer : answers) passes += answer.lines;
  count_passes(state, passes);
}

void double_one_by_one(benchmark::State& state, const Table* table) {
  std::int64_t passes = 0;
  for (auto _ : state) {
    passes = 0;
    // (No DoNotOptimize on a double: this compiler's form of it can hand back 0.)
    for (double a : table->loads) passes += double_lines(0.01, a);
    benchmark::DoNotOptimize(passes);
  }
  count_passes(state, passes);
}

void double_lanes(benchmark::State& state, const Table* table) {
  std::int64_t passes = 0;
  for (auto _ : state) {
    DoubleLanes lanes{table->loads, 0.01};
    int filled = 0;
    while (filled < 4 && lanes.start(filled)) ++filled;
    lanes.run<4>();  // a table has at least 4 loads
    benchmark::DoNotOptimize(lanes.passes);
    passes = lanes.passes;
  }
  count_passes(state, passes);
}

const char* const kVariants[] = {"REAL", "lanes2", "lanes3", "lanes4", "double_lanes4"};

void print_ratios(const MedianReporter& reporter, const std::vector<Table>& tables) {
  std::printf(
      "\nTime per pass at 1%%, ratio of medians to sequential double (goal %.1f for lanes%d):\n",
      kGoal, kLanes);
  std::printf("%-14s %9s", "table", "double ns");
  for (const char* variant : kVariants) std::printf(" %13s", variant);
  std::printf("\n");
  for (const Table& table : tables) {
    const double base = reporter.median(std::string("double/") + table.name);
    if (base == 0.0) continue;
    std::printf("%-14s %9.2f", table.name, base * 1e9);
    for (const char* variant : kVariants) {
      const double time = reporter.median(std::string(variant) + "/" + table.name);
      if (time == 0.0) {
        std::printf(" %13s", "-");
      } else {
        std::printf(" %13.2f", time / base);
      }
    }
    const double chosen =
        reporter.median("lanes" + std::to_string(kLanes) + "/" + table.name) / base;
    std::printf("  %s\n", chosen == 0.0 ? "" : chosen <= kGoal ? "met" : "MISSED");
  }
}

// The same ratio from runs in pairs, sequential double and then the lanes, one table each, a few
// thousand times over: both runs of a pair meet the same machine, so a stretch in which another
// thread shares the core moves whole pairs, and the lower part of the pairs' ratios is the
// unshared core's.
void print_paired(const std::vector<Table>& tables) {
  std::printf("\nPaired runs (double, then lanes%d), ratio of each pair's times:\n", kLanes);
  std::printf("%-14s %7s %9s %9s %9s\n", "table", "pairs", "p10", "median", "p90");
  std::vector<LinesAnswer> answers;
  for (const Table& table : tables) {
    answers.resize(table.jobs.size());
    std::int64_t passes = 0;
    for (double a : table.loads) passes += double_lines(0.01, a);
    // About two seconds a table.
    const double seconds = static_cast<double>(passes) * 10e-9;
    const auto pairs = static_cast<std::size_t>(std::clamp(2.0 / seconds, 21.0, 3000.0));
    std::vector<double> ratios;
    for (std::size_t i = 0; i < pairs; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      std::int64_t made = 0;
      for (double a : table.loads) made += double_lines(0.01, a);
      benchmark::DoNotOptimize(made);
      const auto t1 = std::chrono::steady_clock::now();
      find_lines_each(table.jobs, answers, nullptr, kLanes);
      benchmark::DoNotOptimize(answers.data());
      benchmark::ClobberMemory();
      const auto t2 = std::chrono::steady_clock::now();
      ratios.push_back(std::chrono::duration<double>(t2 - t1).count() /
                       std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(ratios.begin(), ratios.end());
    const auto at = [&](double share) {
      return ratios[static_cast<std::size_t>(share * static_cast<double>(ratios.size() - 1))];
    };
    std::printf("%-14s %7zu %9.3f %9.3f %9.3f\n", table.name, ratios.size(), at(0.1), at(0.5),
                at(0.9));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Table> all = tables();
  for (const Table& table : all) {
    const std::string name = table.name;
    benchmark::RegisterBenchmark(("double/" + name).c_str(), double_one_by_one, &table);
    benchmark::RegisterBenchmark(("double_lanes4/" + name).c_str(), double_lanes, &table);
    benchmark::RegisterBenchmark(("REAL/" + name).c_str(), real_one_by_one, &table);
    for (int lanes = 2; lanes <= kMostLanes; ++lanes) {
      benchmark::RegisterBenchmark(("lanes" + std::to_string(lanes) + "/" + name).c_str(),
                                   real_lanes, &table, lanes);
    }
  }
  std::vector<char*> args{argv[0]};
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string repetitions = "--benchmark_repetitions=7";
  std::string min_time = "--benchmark_min_time=0.1";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  for (std::string* option : {&interleave, &repetitions, &min_time, &aggregates})
    args.push_back(option->data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios(reporter, all);
  print_paired(all);
  benchmark::Shutdown();
  return 0;
}
