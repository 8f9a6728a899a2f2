// The arithmetic that the loss models share: a few REAL constants, the plain operations whose
// operands keep them below the largest REAL, and Erlang B for any count of lines. No operation
// here traps: an overflow, where one can happen, is the caller's to turn into a reason.
#pragma once

#include <cstdint>
#include <optional>

#include "erlang/models.h"
#include "erlang/search.h"
#include "numbers/real.h"
#include "numbers/realops.h"

namespace erlang {

// The models' short names for the constants of numbers/.
inline constexpr numbers::REAL kOne = numbers::REAL::kOne;
inline constexpr numbers::REAL kHalf = numbers::REAL::kHalf;
inline constexpr numbers::REAL kTwo = numbers::REAL::kTwo;
inline constexpr numbers::REAL kLargest = numbers::REAL::kLargest;

// The result of a plain operation that cannot overflow: a product by a factor of at most 1, a
// difference of two values of one sign, a quotient by a divisor of at least 1, a sum whose
// operands are far below the largest REAL. Callers pass nothing else.
inline numbers::REAL bounded(std::optional<numbers::REAL> x) {
  return *x;
}

inline bool below(numbers::REAL x, numbers::REAL y) {
  return numbers::REALCMP(x, y) < 0;
}

// x - y for x and y of one sign, whose difference is no larger than either.
inline numbers::REAL minus(numbers::REAL x, numbers::REAL y) {
  return bounded(numbers::REALADD(x, numbers::real_neg(y)));
}

inline numbers::REAL halved(numbers::REAL x) {
  return bounded(numbers::REALMUL(x, kHalf));
}

// lo + (hi - lo) / 2 for lo <= hi of one sign: never past hi, so it cannot overflow.
inline numbers::REAL midpoint(numbers::REAL lo, numbers::REAL hi) {
  return bounded(numbers::REALADD(lo, halved(minus(hi, lo))));
}

// 0 < loss < 1, a load of 0 or more, 1 <= lines <= kMostModelLines: the ranges that every model
// question checks first, so that no recurrence meets a zero divisor.
inline bool is_loss(numbers::REAL loss) {
  return below(numbers::REAL{}, loss) && below(loss, kOne);
}
inline bool is_load(numbers::REAL load) {
  return !load.negative();
}
inline bool is_lines(std::int32_t lines) {
  return lines >= 1 && lines <= kMostModelLines;
}

// Erlang B at the loss models' counts is the program's one recurrence (recurrence.h), whose
// multiplier, the load, is fixed along a run: E(lines) for a load of 0 or more, from E(0) = 1.
// E stays within [0, 1], so the product is at most the load and the sum at least 1: no pass
// fails. Adds its passes to passes.
inline numbers::REAL erlang_b(numbers::REAL load, std::int32_t lines, std::int64_t& passes,
                              erlang::Budget* budget) {
  passes += lines;
  return erlang::loss_of_lines(load, lines, budget).blocking;
}

// A count of lines with its blocking.
struct CountFound {
  std::int32_t lines;
  numbers::REAL blocking;
};

// The smallest count from 1 to most whose E falls below loss, pass by pass as ERLANGLINES;
// empty when none up to most does.
inline std::optional<CountFound> erlang_b_lines(numbers::REAL loss, numbers::REAL load,
                                                std::int32_t most, std::int64_t& passes,
                                                erlang::Budget* budget) {
  const erlang::LinesAnswer answer = erlang::find_lines(loss, load, most, budget);
  if (answer.outcome != erlang::Outcome::answered) {
    passes += most;
    return std::nullopt;
  }
  passes += answer.lines;
  return CountFound{answer.lines, answer.blocking};
}

// The finite-sources recurrence changes its multiplier from pass to pass, so it has a step of
// its own on values taken apart, like the shared one.
inline constexpr numbers::fields::Fields kOneFields = erlang::kLossOfNoLines;

}  // namespace erlang
