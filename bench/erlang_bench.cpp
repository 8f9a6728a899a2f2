// ERLANGLINES for loss 0.01 at loads 10, 1000 and 29000 next to the same recurrence in hardware
// double, each reporting the time of one pass (one multiplication, conversion, addition,
// division and comparison). The goal: a REAL pass at most twice a double pass.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "erlang/erlang.h"
#include "numbers/real.h"

namespace {

// The count of the recurrence in double, with the same stop at 32767 lines.
std::int16_t DOUBLELINES(double P, double A) {
  std::int16_t V = 1;
  double EV = 1.0;
  for (;;) {
    const double product = EV * A;
    EV = product / (static_cast<double>(V) + product);
    if (EV < P) return V;
    if (V == 32767) return V;
    ++V;
  }
}

// Reports the time per pass: the counter is passes per iteration, inverted into seconds each.
void COUNTPASSES(benchmark::State& state, std::int16_t passes) {
  state.counters["per_pass"] = benchmark::Counter(
      passes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["passes"] = passes;
}

void BM_REALSEARCH(benchmark::State& state) {
  const REAL P = *REALDIV(INTTOREAL(1), INTTOREAL(100));
  REAL A = INTTOREAL(static_cast<std::int32_t>(state.range(0)));
  std::int16_t passes = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    const ERLANGRESULT result = ERLANGLINES(P, A);
    benchmark::DoNotOptimize(result);
    passes = result.V;
  }
  COUNTPASSES(state, passes);
}

void BM_DOUBLESEARCH(benchmark::State& state) {
  double A = static_cast<double>(state.range(0));
  std::int16_t passes = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    passes = DOUBLELINES(0.01, A);
    benchmark::DoNotOptimize(passes);
  }
  COUNTPASSES(state, passes);
}

BENCHMARK(BM_REALSEARCH)->Arg(10)->Arg(1000)->Arg(29000);
BENCHMARK(BM_DOUBLESEARCH)->Arg(10)->Arg(1000)->Arg(29000);

}  // namespace

BENCHMARK_MAIN();
