// Compares the fast pass with the plain operations on random passes across the searches' domain,
// 10^8 of them unless a count is given: the same fields wherever it takes a pass, EV unchanged
// and a case it may leave wherever it does not. The lane search's pass (erlang/lane_pass.h) is
// held to the same on every pass of its domain (a positive load, V from 2). Prints the counts and
// exits with 1 on any difference. Worth running from builds with and without -march=native, where
// the fast pass compiles to other instructions (LZCNT, MULX, SHRX).
//
//   fast-pass-check [COUNT [SEED]]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "erlang/fast_pass.h"
#include "erlang/lane_pass.h"
#include "tests/fast_pass_cases.h"

using namespace erlang;

namespace {

using namespace fastpass_cases;

// The whole argument as a number from 1 up, or 0.
std::uint64_t count_of(const char* text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || text[0] == '-') return 0;
  return value;
}

const char* instructions() {
#if defined(__LZCNT__) && defined(__BMI2__)
  return "with LZCNT and BMI2";
#else
  return "without LZCNT and BMI2";
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t passes = 100000000;
  std::uint64_t seed = 1;
  if (argc > 3 || (argc > 1 && (passes = count_of(argv[1])) == 0) ||
      (argc > 2 && (seed = count_of(argv[2])) == 0)) {
    std::fprintf(stderr, "usage: fast-pass-check [COUNT [SEED]], both whole numbers from 1\n");
    return 2;
  }
  Draw draw(seed);
  std::uint64_t taken = 0;
  std::uint64_t different = 0;
  std::uint64_t wrongly_left = 0;
  std::uint64_t lane_passes = 0;
  std::uint64_t lane_left = 0;
  std::uint64_t lane_wrong = 0;
  for (std::uint64_t i = 0; i < passes; ++i) {
    const Fields ev = draw.loss();
    const Fields load = draw.load();
    const std::uint32_t v = draw.count();
    const PlainPass pass = plain_pass(ev, load, v);
    Fields fast = ev;
    if (fast_pass(fast, prepare_load(load), v)) {
      ++taken;
      if (pass.faults || !same(fast, pass.loss)) {
        if (++different <= 10) std::printf("different: %s\n", describe(ev, load, v).c_str());
      }
    } else if (!same(fast, ev) || !may_leave(ev, load, v, pass)) {
      if (++wrongly_left <= 10) std::printf("wrongly left: %s\n", describe(ev, load, v).c_str());
    }
    if (v < 2 || is_zero(load) || load.negative) continue;
    detail::Lane lane{ev.m, ev.exponent, v - 1, 0, 0, prepare_load(load), 0};
    ++lane_passes;
    if (!detail::lane_pass(lane)) {
      ++lane_left;
      if (!same(detail::lane_loss(lane), ev) || lane.v != v - 1 || !may_leave(ev, load, v, pass)) {
        if (++lane_wrong <= 10)
          std::printf("lane wrongly left: %s\n", describe(ev, load, v).c_str());
      }
    } else if (pass.faults || !same(detail::lane_loss(lane), pass.loss) || lane.v != v) {
      if (++lane_wrong <= 10) std::printf("lane different: %s\n", describe(ev, load, v).c_str());
    }
  }
  std::printf("%" PRIu64 " random passes (seed %" PRIu64 ", built %s): %" PRIu64
              " by the fast pass, %" PRIu64 " left to the plain one; %" PRIu64
              " different, %" PRIu64 " wrongly left\n",
              passes, seed, instructions(), taken, passes - taken, different, wrongly_left);
  std::printf("%" PRIu64 " of them in a lane's domain: %" PRIu64 " left to the plain pass; %" PRIu64
              " different or wrongly left\n",
              lane_passes, lane_left, lane_wrong);
  return different == 0 && wrongly_left == 0 && lane_wrong == 0 ? 0 : 1;
}
