// The offered load behind a measured carried traffic: a trunk group of plain Erlang B carries
// A·(1 − E(lines, A)) of the load A offered to it, and the search finds the A of five
// significant digits that carries the measured traffic, on the same recurrence and grid as the
// load search (search.h). None of it traps; each takes a budget (budget.h) that it charges.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "erlang/budget.h"
#include "erlang/five_digit_load.h"
#include "erlang/lanes.h"
#include "erlang/search.h"
#include "numbers/real.h"

namespace erlang {

// E(lines) and the carried traffic at the load, lines from 1 up: A·(1 − E(lines)) while E is at
// most 1/2, and above it, from the last pass, lines · (A / (lines + A·E(lines − 1))), the same
// without the cancellation of 1 − E where E is near 1, so that it stays close to the lines at
// any load.
struct CarriedAnswer {
  Outcome outcome = Outcome::answered;
  numbers::REAL blocking{};
  numbers::REAL carried{};
};
CarriedAnswer carried_on_lines(numbers::REAL load, std::int32_t lines, Budget* budget = nullptr);
// answers[i] = carried_on_lines(jobs[i].load, jobs[i].lines, budget) for each job, bit for bit
// and charged as one by one: the runs to lines - 1 side by side (lanes.h), then each last pass.
// answers has at least as many places as jobs.
void carried_on_lines_each(std::span<const LossJob> jobs, std::span<CarriedAnswer> answers,
                           Budget* budget = nullptr);
// The same from E(lines - 1) at the load, loss_before, as a recurrence that has passed it
// holds: the last pass and the carried traffic, without a run of passes.
CarriedAnswer carried_after(numbers::REAL load, std::int32_t lines, numbers::REAL loss_before);

// The traffic that lines carry at the load when the calls they block are lost, given E(lines)
// at that load as blocking: carried_on_lines's carried traffic, to the bit, running the
// recurrence again only where E is above 1/2. With the total offered load of calls that retry
// as the load, and its blocking, their carried traffic too: the lines see Erlang B at it. Empty
// on an overflow, or when the budget ended.
std::optional<numbers::REAL> lost_calls_carried(numbers::REAL load, std::int32_t lines,
                                                numbers::REAL blocking, Budget* budget = nullptr);

// The largest load A of five significant digits whose carried traffic on the lines is at most
// carried, while that of A + u is above it, u one unit in A's fifth digit; both read by
// TEXTTOREAL from their five-digit texts. For carried from 0 up to below lines, lines from 1 to
// kMostLines; the answer's blocking is E(lines) at A.
LoadAnswer find_offered(numbers::REAL carried, std::int32_t lines, Budget* budget = nullptr);

// find_offered's bisection over the five-digit grid, for any unit of the loads: the largest
// position at which carries_at_most(position) holds, given that it holds at the lowest (a load
// that reads as 0 carries nothing) and not at the highest (which carries the lines themselves).
// Each step keeps one position of each kind, until they are neighbours.
template <typename CarriesAtMost>
std::int64_t offered_position(CarriesAtMost&& carries_at_most, const Budget* budget) {
  std::int64_t low = 0;
  std::int64_t high = kGridTop;
  while (high - low > 1 && may_run(budget)) {
    const std::int64_t middle = low + (high - low) / 2;
    (carries_at_most(middle) ? low : high) = middle;
  }
  return low;
}

// The runs of find_offered at most, each of up to lines passes: as many as the load search's.
inline constexpr std::int64_t kOfferedSearchRuns = kLoadSearchRuns;

}  // namespace erlang
