// ERLANGLINES at loss 0.01 beside the same recurrence in hardware double, and beside the loop of
// plain operations that the fast pass stands in for, each reporting the time of one pass (one
// multiplication, conversion, addition, division and comparison). The loads: 10, 1000 and 29000,
// 29000.5 (whose significand, 58001 halves, is as short as the whole loads') and 29000.3 (a full
// product). After the runs, the ratios of the medians to double against the goals: at most 1.6
// for the long searches and 3 for the short one at 10 E, whose passes overlap in double.
//
// Repetitions are interleaved at random by default, so that a machine busy with other work
// weighs on every search alike; taskset -c N pins the run to one core.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "erlang/erlang.h"
#include "numbers/real.h"
#include "numbers/realops.h"

using namespace numbers;

using namespace erlang;

namespace {

constexpr int kRepetitions = 9;
constexpr double kMinTime = 0.1;  // seconds per repetition

// The count of the recurrence in double, with the same stop at 32767 lines.
std::int16_t double_lines(double P, double A) {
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

// The search by the plain operations on values taken apart, as ERLANGLINES ran before it had the
// fast pass; the same faults at the same locations.
[[gnu::noinline]] ErlangResult plain_lines(REAL P, REAL A) {
  using namespace numbers::fields;
  const Fields loss = fields_of(P);
  const Fields load = fields_of(A);
  Fields EV = int_fields(1);
  for (std::int16_t V = 1;; ++V) {
    const Fields product = trap_overflow(mul_fields(EV, load), kErlangMulAt);
    const Fields sum = trap_overflow(add_fields(int_fields(V), product), kErlangAddAt);
    EV = div_fields(product, sum, kErlangDivAt);
    if (cmp_fields(EV, loss) < 0) return ErlangResult{true, V, real_of(EV)};
    if (V == 32767) return ErlangResult{false, V, real_of(EV)};
  }
}

// Reports the time per pass: the counter is passes per iteration, inverted into seconds each.
void count_passes(benchmark::State& state, std::int16_t passes) {
  state.counters["per_pass"] = benchmark::Counter(
      passes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["passes"] = passes;
}

template <ErlangResult (*kSearch)(REAL, REAL)>
void real_search(benchmark::State& state, REAL A) {
  const REAL P = *REALDIV(INTTOREAL(1), INTTOREAL(100));
  std::int16_t passes = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    const ErlangResult result = kSearch(P, A);
    benchmark::DoNotOptimize(result);
    passes = result.V;
  }
  count_passes(state, passes);
}

void double_search(benchmark::State& state, double A) {
  std::int16_t passes = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(A);
    passes = double_lines(0.01, A);
    benchmark::DoNotOptimize(passes);
  }
  count_passes(state, passes);
}

struct LoadRow {
  const char* name;
  REAL real;
  double hardware;
  double goal;  // the most that ERLANGLINES may take per pass, in double's passes; 0: none
};

std::vector<LoadRow> load_rows() {
  return {
      {"10", INTTOREAL(10), 10.0, 3.0},
      {"1000", INTTOREAL(1000), 1000.0, 1.6},
      {"29000", INTTOREAL(29000), 29000.0, 1.6},
      {"29000.5", *REALDIV(INTTOREAL(58001), INTTOREAL(2)), 29000.5, 1.6},
      {"29000.3", *REALDIV(INTTOREAL(290003), INTTOREAL(10)), 29000.3, 0.0},
  };
}

const char* const kFast = "ERLANGLINES";
const char* const kPlain = "plain";
const char* const kDouble = "double";

void print_ratios(const MedianReporter& reporter, const std::vector<LoadRow>& rows) {
  std::printf("\nTime per pass, ratio of medians to hardware double (loss 0.01):\n");
  std::printf("%-10s %12s %8s %6s\n", "load", kFast, kPlain, "goal");
  for (const LoadRow& row : rows) {
    const double base = reporter.median(std::string(kDouble) + "/" + row.name);
    const double fast = reporter.median(std::string(kFast) + "/" + row.name);
    const double plain = reporter.median(std::string(kPlain) + "/" + row.name);
    if (base == 0.0 || fast == 0.0) continue;
    std::printf("%-10s %12.2f", row.name, fast / base);
    if (plain != 0.0) {
      std::printf(" %8.2f", plain / base);
    } else {
      std::printf(" %8s", "-");
    }
    if (row.goal > 0.0) {
      std::printf(" %6.1f %s\n", row.goal, fast / base <= row.goal ? "met" : "MISSED");
    } else {
      std::printf(" %6s\n", "-");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<LoadRow> rows = load_rows();
  for (const LoadRow& row : rows) {
    const std::string name = row.name;
    benchmark::RegisterBenchmark((std::string(kFast) + "/" + name).c_str(),
                                 real_search<ERLANGLINES>, row.real);
    benchmark::RegisterBenchmark((std::string(kPlain) + "/" + name).c_str(),
                                 real_search<plain_lines>, row.real);
    benchmark::RegisterBenchmark((std::string(kDouble) + "/" + name).c_str(), double_search,
                                 row.hardware);
  }

  // The defaults first, so that the command line can set them otherwise.
  std::vector<char*> args{argv[0]};
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(kRepetitions);
  std::string min_time = "--benchmark_min_time=" + std::to_string(kMinTime);
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  for (std::string* option : {&interleave, &repetitions, &min_time, &aggregates})
    args.push_back(option->data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios(reporter, rows);
  benchmark::Shutdown();
  return 0;
}
