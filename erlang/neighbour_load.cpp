// A capacity table cell's load search from its neighbours' answers.
#include "erlang/neighbour_load.h"

#include <algorithm>

namespace erlang {

using namespace numbers;

namespace {

// A grid position as its five digits m (10000..99999) in a decade's units.
constexpr std::int64_t kPerDecade = 90000;
constexpr std::int64_t kSmallestFive = 10000;
constexpr std::int64_t kLargestFive = 99999;

struct FiveDigits {
  std::int64_t decade = 0;
  std::int64_t digits = 0;
};

// Position 0 gives digits 10000 in decade 0; position 90000 gives 10000 in decade 1.
FiveDigits five_digits(std::int64_t position) {
  return {position / kPerDecade, kSmallestFive + position % kPerDecade};
}

}  // namespace

std::int64_t extended_guess(const ColumnAbove& column, std::int32_t lines) {
  // Strictly rising line counts keep the divisor of the rise above 0, and ordered answers keep the
  // rise from going negative.
  if (!(column.two_above_lines < column.above_lines && column.above_lines < lines) ||
      column.two_above > column.above) {
    return -1;
  }
  const FiveDigits above = five_digits(column.above);
  const FiveDigits two_above = five_digits(column.two_above);
  // Loads a decade or more apart say too little about the next one.
  if (above.decade - two_above.decade > 1) return -1;
  // One decade down, the digits are rounded to the units of the decade above: 95004 becomes 9500.
  const std::int64_t lower =
      above.decade == two_above.decade ? two_above.digits : (two_above.digits + 5) / 10;
  const std::int64_t rise = (above.digits - lower) * (lines - column.above_lines) /
                            (column.above_lines - column.two_above_lines);
  std::int64_t decade = above.decade;
  std::int64_t digits = above.digits + rise;
  // Past five digits the load moves up a decade and drops its last digit: 104007 becomes 10400.
  while (digits > kLargestFive) {
    digits /= 10;
    ++decade;
  }
  return std::min(decade * kPerDecade + digits - kSmallestFive, kGridTop);
}

GridBracket bracket_near(REAL loss, std::int32_t lines, CellStart start, Budget* budget) {
  const std::int64_t carried = std::clamp<std::int64_t>(start.carried, 0, kGridTop);
  if (start.guess < 0) return {carried, kGridTop};
  const auto taken = [&](std::int64_t position) {
    return lines_at_most(loss, grid_load(position), lines, budget);
  };
  std::int64_t probe = std::clamp<std::int64_t>(start.guess, carried + 1, kGridTop);
  if (probe >= kGridTop) return {carried, kGridTop};
  std::int64_t step = 1;
  if (taken(probe)) {
    // The step doubles while loads are taken: from 500 the probes are 501, 503, 507, and a refusal
    // at 507 gives {503, 507}. The grid's top ends the climb without a run.
    for (std::int64_t low = probe;; step *= 2) {
      probe = std::min(low + step, kGridTop);
      if (probe == kGridTop) return {low, kGridTop};
      if (!taken(probe)) return {low, probe};
      low = probe;
    }
  }
  // Here high has been refused. The carried position is accepted without a run, so the caller must
  // pass one that the lines really take.
  for (std::int64_t high = probe;; step *= 2) {
    probe = std::max(high - step, carried);
    if (probe == carried || taken(probe)) return {probe, high};
    high = probe;
  }
}

// A poor guess costs extra runs but still leaves a valid bracket to bisect.
LoadAnswer find_cell_load(REAL loss, std::int32_t lines, CellStart start, Budget* budget) {
  return find_load_within(loss, lines, bracket_near(loss, lines, start, budget), budget);
}

}  // namespace erlang
