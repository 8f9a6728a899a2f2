// The searches that the loss models share: the root of an increasing residual between two
// REALs, to the last bit, and the smallest count at which a condition begins to hold.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "erlang/model_arithmetic.h"
#include "numbers/real.h"

namespace erlang {

// A point of a search with its residual there.
struct Probe {
  numbers::REAL x;
  numbers::REAL residual;
};

// Where the straight line through (lo, -weight_lo) and (hi, weight_hi) crosses zero; the
// midpoint when the weights give no such place.
inline numbers::REAL crossing(numbers::REAL lo, numbers::REAL hi, numbers::REAL weight_lo,
                              numbers::REAL weight_hi) {
  const std::optional<numbers::REAL> sum = numbers::REALADD(weight_lo, weight_hi);
  if (!sum || sum->iszero()) return midpoint(lo, hi);
  const numbers::REAL share = bounded(numbers::REALDIV(weight_lo, *sum));  // from 0 to 1
  return bounded(numbers::REALADD(lo, bounded(numbers::REALMUL(share, minus(hi, lo)))));
}

// The root of residual, which grows with x, between lo and hi (0 <= lo.x < hi.x,
// lo.residual below 0, hi.residual 0 or above), to the full precision of REAL: the search ends
// when no REAL lies strictly between the two ends. Each step probes where the line through the
// ends' residuals crosses zero (or, where that rounds onto an end, next to that end), the
// retained end's weight halved when one end stays twice in a row; after two such steps that did not
// halve the bracket it takes the midpoint. So it ends like bisection at worst and in a few steps
// where the residual is smooth. A probe whose residual is exactly 0 solves the equation in REAL and
// ends the search; otherwise it returns the end whose residual is the smaller in magnitude.
template <typename Residual>
Probe search_root(Probe lo, Probe hi, Residual&& residual) {
  numbers::REAL weight_lo = numbers::real_neg(lo.residual);
  numbers::REAL weight_hi = hi.residual;
  numbers::REAL goal = halved(minus(hi.x, lo.x));
  int misses = 0;
  int last_side = 0;
  for (;;) {
    const numbers::REAL middle = midpoint(lo.x, hi.x);
    if (!below(lo.x, middle) || !below(middle, hi.x)) break;
    numbers::REAL x = middle;
    if (misses < 2) {
      // The midpoint lies strictly between the ends, so their neighbours do too.
      const numbers::REAL line = crossing(lo.x, hi.x, weight_lo, weight_hi);
      if (!below(lo.x, line))
        x = numbers::real_next_up(lo.x);
      else if (!below(line, hi.x))
        x = numbers::real_next_down(hi.x);
      else
        x = line;
    }
    const Probe probe{x, residual(x)};
    if (probe.residual.iszero()) return probe;
    const int side = below(probe.residual, numbers::REAL{}) ? -1 : 1;
    if (side < 0) {
      lo = probe;
      weight_lo = numbers::real_neg(probe.residual);
      if (last_side < 0) weight_hi = halved(weight_hi);
    } else {
      hi = probe;
      weight_hi = probe.residual;
      if (last_side > 0) weight_lo = halved(weight_lo);
    }
    last_side = side;
    const numbers::REAL width = minus(hi.x, lo.x);
    if (numbers::REALCMP(width, goal) <= 0) {
      goal = halved(width);
      misses = 0;
    } else {
      ++misses;
    }
  }
  return below(numbers::real_magnitude(lo.residual), numbers::real_magnitude(hi.residual)) ? lo
                                                                                           : hi;
}

// The smallest count from low to most at which holds(count) is true, for a condition that is
// false below some count and true from there on, and false at low - 1. The search starts at
// guess and gallops outward, so a guess one off costs two probes; empty when holds(most) is
// false.
template <typename Holds>
std::optional<std::int32_t> smallest_count(std::int32_t low, std::int32_t most, std::int32_t guess,
                                           Holds&& holds) {
  if (low > most) return std::nullopt;
  guess = std::clamp(guess, low, most);
  std::int32_t no = low - 1;
  std::int32_t yes = 0;
  if (holds(guess)) {
    yes = guess;
    for (std::int32_t step = 1; yes - 1 > no; step *= 2) {
      const std::int32_t probe = std::max(no + 1, yes - step);
      if (!holds(probe)) {
        no = probe;
        break;
      }
      yes = probe;
    }
  } else {
    no = guess;
    for (std::int32_t step = 1;; step *= 2) {
      if (no >= most) return std::nullopt;
      const std::int32_t probe = most - no > step ? no + step : most;
      if (holds(probe)) {
        yes = probe;
        break;
      }
      no = probe;
    }
  }
  while (yes - no > 1) {
    const std::int32_t probe = no + (yes - no) / 2;
    (holds(probe) ? yes : no) = probe;
  }
  return yes;
}

}  // namespace erlang
