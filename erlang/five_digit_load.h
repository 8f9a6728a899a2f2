// The loads of five significant digits, d0.d1d2d3d4 x 10^k, as an ordered grid, and the search
// for the largest of them that a trunk group carries: the load searches of plain Erlang B and of
// the models share it. Each load is the REAL that its five-digit text, as the rows show it,
// reads as, so an answer is exactly the value that typing it gives.
#pragma once

#include <cstdint>
#include <optional>

#include "numbers/numtext.h"
#include "numbers/real.h"

namespace erlang {

// Grid positions: consecutive positions are consecutive five-digit loads, from 1.0000E-39
// (which reads as 0, below the smallest REAL) to 9.9999E+37 (whose E(1) rounds to 1, above
// every loss below 1).
inline constexpr std::int64_t kGridTop = 77 * 90000 - 1;
// The models search from 1.0000E-34 up, whose unit 1E-38 is still a REAL.
inline constexpr std::int64_t kModelsGridBottom = 5 * 90000;

// The five-digit text of the load at a grid position, as the rows show it ("8.1080").
numbers::NumberText grid_text(std::int64_t position);

// The REAL of the load at a grid position, read from its five-digit text.
numbers::REAL grid_load(std::int64_t position);

// The REAL of one unit in the fifth digit of the load at a grid position, read from its text.
numbers::REAL grid_unit(std::int64_t position);

// The position of the five-digit load nearest to x, within the grid.
std::int64_t grid_position(numbers::REAL x);

// The largest five-digit load from the models' bottom up for which carried(load) holds, for a
// carried that holds below some load and not from there on. The search starts at the estimate
// and gallops outward, so a good estimate costs a few probes. Empty when not even 1.0000E-34 is
// carried.
template <typename Carried>
std::optional<numbers::REAL> largest_five_digit_load(numbers::REAL estimate, Carried&& carried) {
  const auto holds = [&](std::int64_t position) { return carried(grid_load(position)); };
  std::int64_t start = grid_position(estimate);
  if (start < kModelsGridBottom) start = kModelsGridBottom;
  std::int64_t yes = kModelsGridBottom - 1;  // carried here
  std::int64_t no = kGridTop + 1;            // not carried here
  if (holds(start)) {
    yes = start;
    for (std::int64_t step = 1; yes < kGridTop; step *= 2) {
      const std::int64_t probe = kGridTop - yes > step ? yes + step : kGridTop;
      if (!holds(probe)) {
        no = probe;
        break;
      }
      yes = probe;
    }
    if (no > kGridTop) return grid_load(kGridTop);
  } else {
    no = start;
    for (std::int64_t step = 1; no > kModelsGridBottom; step *= 2) {
      const std::int64_t probe = no - kModelsGridBottom > step ? no - step : kModelsGridBottom;
      if (holds(probe)) {
        yes = probe;
        break;
      }
      no = probe;
    }
    if (yes < kModelsGridBottom) return std::nullopt;
  }
  while (no - yes > 1) {
    const std::int64_t probe = yes + (no - yes) / 2;
    (holds(probe) ? yes : no) = probe;
  }
  return grid_load(yes);
}

}  // namespace erlang
