// The wider search, the loss of a number of lines and the load search, each a run of passes of
// the shared recurrence.
#include "erlang/search.h"

#include "erlang/five_digit_load.h"

namespace erlang {

using namespace numbers;

using namespace numbers::fields;

Outcome outcome_of(PassFault fault) {
  switch (fault) {
    case PassFault::none:
      return Outcome::answered;
    case PassFault::divide_by_zero:
      return Outcome::divide_by_zero;
    case PassFault::product_overflow:
    case PassFault::sum_overflow:
    case PassFault::quotient_overflow:
      break;
  }
  return Outcome::overflow;
}

LinesAnswer find_lines(REAL loss, REAL load, std::int32_t most, Budget* budget) {
  const Fields p = fields_of(loss);
  const Run run = run_passes(
      fields_of(load), Cursor{}, most,
      [p](std::int32_t, Fields ev) { return cmp_fields(ev, p) < 0; }, budget);
  if (run.fault != PassFault::none) return {outcome_of(run.fault), 0, REAL{}};
  if (!run.stopped) return {Outcome::too_many_lines, 0, REAL{}};
  return {Outcome::answered, run.at.v, real_of(run.at.ev)};
}

LossAnswer loss_of_lines(REAL load, std::int32_t lines, Budget* budget) {
  const Run run = run_passes(
      fields_of(load), Cursor{}, lines, [](std::int32_t, Fields) { return false; }, budget);
  if (run.fault != PassFault::none) return {outcome_of(run.fault), REAL{}};
  return {Outcome::answered, real_of(run.at.ev)};
}

bool lines_at_most(REAL loss, REAL load, std::int32_t lines, Budget* budget) {
  const Fields p = fields_of(loss);
  const Run run = run_passes(
      fields_of(load), Cursor{}, lines,
      [p](std::int32_t, Fields ev) { return cmp_fields(ev, p) < 0; }, budget);
  return run.stopped;
}

// The whole five-digit grid: the lowest load takes 1 line, at most any count, and the highest
// more than any count.
LoadAnswer find_load(REAL loss, std::int32_t lines, Budget* budget) {
  return find_load_within(loss, lines, GridBracket{}, budget);
}

// Bisection: each step keeps one load of each kind, until they are neighbours.

LoadAnswer find_load_within(REAL loss, std::int32_t lines, GridBracket bracket, Budget* budget) {
  std::int64_t low = bracket.low;
  std::int64_t high = bracket.high;
  while (high - low > 1) {
    const std::int64_t middle = low + (high - low) / 2;
    if (lines_at_most(loss, grid_load(middle), lines, budget)) {
      low = middle;
    } else {
      high = middle;
    }
  }
  const REAL found = grid_load(low);
  const LossAnswer blocking = loss_of_lines(found, lines, budget);
  return {blocking.outcome, std::string(grid_text(low).view()), found, blocking.blocking, low};
}

}  // namespace erlang
