// The carried traffic of a load on a number of lines, and the search for the load behind a
// carried traffic, each probe a run of passes of the shared recurrence.
#include "erlang/offered.h"

#include <vector>

#include "erlang/five_digit_load.h"
#include "erlang/recurrence.h"

namespace erlang {

using namespace numbers;

using namespace numbers::fields;

namespace {

// A * (1 - E): exact where E is below A's last bit, as on a lightly loaded group.
Fields carried_while_light(Fields a, Fields blocking) {
  return mul_fields(
      a, add_fields(int_fields(1), Fields{blocking.m, blocking.exponent, !blocking.negative}));
}

bool is_light(Fields blocking) {
  return cmp_fields(blocking, fields_of(REAL::kHalf)) <= 0;
}

}  // namespace

CarriedAnswer carried_after(REAL load, std::int32_t lines, REAL loss_before) {
  const Fields a = fields_of(load);
  // The last pass by hand, next_loss's operations, so that its sum also gives the carried
  // traffic.
  const Fields product = mul_fields(fields_of(loss_before), a);
  const Fields sum = add_fields(int_fields(lines), product);
  if (is_overflow(product) || is_overflow(sum)) return {Outcome::overflow, REAL{}, REAL{}};
  if (is_zero(sum)) return {Outcome::divide_by_zero, REAL{}, REAL{}};
  const Fields blocking = div_fields(product, sum);
  if (is_overflow(blocking)) return {Outcome::overflow, REAL{}, REAL{}};
  Fields carried;
  if (is_light(blocking)) {
    carried = carried_while_light(a, blocking);
  } else {
    // lines * (A / (lines + A * E(lines - 1))): the same without 1 - E's cancellation.
    const Fields share = div_fields(a, sum);
    if (is_overflow(share)) return {Outcome::overflow, REAL{}, REAL{}};
    carried = mul_fields(int_fields(lines), share);
  }
  if (is_overflow(carried)) return {Outcome::overflow, REAL{}, REAL{}};
  return {Outcome::answered, real_of(blocking), real_of(carried)};
}

CarriedAnswer carried_on_lines(REAL load, std::int32_t lines, Budget* budget) {
  const Run run = run_passes(
      fields_of(load), Cursor{}, lines - 1, [](std::int32_t, Fields) { return false; }, budget);
  if (run.fault != PassFault::none) return {outcome_of(run.fault), REAL{}, REAL{}};
  // Short of its last count only when the budget ended: the answer means nothing then.
  if (run.at.v != lines - 1 || !may_run(budget) || !charge_run(budget, lines - 1, lines)) return {};
  return carried_after(load, lines, real_of(run.at.ev));
}

void carried_on_lines_each(std::span<const LossJob> jobs, std::span<CarriedAnswer> answers,
                           Budget* budget) {
  std::vector<LossJob> runs;
  std::vector<std::size_t> of_run;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // One line has no run before its last pass, and fewer have none at all.
    if (jobs[i].lines < 2) {
      answers[i] = carried_on_lines(jobs[i].load, jobs[i].lines, budget);
      continue;
    }
    runs.push_back({jobs[i].load, jobs[i].lines - 1});
    of_run.push_back(i);
  }
  std::vector<LossAnswer> before(runs.size());
  loss_of_lines_each(runs, before, budget);
  for (std::size_t j = 0; j < runs.size(); ++j) {
    const std::int32_t lines = runs[j].lines + 1;
    CarriedAnswer& answer = answers[of_run[j]];
    // Once the budget has ended, the answers mean nothing.
    if (!may_run(budget)) {
      answer = {};
    } else if (before[j].outcome != Outcome::answered) {
      answer = {before[j].outcome, REAL{}, REAL{}};
    } else if (!charge_run(budget, lines - 1, lines)) {
      answer = {};
    } else {
      answer = carried_after(runs[j].load, lines, before[j].blocking);
    }
  }
}

std::optional<REAL> lost_calls_carried(REAL load, std::int32_t lines, REAL blocking,
                                       Budget* budget) {
  const Fields e = fields_of(blocking);
  if (is_light(e)) {
    const Fields carried = carried_while_light(fields_of(load), e);
    if (is_overflow(carried)) return std::nullopt;
    return real_of(carried);
  }
  // Near 1, E has lost the digits of 1 - E: the last pass's sum has them.
  const CarriedAnswer at = carried_on_lines(load, lines, budget);
  if (at.outcome != Outcome::answered || !may_run(budget)) return std::nullopt;
  return at.carried;
}

LoadAnswer find_offered(REAL carried, std::int32_t lines, Budget* budget) {
  const Fields y = fields_of(carried);
  const std::int64_t found = offered_position(
      [&](std::int64_t position) {
        const CarriedAnswer at = carried_on_lines(grid_load(position), lines, budget);
        return at.outcome == Outcome::answered && cmp_fields(fields_of(at.carried), y) <= 0;
      },
      budget);
  const REAL load = grid_load(found);
  const CarriedAnswer at = carried_on_lines(load, lines, budget);
  return {at.outcome, std::string(grid_text(found).view()), load, at.blocking};
}

}  // namespace erlang
