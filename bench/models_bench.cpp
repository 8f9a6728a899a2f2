// The loss models over whole tables: the lines for first attempts 1 to 1000 E at 0.01 with half
// of the blocked calls retrying, for 1000 sources offering 10 to 990 E, and for 1 to 1000 E of
// calls that wait, at a probability of waiting of 0.2 and at 80% answered within 20 s of 180 s
// calls; each on one thread and on every CPU, the rows shared out in turn. Reports the passes
// of the loss recurrences per row; plain Erlang B needs one pass per line of the answer. Beside
// them the exponential of the service level, one argument after another.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "erlang/finite_sources.h"
#include "erlang/queue.h"
#include "erlang/retries.h"
#include "numbers/numtext.h"

using namespace numbers;

using namespace erlang;

namespace {

REAL read(const std::string& text) {
  return TEXTTOREAL(text).value;
}

// Answers rows 0 to count - 1 with answer(row) on threads threads, each taking the next row
// not yet taken; returns the passes of all rows.
template <typename Answer>
std::int64_t answer_rows(int count, int threads, Answer answer) {
  std::atomic<int> next{0};
  std::atomic<std::int64_t> passes{0};
  const auto work = [&] {
    std::int64_t mine = 0;
    for (int row = next++; row < count; row = next++) mine += answer(row).passes;
    passes += mine;
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  return passes;
}

void report(benchmark::State& state, int rows, std::int64_t passes) {
  state.counters["rows"] = rows;
  state.counters["passes_per_row"] = static_cast<double>(passes) / rows;
  state.counters["threads"] = static_cast<double>(state.range(0));
}

void bm_retries_table(benchmark::State& state) {
  const Retries half{read("0.5")};
  const REAL loss = read("0.01");
  std::vector<REAL> loads;
  for (int a = 1; a <= 1000; ++a) loads.push_back(read(std::to_string(a)));
  std::int64_t passes = 0;
  for (auto _ : state) {
    passes = answer_rows(1000, static_cast<int>(state.range(0)),
                         [&](int row) { return retries_lines(half, loss, loads[row]); });
  }
  report(state, 1000, passes);
}

void bm_sources_table(benchmark::State& state) {
  const FiniteSources thousand{1000, false, false};
  const REAL loss = read("0.01");
  std::vector<REAL> loads;
  for (int a = 10; a < 1000; a += 10) loads.push_back(read(std::to_string(a)));
  const int rows = static_cast<int>(loads.size());
  std::int64_t passes = 0;
  for (auto _ : state) {
    passes = answer_rows(rows, static_cast<int>(state.range(0)),
                         [&](int row) { return finite_sources_lines(thousand, loss, loads[row]); });
  }
  report(state, rows, passes);
}

// The queue's lines for 1 to 1000 E, the target C (no time) or SL (within 20 s of 180 s).
void queue_table(benchmark::State& state, const Queue& model, REAL target) {
  std::vector<REAL> loads;
  for (int a = 1; a <= 1000; ++a) loads.push_back(read(std::to_string(a)));
  std::int64_t passes = 0;
  for (auto _ : state) {
    passes = answer_rows(1000, static_cast<int>(state.range(0)),
                         [&](int row) { return queue_lines(model, target, loads[row]).row; });
  }
  report(state, 1000, passes);
}

void bm_queue_table(benchmark::State& state) {
  queue_table(state, Queue{}, read("0.2"));
}

void bm_queue_service_level_table(benchmark::State& state) {
  queue_table(state, Queue{read("180"), read("20")}, read("0.8"));
}

// e^x for x from -0.001 to -88 in 4096 steps.
void bm_real_exp(benchmark::State& state) {
  std::vector<REAL> arguments;
  for (int i = 1; i <= 4096; ++i) {
    arguments.push_back(*REALMUL(read("-0.0215"), INTTOREAL(i)));
  }
  for (auto _ : state) {
    for (const REAL x : arguments) benchmark::DoNotOptimize(real_exp(x));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}

const int kAllThreads = static_cast<int>(std::thread::hardware_concurrency());

BENCHMARK(bm_retries_table)->Arg(1)->Arg(kAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bm_sources_table)->Arg(1)->Arg(kAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bm_queue_table)->Arg(1)->Arg(kAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bm_queue_service_level_table)
    ->Arg(1)
    ->Arg(kAllThreads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(bm_real_exp);

}  // namespace
